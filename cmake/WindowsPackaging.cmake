# The Windows installer (cpack -G NSIS in the Windows build folder; scripts/windows.sh makes it):
# the client and the demo-site generator, with everything they load beside them, as Windows finds
# DLLs in the program's own folder and Qt its plugins in the folders under it.
set(SITECLIENT_WINDOWS_NAME "tessavane 云客户端")

# Every file installed here is also named, relative to the install folder, in
# windows/installed-files.txt of the build folder: the Windows check finds each one installed.
set(SITECLIENT_WINDOWS_FILES)

install(TARGETS siteclient siteclient-demo-gen RUNTIME DESTINATION .)
# The page module, beside the program where the client looks first.
install(TARGETS siteclient_webbrowser LIBRARY DESTINATION . RUNTIME DESTINATION .)
list(APPEND SITECLIENT_WINDOWS_FILES $<TARGET_FILE_NAME:siteclient> $<TARGET_FILE_NAME:siteclient-demo-gen>
  $<TARGET_FILE_NAME:siteclient_webbrowser>)
if(TARGET siteclient_media)
  # Installed beside the program by the module's own folder.
  list(APPEND SITECLIENT_WINDOWS_FILES $<TARGET_FILE_NAME:siteclient_media>)
endif()

set(SITECLIENT_WINDOWS_QT Core Gui Widgets Sql Network)
if(TARGET siteclient_media)
  # The media module's Qt Multimedia; its Windows back end (Media Foundation) is a plugin.
  list(APPEND SITECLIENT_WINDOWS_QT Multimedia MultimediaWidgets)
endif()
foreach(module ${SITECLIENT_WINDOWS_QT})
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
  list(APPEND SITECLIENT_WINDOWS_FILES $<TARGET_FILE_NAME:Qt6::${module}>)
endforeach()
# Qt's plugins the client loads: the Windows platform and its style, the two SQL drivers, and the
# offscreen platform for runs without a desktop (the tests, the screenshot tool).
set(SITECLIENT_WINDOWS_PLUGINS
  platforms QWindowsIntegrationPlugin
  platforms QOffscreenIntegrationPlugin
  styles QWindowsVistaStylePlugin
  sqldrivers QSQLiteDriverPlugin
  sqldrivers QODBCDriverPlugin)
if(TARGET siteclient_media)
  list(APPEND SITECLIENT_WINDOWS_PLUGINS multimedia QWindowsMediaPlugin)
endif()
while(SITECLIENT_WINDOWS_PLUGINS)
  list(POP_FRONT SITECLIENT_WINDOWS_PLUGINS folder plugin)
  install(FILES $<TARGET_FILE:Qt6::${plugin}> DESTINATION ${folder})
  list(APPEND SITECLIENT_WINDOWS_FILES ${folder}/$<TARGET_FILE_NAME:Qt6::${plugin}>)
endwhile()

# The MinGW-w64 run-time the programs and Qt are linked against.
get_filename_component(mingw_bin "${CMAKE_CXX_COMPILER}" DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(gcc_dir "${libgcc}" DIRECTORY)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  find_file(SITECLIENT_RUNTIME_${dll} ${dll}
    PATHS ${gcc_dir} /usr/${MINGW_TRIPLE}/lib /usr/${MINGW_TRIPLE}/bin
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT SITECLIENT_RUNTIME_${dll})
    message(FATAL_ERROR "${dll} of the MinGW-w64 run-time not found")
  endif()
  install(FILES ${SITECLIENT_RUNTIME_${dll}} DESTINATION .)
  list(APPEND SITECLIENT_WINDOWS_FILES ${dll})
endforeach()
# The uninstaller is NSIS's own.
list(APPEND SITECLIENT_WINDOWS_FILES Uninstall.exe)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/windows/installed-files.txt
  CONTENT "$<JOIN:${SITECLIENT_WINDOWS_FILES},\n>\n")

