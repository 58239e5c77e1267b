#!/usr/bin/env bash
# The end-to-end tests: builds the test variants of the program, then runs
# tests/e2e with pytest against them (Xvfb, openbox and the test service are
# started by the tests themselves). Extra arguments go to pytest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root/tests/e2e"
/usr/bin/python3 -m harness.builds
# A hung program must not hold up CI: every wait in the tests has its own limit,
# this one is for the unforeseen.
VURN_E2E_PREBUILT=1 timeout --kill-after=30 1200 /usr/bin/python3 -m pytest -ra "$@"
