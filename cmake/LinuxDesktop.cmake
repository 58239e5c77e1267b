# What a Linux desktop needs besides the two programs: the desktop entry, the
# icons in the hicolor theme and the AppStream metadata, all named after the
# application identifier, which is also the windows' class (the GTK backend
# sets it), so that a desktop matches the running window to its entry. Then
# the Debian package of all of it (cpack in a build configured with
# -DVURN_INSTALLER_KIND=deb).
include(GNUInstallDirs)

set(_vurn_linux "${CMAKE_BINARY_DIR}/linux")
configure_file("${CMAKE_SOURCE_DIR}/dist/linux/desktop-entry.desktop.in"
               "${_vurn_linux}/${VURN_APP_IDENTIFIER}.desktop" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/dist/linux/metainfo.xml.in"
               "${_vurn_linux}/${VURN_APP_IDENTIFIER}.metainfo.xml" @ONLY)
install(FILES "${_vurn_linux}/${VURN_APP_IDENTIFIER}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_vurn_linux}/${VURN_APP_IDENTIFIER}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# icons/SIZE.png and icons/SIZE@2x.png: the theme's SIZE and SIZE@2 folders.
file(GLOB _vurn_icons "${CMAKE_SOURCE_DIR}/icons/*.png")
foreach(icon IN LISTS _vurn_icons)
  get_filename_component(name "${icon}" NAME_WE)
  get_filename_component(file "${icon}" NAME)
  if(NOT file MATCHES "^([0-9]+x[0-9]+)(@([0-9])x)?\\.png$")
    message(FATAL_ERROR "icons/${file}: expected SIZE.png or SIZE@Nx.png")
  endif()
  set(folder "${CMAKE_MATCH_1}")
  if(CMAKE_MATCH_3)
    string(APPEND folder "@${CMAKE_MATCH_3}")
  endif()
  install(FILES "${icon}" RENAME "${VURN_APP_IDENTIFIER}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${folder}/apps")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vurn-desktop)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${VURN_PUBLISHER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vurn desktop client")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop program of the Vurn web service: the service's dashboard in a window of its own.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vurn-desktop_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VURN_PUBLISHER} <desktop@${VURN_SERVICE_HOST}>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${VURN_SERVICE_HOST}/")
# The libraries' packages, read off the two programs by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop's icon cache and application list are brought up to date by the
# triggers of hicolor-icon-theme and desktop-file-utils: no scripts of our own.
set(CPACK_PROJECT_CONFIG_FILE "${_vurn_linux}/CPackProjectConfig.cmake")
configure_file("${CMAKE_SOURCE_DIR}/cmake/CPackProjectConfig.cmake.in"
               "${CPACK_PROJECT_CONFIG_FILE}" @ONLY)
include(CPack)