# The program's icon (rendered from the project's SVG at build time), version resource and
# application manifest: Explorer, the Start-menu entry and Apps & features show that icon.
find_program(SITECLIENT_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(SITECLIENT_ICOTOOL icotool REQUIRED)
set(win_gen ${PROJECT_BINARY_DIR}/windows)
set(SITECLIENT_ICON ${win_gen}/siteclient.ico)
set(icon_pngs)
foreach(size 16 20 24 32 40 48 64 256)
  set(png ${win_gen}/icon-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${win_gen}
    COMMAND ${SITECLIENT_RSVG_CONVERT} -w ${size} -h ${size}
            ${PROJECT_SOURCE_DIR}/packaging/siteclient.svg -o ${png}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/siteclient.svg VERBATIM)
  list(APPEND icon_pngs ${png})
endforeach()
# The 256-pixel picture stays a PNG inside the .ico, as Windows reads it since Vista.
list(POP_BACK icon_pngs png256)
add_custom_command(OUTPUT ${SITECLIENT_ICON}
  COMMAND ${SITECLIENT_ICOTOOL} -c -o ${SITECLIENT_ICON} ${icon_pngs} -r ${png256}
  DEPENDS ${icon_pngs} ${png256} VERBATIM)

set(SITECLIENT_FILE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
string(REPLACE . , SITECLIENT_FILE_VERSION_COMMAS ${SITECLIENT_FILE_VERSION})
set(SITECLIENT_MANIFEST ${win_gen}/siteclient.manifest)
set(CPACK_PACKAGE_VENDOR "tessavane")
configure_file(packaging/windows/siteclient.manifest ${SITECLIENT_MANIFEST} @ONLY)
configure_file(packaging/windows/siteclient.rc.in ${win_gen}/siteclient.rc @ONLY)
target_sources(siteclient PRIVATE ${win_gen}/siteclient.rc ${SITECLIENT_ICON})
set_source_files_properties(${win_gen}/siteclient.rc PROPERTIES
  OBJECT_DEPENDS "${SITECLIENT_ICON};${SITECLIENT_MANIFEST}")

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME siteclient)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for a small self-hosted media and office site")
set(CPACK_PACKAGE_FILE_NAME siteclient-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY siteclient)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY siteclient)
set(CPACK_PACKAGE_EXECUTABLES siteclient ${SITECLIENT_WINDOWS_NAME})
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME ${SITECLIENT_WINDOWS_NAME})
set(CPACK_NSIS_DISPLAY_NAME ${SITECLIENT_WINDOWS_NAME})
set(CPACK_NSIS_INSTALLED_ICON_NAME siteclient.exe)
set(CPACK_NSIS_MUI_ICON ${SITECLIENT_ICON})
set(CPACK_NSIS_MUI_UNIICON ${SITECLIENT_ICON})
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit Unicode installer (the names are Chinese; and a 64-bit installer runs where the
# program does), its script read as UTF-8: CPack's own script template with the target and the
# version resource set before anything else, from a folder CPack looks in first.
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS "-INPUTCHARSET UTF8")
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in nsis_template)
# Its first line (a comment behind a byte-order mark) stays first.
string(FIND "${nsis_template}" "\n" first_end)
string(SUBSTRING "${nsis_template}" 0 ${first_end} first_line)
string(SUBSTRING "${nsis_template}" ${first_end} -1 rest)
# The installer carries a version resource of its own, as the program does.
set(installer_head "Target amd64-unicode
VIProductVersion ${SITECLIENT_FILE_VERSION}
VIFileVersion ${SITECLIENT_FILE_VERSION}
VIAddVersionKey /LANG=2052 ProductName \"${SITECLIENT_WINDOWS_NAME}\"
VIAddVersionKey /LANG=2052 CompanyName \"${CPACK_PACKAGE_VENDOR}\"
VIAddVersionKey /LANG=2052 FileDescription \"${SITECLIENT_WINDOWS_NAME} 安装程序\"
VIAddVersionKey /LANG=2052 FileVersion ${SITECLIENT_FILE_VERSION}
VIAddVersionKey /LANG=2052 ProductVersion ${PROJECT_VERSION}")
file(WRITE ${PROJECT_BINARY_DIR}/nsis/NSIS.template.in "${first_line}\n${installer_head}${rest}")
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_BINARY_DIR}/nsis)
include(CPack)
