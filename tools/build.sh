#!/usr/bin/env bash
# Configures and builds one build directory of this checkout.
#
#   tools/build.sh BUILD_DIR [CMAKE_ARG...] [-- TARGET...]
#
# BUILD_DIR is relative to the checkout and must sit directly in it (build,
# build-e2e, ...): every build directory then compiles with the same relative
# paths, so ccache, shared by all of them in .cache/ccache, serves a variant
# that differs only in its VURN_* settings from the objects of another, and
# only the files that read the settings are compiled again.
#
# Environment: VURN_BUILD_TYPE (default Debug), VURN_JOBS (default 2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ $# -lt 1 || "$1" == */* ]]; then
  echo "usage: $0 BUILD_DIR [CMAKE_ARG...] [-- TARGET...]  (BUILD_DIR: a name such as build-e2e)" >&2
  exit 2
fi
build_dir="$root/$1"
shift
cmake_args=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
  cmake_args+=("$1")
  shift
done
[[ $# -gt 0 ]] && shift
targets=("$@")

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR="${CCACHE_DIR:-$root/.cache/ccache}"
  export CCACHE_BASEDIR="$root"
  export CCACHE_NOHASHDIR=true
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-3G}"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$build_dir" -G Ninja --log-level=WARNING \
  -DCMAKE_BUILD_TYPE="${VURN_BUILD_TYPE:-Debug}" "${launcher[@]}" "${cmake_args[@]}" >/dev/null
ninja -C "$build_dir" -j "${VURN_JOBS:-2}" "${targets[@]}"
