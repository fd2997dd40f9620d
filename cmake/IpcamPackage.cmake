# Installing the two programs, and the Debian package made by CPack (./package.sh): the
# programs in /usr/bin, the menu entry, the icon (SVG and PNG sizes rendered from it), a
# manual page for each program, the copyright file and the changelog.
include(GNUInstallDirs)

set(ipcam_packaging ${PROJECT_SOURCE_DIR}/packaging)
install(TARGETS ipcamfinder ipcamfinder-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ipcam_packaging}/ipcamfinder.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ipcam_packaging}/ipcamfinder.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

if(NOT IPCAM_PACKAGE)
  return()
endif()

find_program(IPCAM_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(IPCAM_HELP2MAN help2man REQUIRED)
find_program(IPCAM_GZIP gzip REQUIRED)

set(IPCAM_DEB_RELEASE 1 CACHE STRING "The Debian revision of the package")
set(IPCAM_DEB_MAINTAINER "IP Camera Finder developers <ipcamfinder@example.org>" CACHE STRING
  "The package's maintainer, name and mail address")
set(IPCAM_DEB_VERSION ${PROJECT_VERSION}-${IPCAM_DEB_RELEASE})
set(out ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(package_files)

# The icon in the sizes of the hicolor theme.
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${out}/icons/${size}x${size}/ipcamfinder.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons/${size}x${size}
    COMMAND ${IPCAM_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${ipcam_packaging}/ipcamfinder.svg
    DEPENDS ${ipcam_packaging}/ipcamfinder.svg
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  list(APPEND package_files ${png})
endforeach()

# The manual pages: ipcamfinder-cli's from its help texts (help2man), the window's as written.
add_custom_command(OUTPUT ${out}/ipcamfinder-cli.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
  COMMAND bash ${ipcam_packaging}/make_manpage.sh $<TARGET_FILE:ipcamfinder-cli> ${out}/ipcamfinder-cli.1
  COMMAND ${IPCAM_GZIP} -9nf ${out}/ipcamfinder-cli.1
  DEPENDS ipcamfinder-cli ${ipcam_packaging}/make_manpage.sh ${ipcam_packaging}/ipcamfinder-cli.h2m
  COMMENT "Writing the manual page of ipcamfinder-cli"
  VERBATIM)
add_custom_command(OUTPUT ${out}/ipcamfinder.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
  COMMAND ${CMAKE_COMMAND} -E copy ${ipcam_packaging}/ipcamfinder.1 ${out}/ipcamfinder.1
  COMMAND ${IPCAM_GZIP} -9nf ${out}/ipcamfinder.1
  DEPENDS ${ipcam_packaging}/ipcamfinder.1
  VERBATIM)
install(FILES ${out}/ipcamfinder-cli.1.gz ${out}/ipcamfinder.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
list(APPEND package_files ${out}/ipcamfinder-cli.1.gz ${out}/ipcamfinder.1.gz)

# The copyright file and the changelog, as Debian keeps them.
configure_file(${ipcam_packaging}/changelog.in ${out}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${out}/changelog.Debian.gz
  COMMAND ${IPCAM_GZIP} -9nkf ${out}/changelog.Debian
  DEPENDS ${out}/changelog.Debian
  VERBATIM)
install(FILES ${out}/changelog.Debian.gz ${ipcam_packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ipcamfinder)
list(APPEND package_files ${out}/changelog.Debian.gz)

add_custom_target(ipcam_package_files ALL DEPENDS ${package_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ipcamfinder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${IPCAM_DEB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find IP cameras on the local network and change their settings")
set(CPACK_PACKAGE_DESCRIPTION "IP Camera Finder is a tool for people who install IP cameras. It finds every
camera and video server of twelve device families on the computer's network
segment by UDP broadcast and multicast, lists them, shows and changes their
network settings, opens their web pages, checks their DDNS registration,
exports the list and uploads firmware.

The package holds the window (ipcamfinder, in the desktop's menu) and the
command-line tool ipcamfinder-cli for scripts and remote shells.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${IPCAM_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${IPCAM_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's window-system plugins are only recommended by its GUI library; the window needs them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Without `ip` the adapters' DHCP state is not shown.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "iproute2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
