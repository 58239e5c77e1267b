#!/usr/bin/env bash
# Builds build-bench (Release), runs every benchmark and prints one table:
# figure, target, program, baseline, ratio, pass or fail. Not a CI step:
# timings are checked here, by hand, never in CI.
#
#   bench/run_all.sh [--runs 5] [--calls 10000] [--only startup bridge save base64 minisign policy]
#                    [--save-mib 16 64 256] [--keep]
#
# Starts its own Xvfb and openbox. Needs the packages of deps/build.txt and deps/test.txt.
# Exits 1 when a figure misses its target.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec /usr/bin/python3 "$here/run_all.py" "$@"
