# The core's libraries in a Windows build: static libraries from the prefix
# that tools/windows/third_party.sh builds, under the names the Linux build
# gets from pkg-config, so the rest of the build does not care.
if(NOT IS_DIRECTORY "${VURN_WINDOWS_PREFIX}/lib")
  message(FATAL_ERROR "VURN_WINDOWS_PREFIX must name the prefix of tools/windows/third_party.sh")
endif()

function(vurn_windows_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;SYSTEM;DEFINES" ${ARGN})
  set(files)
  foreach(lib IN LISTS ARG_LIBS)
    list(APPEND files "${VURN_WINDOWS_PREFIX}/lib/lib${lib}.a")
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${VURN_WINDOWS_PREFIX}/include"
    INTERFACE_LINK_LIBRARIES "${files};${ARG_SYSTEM}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

vurn_windows_library(PkgConfig::SODIUM LIBS sodium SYSTEM advapi32 DEFINES SODIUM_STATIC)
vurn_windows_library(PkgConfig::CURL LIBS curl
  SYSTEM ws2_32 crypt32 secur32 bcrypt advapi32 normaliz winmm DEFINES CURL_STATICLIB)
vurn_windows_library(PkgConfig::LIBZIP LIBS zip SYSTEM z bcrypt advapi32)
vurn_windows_library(PkgConfig::BROTLI LIBS brotlidec-static brotlicommon-static)
