#!/usr/bin/env bash
# Installs the Debian packages of the named lists in deps/ that are missing.
#
#   tools/ci/deps.sh [LIST...]    LIST: build, test, windows (default: all three)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
lists=("$@")
[[ ${#lists[@]} -gt 0 ]] || lists=(build test windows)
wanted=()
for list in "${lists[@]}"; do
  file="$root/deps/$list.txt"
  [[ -f "$file" ]] || { echo "deps: no package list $file" >&2; exit 2; }
  read -r -a names <<<"$(sed 's/#.*//' "$file" | tr '\n' ' ')"
  wanted+=("${names[@]}")
done

# A name that an installed package provides counts as installed (a nodejs
# build that brings its own npm conflicts with the npm package).
provided=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null |
  sed -n 's/^ii *//p' | sed 's/([^)]*)//g; s/,/ /g' | tr -s ' \n' ' ') "
missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [[ "$status" == ii* || "$provided" == *" $package "* ]] || missing+=("$package")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "deps: all ${#wanted[@]} packages of ${lists[*]} are installed"
  exit 0
fi

echo "deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "deps: run as root or install sudo" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
apt=("${sudo[@]}" apt-get -q -o DPkg::Lock::Timeout=600)
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}"
