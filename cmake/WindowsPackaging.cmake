# The Windows installer (cpack -G NSIS in the Windows build folder; scripts/windows.sh makes it):
# the client and the demo-site generator, with everything they load beside them, as Windows finds
# DLLs in the program's own folder and Qt its plugins in the folders under it.
set(SITECLIENT_WINDOWS_NAME "tessavane 云客户端")

install(TARGETS siteclient siteclient-demo-gen RUNTIME DESTINATION .)
# The page module, beside the program where the client looks first.
install(TARGETS siteclient_webbrowser LIBRARY DESTINATION . RUNTIME DESTINATION .)

set(SITECLIENT_WINDOWS_QT Core Gui Widgets Sql Network)
if(TARGET siteclient_media)
  # The media module's Qt Multimedia; its Windows back end (Media Foundation) is a plugin.
  list(APPEND SITECLIENT_WINDOWS_QT Multimedia MultimediaWidgets)
endif()
foreach(module ${SITECLIENT_WINDOWS_QT})
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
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
endforeach()

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME siteclient)
set(CPACK_PACKAGE_VENDOR "tessavane")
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
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit Unicode installer (the names are Chinese; and a 64-bit installer runs where the
# program does), its script read as UTF-8: CPack's own script template with the target set
# before anything else, from a folder CPack looks in first.
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS "-INPUTCHARSET UTF8")
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in nsis_template)
# Its first line (a comment behind a byte-order mark) stays first.
string(FIND "${nsis_template}" "\n" first_end)
string(SUBSTRING "${nsis_template}" 0 ${first_end} first_line)
string(SUBSTRING "${nsis_template}" ${first_end} -1 rest)
file(WRITE ${PROJECT_BINARY_DIR}/nsis/NSIS.template.in "${first_line}\nTarget amd64-unicode${rest}")
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_BINARY_DIR}/nsis)
include(CPack)
