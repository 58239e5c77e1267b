#!/usr/bin/env bash
# Runs every check of the project:  ./test.sh [STEP...]
#
# Each step is a script tools/ci/STEP.sh; with no arguments all of STEPS run,
# in order. A failed step does not stop the later ones (except deps, which
# they all need); the run fails if any step failed. To add a check, add a
# script to tools/ci/ and its name to STEPS.
set -uo pipefail

STEPS=(deps unit sanitize fuzz e2e windows package types)

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
steps=("$@")
[[ ${#steps[@]} -gt 0 ]] || steps=("${STEPS[@]}")
for step in "${steps[@]}"; do
  if [[ ! -f "$root/tools/ci/$step.sh" ]]; then
    echo "test.sh: no step '$step' (tools/ci/$step.sh)" >&2
    exit 2
  fi
done

summary=()
failed=0
started=$SECONDS
for step in "${steps[@]}"; do
  echo
  echo "=== $step ==="
  step_start=$SECONDS
  if bash "$root/tools/ci/$step.sh"; then
    status=ok
  else
    status=FAILED
    failed=$((failed + 1))
  fi
  summary+=("$(printf '  %-12s %-7s %5ds' "$step" "$status" $((SECONDS - step_start)))")
  [[ "$status" == ok || "$step" != deps ]] || break
done

echo
echo "=== summary ==="
printf '%s\n' "${summary[@]}"
if [[ $failed -gt 0 ]]; then
  echo "test.sh: $failed of ${#summary[@]} steps FAILED after $((SECONDS - started))s"
  exit 1
fi
echo "test.sh: all ${#summary[@]} steps ok in $((SECONDS - started))s"
