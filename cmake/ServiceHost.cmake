# VURN_SERVICE_HOST in the form the program's URL parser gives it (lower case,
# IDNA, IPv4 in dotted decimal, IPv6 compressed and in brackets), so that the
# dashboard URL, the navigation policy, the top-frame rules and the access
# policy all see one spelling. A value that is no host stops the configure.
# The check runs the program's own host parser, built here once per build
# directory; a cross build without an emulator cannot run it, and leaves the
# same check to the program's start.
#
# Sets VURN_SERVICE_HOST_CANONICAL.

set(VURN_SERVICE_HOST_CANONICAL "${VURN_SERVICE_HOST}")
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

set(_vurn_codec "${CMAKE_SOURCE_DIR}/src/codec")
if(WIN32)
  set(_vurn_idna "${_vurn_codec}/idna_windows.cpp")
  set(_vurn_idna_libs normaliz)
else()
  set(_vurn_idna "${_vurn_codec}/idna_icu.cpp")
  set(_vurn_idna_libs ICU::uc)
endif()
set(_vurn_host_sources "${CMAKE_SOURCE_DIR}/cmake/canonical_host.cpp" "${_vurn_codec}/url_host.cpp"
    "${_vurn_codec}/idna.cpp" "${_vurn_idna}" "${_vurn_codec}/percent_encoding.cpp"
    "${CMAKE_SOURCE_DIR}/src/support/utf8.cpp")
# Built again only when the parser's sources change.
set(_vurn_host_digest "")
foreach(_vurn_source IN LISTS _vurn_host_sources)
  file(SHA256 "${_vurn_source}" _vurn_source_digest)
  string(APPEND _vurn_host_digest "${_vurn_source_digest}")
endforeach()
string(SHA256 _vurn_host_digest "${_vurn_host_digest}")
string(SUBSTRING "${_vurn_host_digest}" 0 16 _vurn_host_digest)
set(_vurn_host_tool
    "${CMAKE_BINARY_DIR}/host-check/canonical_host-${_vurn_host_digest}${CMAKE_EXECUTABLE_SUFFIX}")
if(NOT EXISTS "${_vurn_host_tool}")
  try_compile(_vurn_host_tool_built "${CMAKE_BINARY_DIR}/host-check/build"
    SOURCES ${_vurn_host_sources}
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${CMAKE_SOURCE_DIR}/src"
    LINK_LIBRARIES ${_vurn_idna_libs}
    CXX_STANDARD 23
    CXX_STANDARD_REQUIRED ON
    OUTPUT_VARIABLE _vurn_host_tool_log
    COPY_FILE "${_vurn_host_tool}")
  if(NOT _vurn_host_tool_built)
    message(FATAL_ERROR "The service host check could not be built:\n${_vurn_host_tool_log}")
  endif()
endif()

execute_process(
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "${_vurn_host_tool}" "${VURN_SERVICE_HOST}"
  RESULT_VARIABLE _vurn_host_result
  OUTPUT_VARIABLE _vurn_host_output)
if(NOT _vurn_host_result EQUAL 0)
  message(FATAL_ERROR
    "VURN_SERVICE_HOST \"${VURN_SERVICE_HOST}\" is not a valid host: ${_vurn_host_output}")
endif()
set(VURN_SERVICE_HOST_CANONICAL "${_vurn_host_output}")
if(NOT VURN_SERVICE_HOST_CANONICAL STREQUAL VURN_SERVICE_HOST)
  message(STATUS "VURN_SERVICE_HOST ${VURN_SERVICE_HOST} is used as ${VURN_SERVICE_HOST_CANONICAL}")
endif()
