#!/usr/bin/env bash
# Packages the cross-built Windows program: strips a copy of the executable,
# checks its resources and imports, then builds the per-user NSIS installer
# around it and the web view's loader.
#
#   tools/windows/package.sh BUILD_DIR [INSTALLER_PATH]
#
# BUILD_DIR is a configured and built Windows build directory; its
# windows-package.env (written by cmake/WindowsResources.cmake) gives the
# product name, publisher, version, identifier and the program's path, so the
# installer carries the same values as the program. INSTALLER_PATH defaults to
# BUILD_DIR/<product>-<version>-setup.exe. Prints the installer's path.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 BUILD_DIR [INSTALLER_PATH]" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd)
env_file="$build_dir/windows-package.env"
[[ -f "$env_file" ]] || { echo "no $env_file: not a configured Windows build" >&2; exit 2; }

# Read as data, not sourced: KEY=VALUE lines.
declare -A value
while IFS='=' read -r key rest; do
  [[ -n "$key" ]] && value[$key]=$rest
done <"$env_file"
for key in VURN_PRODUCT_NAME VURN_PUBLISHER VURN_VERSION VURN_APP_IDENTIFIER VURN_EXE; do
  [[ -n "${value[$key]:-}" ]] || { echo "$env_file lacks $key" >&2; exit 2; }
done
product=${value[VURN_PRODUCT_NAME]} version=${value[VURN_VERSION]} exe=${value[VURN_EXE]}
installer=${2:-"$build_dir/$product-$version-setup.exe"}

# The installed copy carries no debugging information: a quarter of the size,
# and the installer compresses that much faster.
staging=$(mktemp -d "$build_dir/package.XXXXXX")
trap 'rm -rf "$staging"' EXIT
shipped="$staging/$(basename "$exe")"
"${STRIP:-x86_64-w64-mingw32-strip}" -o "$shipped" "$exe"
# The web view's loader ships beside the program, as the build placed it
# (a build without the web view host has none).
loader=()
if [[ -f "$(dirname "$exe")/WebView2Loader.dll" ]]; then
  cp "$(dirname "$exe")/WebView2Loader.dll" "$staging/"
  loader=("-DLOADER=$staging/WebView2Loader.dll")
fi

"$root/tools/windows/check_exe.sh" "$shipped" "$product" "$version" "${value[VURN_PUBLISHER]}" >&2

makensis -V2 -WX \
  "-DPRODUCT_NAME=$product" "-DPUBLISHER=${value[VURN_PUBLISHER]}" "-DVERSION=$version" \
  "-DIDENTIFIER=${value[VURN_APP_IDENTIFIER]}" "-DEXE=$shipped" "-DEXE_NAME=$(basename "$exe")" \
  "-DOUTFILE=$installer" "${loader[@]}" "$root/dist/windows/installer.nsi" >&2

kind=$(file -b "$installer")
if [[ "$kind" != "PE32+ executable (GUI) x86-64"* ]]; then
  echo "package: $installer is not a 64-bit GUI program: $kind" >&2
  exit 1
fi
echo "$installer"
