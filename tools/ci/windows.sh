#!/usr/bin/env bash
# The Windows build: third-party libraries, the core and its unit tests and
# the platform layer cross-compiled with mingw-w64, the tests run under Wine,
# then the program's resources and the installer checked.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
prefix="$root/.cache/windows-prefix"

"$root/tools/windows/third_party.sh" "$prefix"

# Tests and packaging need no debugger information; it only slows the link.
VURN_BUILD_TYPE=Debug "$root/tools/build.sh" build-win \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DVURN_WINDOWS_PREFIX="$prefix" -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0

WINEPREFIX=$(mktemp -d /tmp/vurn-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all
trap 'rm -rf "$WINEPREFIX"' EXIT
wine=/usr/lib/wine/wine64
for tests in "$root"/build-win/tests/vurn_unit_tests.exe "$root"/build-win/tests/win32/vurn_win32_tests.exe; do
  [[ -f "$tests" ]] || continue
  echo "windows: $(basename "$tests") under Wine"
  "$wine" "$tests" --gtest_brief=1
done
if [[ -f "$root/tools/windows/package.sh" ]]; then
  "$root/tools/windows/package.sh" "$root/build-win"
fi
