# Build-time settings. The product reads no environment variable, argument or
# file for these: they reach the code only through the generated build_config.h.

# The setting holds the base64 text of the whole two-line public key file.
execute_process(
  COMMAND base64 -w0 "${CMAKE_SOURCE_DIR}/keys/release.pub"
  OUTPUT_VARIABLE _vurn_release_pub_b64
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The product's identity: fixed, not settings a build may change. The compiled
# settings, the Windows version resource and the installer all read them here.
set(VURN_PRODUCT_NAME "Vurn")
set(VURN_PUBLISHER "vurn")

set(VURN_SERVICE_HOST "vurn.example" CACHE STRING
    "Host name of the Vurn web service")
set(VURN_SERVICE_PORT "" CACHE STRING
    "Port of the web service; empty for the https default (443)")
set(VURN_APP_IDENTIFIER "app.vurn.desktop" CACHE STRING
    "Reverse-domain application identifier; names the data folders")
set(VURN_UPDATE_PUBKEY "${_vurn_release_pub_b64}" CACHE STRING
    "Base64 text of the minisign public key that signs update packages")
set(VURN_EXTRA_TRUSTED_CERT "" CACHE FILEPATH
    "PEM certificate trusted in addition for the service host (test and demo builds only)")
set(VURN_INSTALLER_KIND "nsis" CACHE STRING
    "How this copy is packaged: nsis, msi, deb, rpm or appimage")

if(NOT VURN_SERVICE_PORT STREQUAL "" AND NOT VURN_SERVICE_PORT MATCHES "^[0-9]+$")
  message(FATAL_ERROR "VURN_SERVICE_PORT must be empty or a number")
endif()
if(NOT VURN_EXTRA_TRUSTED_CERT STREQUAL "" AND NOT EXISTS "${VURN_EXTRA_TRUSTED_CERT}")
  message(FATAL_ERROR "VURN_EXTRA_TRUSTED_CERT names a missing file: ${VURN_EXTRA_TRUSTED_CERT}")
endif()
