#!/usr/bin/env bash
# Runs every libFuzzer target of fuzz/ for a short, bounded time on a copy of
# its seed corpus, built in build-sanitize/ (AddressSanitizer,
# UndefinedBehaviorSanitizer). A crash, leak, sanitizer report or broken
# property fails the step; the input that caused it is kept under
# build-sanitize/fuzz-artifacts/. A target's dictionary, fuzz/dict/TARGET.dict,
# is used when there is one.
#
#   tools/ci/fuzz.sh [TARGET...]     (targets without the fuzz_ prefix; default all)
#
# Environment: VURN_FUZZ_SECONDS per target (default 10), VURN_JOBS targets
# at once (default 2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${VURN_FUZZ_SECONDS:-10}
jobs=${VURN_JOBS:-2}
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

"$root/tools/build_sanitized.sh" "${targets[@]/#/fuzz_}"

build="$root/build-sanitize"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_target() {
  local name=$1
  local dict=()
  [[ -f "$root/fuzz/dict/$name.dict" ]] && dict=(-dict="$root/fuzz/dict/$name.dict")
  mkdir -p "$work/$name/corpus"
  cp "$root/fuzz/corpus/$name/"* "$work/$name/corpus/"
  "$build/fuzz/fuzz_$name" "$work/$name/corpus" "${dict[@]}" -max_total_time="$seconds" \
    -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
    >"$work/$name.log" 2>&1
}

pids=()
names=()
failed=()
wait_one() {
  local pid=${pids[0]} name=${names[0]}
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
  if wait "$pid"; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
    printf 'fuzz: %-20s ok   %s runs in %ss\n' "$name" "${runs:-?}" "$seconds"
  else
    printf 'fuzz: %-20s FAILED\n' "$name"
    cat "$work/$name.log"
    failed+=("$name")
  fi
}
for name in "${targets[@]}"; do
  [[ -d "$root/fuzz/corpus/$name" ]] || { echo "fuzz: no corpus fuzz/corpus/$name" >&2; exit 2; }
  run_target "$name" &
  pids+=($!)
  names+=("$name")
  [[ ${#pids[@]} -lt $jobs ]] || wait_one
done
while [[ ${#pids[@]} -gt 0 ]]; do wait_one; done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: ${failed[*]} failed; inputs in $artifacts" >&2
  exit 1
fi
