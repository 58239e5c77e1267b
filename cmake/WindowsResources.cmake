# vurn_windows_resources(<target>)
#
# Makes <target> a GUI-subsystem program and compiles into it the version
# information, the icon group and the application manifest, from the same
# build-time values as the compiled settings (BuildSettings.cmake and the
# project version). Also writes windows-package.env into the build directory:
# the values tools/windows/package.sh hands to makensis and the exe check.

set(VURN_WINDOWS_DIST_DIR "${CMAKE_SOURCE_DIR}/dist/windows")

function(vurn_windows_resources target)
  if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "The version resource needs MAJOR.MINOR.PATCH, not ${PROJECT_VERSION}")
  endif()
  set(VURN_RC_ICON "${CMAKE_SOURCE_DIR}/icons/icon.ico")
  set(VURN_RC_MANIFEST "${VURN_WINDOWS_DIST_DIR}/vurn-desktop.manifest")
  set(VURN_RC_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")

  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${VURN_WINDOWS_DIST_DIR}/resources.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  # windres reads the icon and the manifest itself; the build does not see them.
  set_source_files_properties("${rc}" PROPERTIES
    OBJECT_DEPENDS "${VURN_RC_ICON};${VURN_RC_MANIFEST}")
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE TRUE)

  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/windows-package.env" CONTENT
"VURN_PRODUCT_NAME=${VURN_PRODUCT_NAME}
VURN_PUBLISHER=${VURN_PUBLISHER}
VURN_VERSION=${PROJECT_VERSION}
VURN_APP_IDENTIFIER=${VURN_APP_IDENTIFIER}
VURN_EXE=$<TARGET_FILE:${target}>
")
endfunction()
