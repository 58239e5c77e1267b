#!/usr/bin/env bash
# The default build (product settings) and its unit tests.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$root/tools/build.sh" build
ctest --test-dir "$root/build" --output-on-failure --timeout 120 -j "${VURN_JOBS:-2}"
