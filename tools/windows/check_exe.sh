#!/usr/bin/env bash
# Checks what the Windows program carries besides its code: a 64-bit
# GUI-subsystem executable with the version information, the icon group and
# the common-controls manifest, that needs no DLL beyond what Windows has and
# what the installer ships beside it.
#
#   tools/windows/check_exe.sh EXE PRODUCT_NAME VERSION PUBLISHER
#
# VERSION is MAJOR.MINOR.PATCH. Reads the resources back with windres and the
# imports with objdump (binutils-mingw-w64-x86-64). Prints one line per failed
# check; exits 1 if any.
set -euo pipefail

if [[ $# -ne 4 ]]; then
  echo "usage: $0 EXE PRODUCT_NAME VERSION PUBLISHER" >&2
  exit 2
fi
exe=$1 product=$2 version=$3 publisher=$4
windres=${WINDRES:-x86_64-w64-mingw32-windres}
[[ -f "$exe" ]] || { echo "no such file: $exe" >&2; exit 2; }
[[ "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] ||
  { echo "VERSION must be MAJOR.MINOR.PATCH: $version" >&2; exit 2; }
quad="${BASH_REMATCH[1]}, ${BASH_REMATCH[2]}, ${BASH_REMATCH[3]}, 0"

failures=0
fail() {
  echo "check_exe: $*" >&2
  failures=$((failures + 1))
}

kind=$(file -b "$exe")
[[ "$kind" == "PE32+ executable (GUI) x86-64"* ]] || fail "not a 64-bit GUI program: $kind"

rc=$("$windres" -i "$exe" -O rc 2>&1) || { echo "check_exe: windres cannot read $exe: $rc" >&2; exit 1; }

# The block of one resource: from its "ID TYPE" line to its END.
block() { awk -v head="$1" 'index($0, head) == 1 {on = 1} on {print} on && /^END/ {exit}' <<<"$rc"; }
has() { grep -qF -- "$2" <<<"$1"; }

version_info=$(block "1 VERSIONINFO")
[[ -n "$version_info" ]] || fail "no version information"
for line in "FILEVERSION $quad" "PRODUCTVERSION $quad" "FILEOS 0x40004" "FILETYPE 0x1" \
            'BLOCK "000004b0"' \
            "VALUE \"CompanyName\", \"$publisher\"" \
            "VALUE \"FileDescription\", \"$product\"" \
            "VALUE \"FileVersion\", \"$version\"" \
            "VALUE \"ProductName\", \"$product\"" \
            "VALUE \"ProductVersion\", \"$version\"" \
            'VALUE "Translation", 0x0, 1200'; do
  has "$version_info" "$line" || fail "version information lacks: $line"
done

# Each element line of the group reads: "W H colours pad" as octal escapes,
# planes, bits, bytes, icon index. 256 pixels is written as 0.
icons=$(block "32512 14 /* RT_GROUP_ICON */" |
  sed -n 's/^ *"\\\([0-7]*\)\\\([0-7]*\)\\[0-7]*\\[0-7]*", *\([0-9]*\), *\([0-9]*\),.*/\1 \2 \4/p' |
  while read -r w h bits; do
    w=$((8#$w)) h=$((8#$h))
    [[ $w == 0 ]] && w=256
    [[ $h == 0 ]] && h=256
    echo "${w}x${h}@$bits"
  done | paste -sd' ')
wanted="32x32@32 16x16@32 24x24@32 48x48@32 64x64@32 256x256@32"
[[ "$icons" == "$wanted" ]] || fail "icon group 32512 holds [$icons], wants [$wanted]"

# Every image of the group is stored as PNG: its data starts with 89 50 4E 47,
# which windres prints as the little-endian word 0x474e5089.
not_png=$(awk '/ 3 \/\* RT_ICON \*\//{getline; getline; if ($1 != "0x474e5089L,") print}' <<<"$rc" | wc -l)
images=$(grep -c ' 3 /\* RT_ICON \*/' <<<"$rc" || true)
[[ $images == 6 && $not_png == 0 ]] || fail "$images icon images, $not_png of them not PNG"

manifest=$(block "1 24 /* RT_MANIFEST */")
[[ -n "$manifest" ]] || fail "no application manifest"
for text in 'name=""Microsoft.Windows.Common-Controls""' 'version=""6.0.0.0""' \
            'processorArchitecture=""*""' 'language=""*""'; do
  has "$manifest" "$text" || fail "manifest lacks: $text"
done

# The installer ships the executable and, beside it, the web view's loader. A
# DLL it imports that this machine holds as a file (the MinGW runtime, a DLL
# beside the executable) is one that Windows does not provide: it has to be
# linked in statically, unless it is one the installer ships and it is
# there beside the executable, as shipped.
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
exe_dir=$(dirname "$exe")
shipped_beside=(WebView2Loader.dll)
imports=$("$objdump" -p "$exe")
while read -r dll; do
  [[ -z "$dll" ]] && continue
  beside=$(find "$exe_dir" -maxdepth 1 -iname "$dll" | head -n1)
  shipped=0
  for name in "${shipped_beside[@]}"; do
    [[ "${dll,,}" == "${name,,}" ]] && shipped=1
  done
  if [[ $shipped == 1 ]]; then
    [[ -n "$beside" ]] || fail "imports $dll, which is not beside it as the installer ships it"
    continue
  fi
  found=$({ [[ -n "$beside" ]] && echo "$beside"
            find /usr/lib/gcc/x86_64-w64-mingw32 /usr/x86_64-w64-mingw32 -iname "$dll"
          } 2>/dev/null | head -n1 || true)
  [[ -z "$found" ]] || fail "imports $dll, which Windows does not provide ($found)"
done < <(sed -n 's/^\tDLL Name: //p' <<<"$imports")

# Functions newer than the oldest Windows 10 are looked up at run time: an
# import of one would stop the program from loading there.
for function in SetProcessDpiAwarenessContext GetDpiForWindow AdjustWindowRectExForDpi; do
  ! grep -qE "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+$function\$" <<<"$imports" ||
    fail "imports $function, which Windows 10 before 1703 lacks"
done

if [[ $failures -gt 0 ]]; then
  exit 1
fi
echo "check_exe: $exe: $kind; version $version; 6 PNG icons; common-controls manifest"
