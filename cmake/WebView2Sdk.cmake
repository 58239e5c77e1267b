# The WebView2 SDK of the Windows build (headers and loader), fetched by
# tools/windows/webview2_sdk.sh into the build's package folder, pinned and
# checked. VURN_WEBVIEW2_SDK may name an SDK folder (build/native) instead.
# Defines the target vurn_webview2 and the global property
# VURN_WEBVIEW2_LOADER_DLL, or, when no
# NuGet source answers, says so and leaves them undefined: the program is
# then built without the web view host and reports the runtime missing.

set(VURN_WEBVIEW2_SDK "" CACHE PATH "The WebView2 SDK's native folder (default: fetched)")
set(VURN_WEBVIEW2_PACKAGES "${CMAKE_SOURCE_DIR}/.cache/nuget" CACHE PATH
    "Where the WebView2 package is fetched to")

set(_vurn_webview2_sdk "${VURN_WEBVIEW2_SDK}")
if(NOT _vurn_webview2_sdk)
  execute_process(
    COMMAND "${CMAKE_SOURCE_DIR}/tools/windows/webview2_sdk.sh" "${VURN_WEBVIEW2_PACKAGES}"
    OUTPUT_VARIABLE _vurn_webview2_sdk OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE _vurn_webview2_error ERROR_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _vurn_webview2_status)
  if(_vurn_webview2_status EQUAL 3)
    message(WARNING "${_vurn_webview2_error}\n"
      "The Windows program is built WITHOUT the WebView2 host: it reports the runtime "
      "missing at its window.")
    set(_vurn_webview2_sdk "")
  elseif(NOT _vurn_webview2_status EQUAL 0)
    message(FATAL_ERROR "${_vurn_webview2_error}")
  endif()
endif()

if(_vurn_webview2_sdk)
  set(_include "${_vurn_webview2_sdk}/include")
  file(STRINGS "${_include}/WebView2EnvironmentOptions.h" _target_line
       REGEX "^#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION L\"[0-9.]+\"")
  string(REGEX MATCH "[0-9][0-9.]*" _target_version "${_target_line}")
  if(NOT _target_version)
    message(FATAL_ERROR "No target runtime version in ${_include}/WebView2EnvironmentOptions.h")
  endif()
  add_library(vurn_webview2 INTERFACE)
  # The SDK's headers as system headers: their warnings are not ours.
  target_include_directories(vurn_webview2 SYSTEM INTERFACE
    "${CMAKE_SOURCE_DIR}/src/shell/win32/webview2/sdk_compat" "${_include}")
  # The loader's DLL ships beside the program: its static library is built
  # for the Microsoft toolchain's C runtime and does not link with mingw-w64.
  target_link_libraries(vurn_webview2 INTERFACE "${_vurn_webview2_sdk}/x64/WebView2Loader.dll.lib")
  target_compile_definitions(vurn_webview2 INTERFACE
    VURN_WEBVIEW2_TARGET_VERSION=L"${_target_version}")
  set_property(GLOBAL PROPERTY VURN_WEBVIEW2_LOADER_DLL "${_vurn_webview2_sdk}/x64/WebView2Loader.dll")
  message(STATUS "WebView2 SDK: ${_vurn_webview2_sdk} (runtime ${_target_version} or later)")
endif()
