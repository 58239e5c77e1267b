#!/usr/bin/env bash
# Runs the installer under Wine, in a fresh Wine prefix, with a stand-in for
# the program (args_probe.c) that records how it was started:
#
#   tools/windows/test_installer.sh
#
# Covers the silent install into a chosen folder, an update with /R and /ARGS
# (started again with the arguments as passed; the shortcut the user deleted
# stays deleted; the install folder comes from the registry), an update that
# waits for the running program to let go of its file, a passive update
# (under Xvfb, skipped without it), the uninstaller leaving the user's data
# folders alone, and a plain install into the default folder.
#
# Needs makensis (nsis), x86_64-w64-mingw32-gcc, wine64; xvfb-run for the
# passive case. Takes about a minute: Wine keeps each run's server three seconds.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine=${WINE:-$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)}
wineserver=${WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}

# The passive installer shows its progress page, so the whole run gets a
# display of its own: Wine's desktop process starts with the first program.
if [[ -z "${DISPLAY:-}" && -z "${VURN_UNDER_XVFB:-}" ]] && command -v xvfb-run >/dev/null; then
  VURN_UNDER_XVFB=1 exec xvfb-run -a "$0" "$@"
fi

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

product="Probe App"
identifier=test.probe.app
uninstall_key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$identifier"

x86_64-w64-mingw32-gcc -O1 -mwindows "$root/tools/windows/args_probe.c" -o "$work/probe.exe"
# Stands in for the web view's loader, which ships beside the program.
echo "loader" >"$work/WebView2Loader.dll"
makensis -V1 -DPRODUCT_NAME="$product" -DPUBLISHER=probe -DVERSION=1.2.3 \
  -DIDENTIFIER="$identifier" -DEXE="$work/probe.exe" -DLOADER="$work/WebView2Loader.dll" \
  -DEXE_NAME=vurn-desktop.exe -DOUTFILE="$work/setup.exe" \
  "$root/dist/windows/installer.nsi"

"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
user_dir="$WINEPREFIX/drive_c/users/$(whoami)"
local_dir="$user_dir/AppData/Local"
roaming_dir="$user_dir/AppData/Roaming"
shortcut="$roaming_dir/Microsoft/Windows/Start Menu/Programs/$product.lnk"
custom_dir="$WINEPREFIX/drive_c/Custom"
default_dir="$local_dir/Programs/$product"
probe_out="$work/probe.txt"
export VURN_PROBE_OUT="Z:${probe_out//\//\\}"

# Runs a program and waits for every process it started (the uninstaller
# restarts itself from a copy, the installer starts the program).
# A run that waits for a click hits the timeout; Wine then closes the
# installer as if the user had, so the exit status is what tells.
run() {
  local status=0
  timeout 60 "$wine" "$@" || status=$?
  "$wineserver" -w
  check "$(basename "$1") ${*:2} exits with 0" [ "$status" == 0 ]
}
registry_value() {
  "$wine" reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
probe_started_with() { [[ -f "$probe_out" && "$(cat "$probe_out")" == "$1" ]]; }
is_missing() { [[ ! -e "$1" ]]; }

# Silent install into a chosen folder.
# Wine quotes an argument with a space, and NSIS reads /D= only unquoted.
run "$work/setup.exe" /S '/D=C:\Custom'
check "program and uninstaller in the chosen folder" \
  test -f "$custom_dir/vurn-desktop.exe" -a -f "$custom_dir/uninstall.exe"
check "the web view's loader beside the program" test -f "$custom_dir/WebView2Loader.dll"
check "Start-menu shortcut" test -f "$shortcut"
check "uninstall entry names the version" [ "$(registry_value DisplayVersion)" == 1.2.3 ]
check "uninstall entry names the folder" [ "$(registry_value InstallLocation)" == 'C:\Custom' ]
check "the program is not started without /R" is_missing "$probe_out"

# The update hand-off: the program is started again with its arguments; an
# argument with a space and a slash is quoted, an apostrophe is no quote, and
# installer arguments after them are not the program's.
rm "$shortcut" "$custom_dir/vurn-desktop.exe"
run "$work/setup.exe" /S /R /UPDATE /ARGS 'C:\My Files\' "--name=it's" 'a "b"' 'x /y' /X
check "update goes into the installed folder" test -f "$custom_dir/vurn-desktop.exe"
check "update leaves the default folder alone" is_missing "$default_dir"
check "update leaves the deleted shortcut deleted" is_missing "$shortcut"
check "program started again with its arguments" \
  probe_started_with '"C:\My Files\\" --name=it'"'"'s "a \"b\"" "x /y"'

# The program exits right after starting the installer; the installer waits
# until the program's file can be replaced.
rm "$probe_out"
(
  "$wine" "C:\\Custom\\vurn-desktop.exe" --linger
  date +%s%N >"$work/probe_ended"
) &
sleep 1
timeout 60 "$wine" "$work/setup.exe" /S /UPDATE
installer_ended=$(date +%s%N)
wait
"$wineserver" -w
early_ms=$((($(cat "$work/probe_ended") - installer_ended) / 1000000))
check "update waits for the running program to end" [ "$early_ms" -lt 500 ]

# Passive: progress only, closes by itself; a question would hang until the timeout.
if [[ -n "${DISPLAY:-}" ]]; then
  rm -f "$probe_out"
  run "$work/setup.exe" /P /R /UPDATE /ARGS
  check "passive update runs to the end and starts the program" probe_started_with ""
else
  echo "skipped: passive update (no display, no xvfb-run)"
fi

# The uninstaller takes the program away and leaves the user's data.
mkdir -p "$roaming_dir/$identifier" "$local_dir/$identifier/EBWebView"
echo '{}' >"$roaming_dir/$identifier/.window-state.json"
run "C:\\Custom\\uninstall.exe" /S
check "uninstall removes the program's folder" is_missing "$custom_dir"
check "uninstall removes the uninstall entry" [ -z "$(registry_value DisplayName)" ]
check "uninstall keeps the configuration" test -f "$roaming_dir/$identifier/.window-state.json"
check "uninstall keeps the web view data" test -d "$local_dir/$identifier/EBWebView"

# With no install recorded, the default per-user folder; the program starts
# from a path with a space.
rm -f "$probe_out"
run "$work/setup.exe" /S /R
check "default folder under LocalAppData\\Programs" test -f "$default_dir/vurn-desktop.exe"
check "fresh install creates the shortcut" test -f "$shortcut"
check "/R alone starts the program without arguments" probe_started_with ""
run "$default_dir/uninstall.exe" /S
check "uninstall removes the shortcut" is_missing "$shortcut"
check "uninstall removes the default folder" is_missing "$default_dir"

if [[ $failures -gt 0 ]]; then
  echo "$failures installer checks failed" >&2
  exit 1
fi
echo "all installer checks passed"
