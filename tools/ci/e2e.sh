#!/usr/bin/env bash
# The end-to-end tests: builds the test variants of the program, then runs
# tests/e2e with pytest against them (Xvfb, openbox and the test service are
# started by the tests themselves). Extra arguments go to pytest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root/tests/e2e"
/usr/bin/python3 -m harness.builds
VURN_E2E_PREBUILT=1 /usr/bin/python3 -m pytest -ra "$@"
