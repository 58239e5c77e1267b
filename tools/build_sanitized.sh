#!/usr/bin/env bash
# Builds targets of build-sanitize/: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, the core, the unit tests and the fuzz targets
# (no GTK backend). One directory serves tools/ci/sanitize.sh and
# tools/ci/fuzz.sh. It is compiled as a unity build (batches of source files
# as one), without optimisation and with line tables only: most of the time
# goes into generating the same JSON and test-framework templates in every
# file, so this takes a third of the time of a file-by-file build, and -O1
# would double it again. The sanitizers need no more to name the lines of a
# report.
#
#   tools/build_sanitized.sh [TARGET...]      (e.g. vurn_unit_tests, fuzzers)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cxx=clang++-19
command -v "$cxx" >/dev/null || { echo "build_sanitized: $cxx is missing (deps/test.txt)" >&2; exit 1; }
flags="-O0 -gline-tables-only"
"$root/tools/build.sh" build-sanitize \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS_DEBUG="$flags" -DCMAKE_CXX_FLAGS_DEBUG="$flags" \
  -DCMAKE_UNITY_BUILD=ON -DVURN_BUILD_GTK=OFF -DVURN_SANITIZE=ON -DVURN_BUILD_FUZZ=ON -- "$@"
