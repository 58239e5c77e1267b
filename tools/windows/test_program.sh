#!/usr/bin/env bash
# Starts the cross-built program under Wine and checks that it gets through
# start-up on the Windows runtimes to the window: with no web view runtime
# there, the runtime's loader (WebView2Loader.dll, beside the program as
# installed) finds none, the program shows the "Error" task dialog, and once
# that is closed ends with "Failed to setup app: …" and exit code 101.
#
#   tools/windows/test_program.sh EXE      (needs a display, wine64, xdotool)
set -euo pipefail

exe=${1:?usage: test_program.sh EXE}
wine=/usr/lib/wine/wine64
[[ -n "${DISPLAY:-}" ]] || { echo "test_program: needs a display" >&2; exit 2; }
work=$(mktemp -d)
export WINEPREFIX="${WINEPREFIX:-$work/prefix}" WINEDEBUG=-all
# Wine's server may still be writing the prefix when the program has ended.
trap '/usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
# A program with the web view host asks the runtime's loader; Wine then
# names the DLLs it loads, so that the answer is known to come from there.
with_loader=0
if grep -qi "DLL Name: WebView2Loader.dll" <<<"$(x86_64-w64-mingw32-objdump -p "$exe")"; then
  with_loader=1
  [[ -f "$(dirname "$exe")/WebView2Loader.dll" ]] ||
    { echo "test_program: WebView2Loader.dll is not beside $exe" >&2; exit 1; }
  WINEDEBUG=-all,+loaddll
fi

"$wine" "$exe" 2>"$work/stderr" &
program=$!
if ! dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^Error$' | head -n 1); then
  kill "$program" 2>/dev/null || true
  echo "test_program: no Error dialog within 60 s" >&2
  cat "$work/stderr" >&2
  exit 1
fi
{ xdotool windowactivate --sync "$dialog" key Return || xdotool key --window "$dialog" Return; } 2>/dev/null
status=0
timeout 30 tail --pid="$program" -f /dev/null || { echo "test_program: still running" >&2; exit 1; }
wait "$program" || status=$?
expected="Failed to setup app: the WebView2 runtime is not available"
if [[ $status -ne 101 ]] || ! grep -qF "$expected" "$work/stderr"; then
  echo "test_program: exit code $status (want 101), stderr:" >&2
  cat "$work/stderr" >&2
  exit 1
fi
if [[ $with_loader == 1 ]]; then
  if ! grep -qiE "Loaded L\".*WebView2Loader\.dll\" at .*: native" "$work/stderr"; then
    echo "test_program: the runtime's loader was not loaded; stderr:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  echo "test_program: the runtime's loader (WebView2Loader.dll) found no runtime"
else
  echo "test_program: built without the web view host: no loader asked"
fi
echo "test_program: start-up reached the window; runtime dialog shown; exit 101"
