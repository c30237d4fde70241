# Installation and the Debian package (cpack -G DEB in the build folder, or scripts/package.sh):
# the client, the demo-site generator, the desktop entry, the icons and the AppStream metainfo.
include(GNUInstallDirs)

set(SITECLIENT_APP_ID com.tessavane.siteclient)
# The date of this version, for the metainfo and the package's changelog.
set(SITECLIENT_RELEASE_DATE 2026-12-16)
set(SITECLIENT_CHANGELOG_DATE "Wed, 16 Dec 2026 12:00:00 +0000")
set(pkg ${PROJECT_SOURCE_DIR}/packaging)
set(gen ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS siteclient siteclient-demo-gen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${pkg}/${SITECLIENT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${pkg}/${SITECLIENT_APP_ID}.metainfo.xml ${gen}/${SITECLIENT_APP_ID}.metainfo.xml
  @ONLY)
install(FILES ${gen}/${SITECLIENT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg}/siteclient.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The PNG sizes of the icon theme, rendered from the SVG at build time.
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(icon_pngs)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${gen}/icons/${size}x${size}/siteclient.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${pkg}/siteclient.svg -o ${png}
      DEPENDS ${pkg}/siteclient.svg VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(siteclient-icons ALL DEPENDS ${icon_pngs})
else()
  message(WARNING "rsvg-convert (librsvg2-bin) not found: the package gets the SVG icon only")
endif()

# Debian wants its copyright file and a compressed changelog in the package's doc folder, and
# a manual page for each program.
set(SITECLIENT_DEB_RELEASE 1)
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/siteclient)
install(FILES ${pkg}/copyright DESTINATION ${docdir})
configure_file(${pkg}/changelog ${gen}/changelog.Debian @ONLY)
set(compressed ${gen}/changelog.Debian.gz)
foreach(page siteclient.1 siteclient-demo-gen.1)
  configure_file(${pkg}/${page} ${gen}/${page} @ONLY)
  list(APPEND compressed ${gen}/${page}.gz)
  install(FILES ${gen}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
foreach(file ${compressed})
  string(REGEX REPLACE "\\.gz$" "" plain ${file})
  add_custom_command(OUTPUT ${file} COMMAND gzip -9 -n -c ${plain} > ${file}
    DEPENDS ${plain} VERBATIM)
endforeach()
add_custom_target(siteclient-docs ALL DEPENDS ${compressed})
install(FILES ${gen}/changelog.Debian.gz DESTINATION ${docdir})

set(CPACK_PACKAGE_NAME siteclient)
set(CPACK_PACKAGE_VENDOR "tessavane")
set(CPACK_PACKAGE_CONTACT "The siteclient developers <siteclient@tessavane.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for a small self-hosted media and office site")
set(CPACK_PACKAGE_DESCRIPTION
  "The client connects to the site's catalogue database, lists its videos and\n\
music, plays them in an embedded player, changes the site's settings, and\n\
writes and starts the configuration of the frp tunnel client. The package\n\
also holds siteclient-demo-gen, which writes a demo site to try it on.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SITECLIENT_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tessavane.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so shlibdeps cannot see them: the SQL drivers, the SQL Server ODBC driver,
# the media backend with its codecs, the platform plugins and the fonts the windows are drawn in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-odbc, libqt6sql6-sqlite, unixodbc, tdsodbc, qt6-qpa-plugins, \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
