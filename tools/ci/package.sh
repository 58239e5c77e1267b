#!/usr/bin/env bash
# The Linux install and the Debian package: builds build-deb/ (Release,
# installer kind deb), checks what `cmake --install` puts in place (desktop
# entry, AppStream metadata, icons: validated), makes the package with cpack,
# installs it with apt-get, starts the installed program under Xvfb (window
# class, icon, file dialog helper), then removes and purges it and checks that
# none of its files is left. Needs root (or sudo) for apt-get.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=build-deb
VURN_BUILD_TYPE="${VURN_BUILD_TYPE:-Release}" "$root/tools/build.sh" "$build" \
  -DVURN_INSTALLER_KIND=deb -DVURN_BUILD_TESTS=OFF -- vurn-desktop
(cd "$root/$build" && cpack -G DEB >/dev/null)
exec /usr/bin/python3 "$root/tools/ci/check_package.py" "$root/$build"
