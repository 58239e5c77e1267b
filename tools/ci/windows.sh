#!/usr/bin/env bash
# The Windows build: third-party libraries, the core and its unit tests and
# the platform layer cross-compiled with mingw-w64, the tests run under Wine,
# then the program started, its resources checked and the installer built
# and tried.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Dialogs and the program need a display; Wine's desktop starts with the
# first program.
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  # Large enough for the program's window at its opening size: the system
  # keeps a window within the screen.
  exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "${BASH_SOURCE[0]}" "$@"
fi
prefix="$root/.cache/windows-prefix"

"$root/tools/windows/third_party.sh" "$prefix"

# The WebView2 SDK from the machine's NuGet sources. Without it the program
# is built without the web view host, which this step then says plainly; the
# rest of the step runs all the same.
sdk_args=()
if sdk=$("$root/tools/windows/webview2_sdk.sh" "$root/.cache/nuget"); then
  echo "windows: WebView2 SDK in $sdk"
  sdk_args=(-DVURN_WEBVIEW2_SDK="$sdk")
else
  [[ $? == 3 ]] || exit 1
  echo "windows: NO WebView2 SDK (no NuGet source answered): the program is built and" \
       "tested WITHOUT its web view host" >&2
fi

# -O0 without debugger information, as a unity build: the quickest build
# that runs the tests.
VURN_BUILD_TYPE=Debug "$root/tools/build.sh" build-win \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DVURN_WINDOWS_PREFIX="$prefix" -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  -DCMAKE_UNITY_BUILD=ON "${sdk_args[@]}"

WINEPREFIX=$(mktemp -d /tmp/vurn-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all
trap 'rm -rf "$WINEPREFIX"' EXIT
wine=/usr/lib/wine/wine64
for tests in tests/vurn_unit_tests.exe tests/win32/vurn_win32_tests.exe; do
  echo "windows: $(basename "$tests") under Wine"
  "$wine" "$root/build-win/$tests" --gtest_brief=1
done
"$root/tools/windows/test_program.sh" "$root/build-win/src/vurn-desktop.exe"
installer=$("$root/tools/windows/package.sh" "$root/build-win" | tail -n 1)
echo "windows: installer built: $installer"
"$root/tools/windows/test_installer.sh"
