#!/usr/bin/env bash
# Sets up and runs the demo: the program, built for a sample service on this
# machine, showing the sample dashboard.
#
#   ./demo.sh                  the dashboard; the update feed offers nothing
#   ./demo.sh --offer-update   the feed offers version 0.2.7 as well: the
#                              program asks about it in a dialog at start
#
# Installs the Debian packages, makes (once) a certificate for the demo host
# and an update-signing key under demo/.state/, builds the demo variant in
# build-demo/ (trusting that key), starts demo/service.py on loopback and then
# the program. Closing the window ends both. Needs a desktop session (DISPLAY
# or WAYLAND_DISPLAY).
set -euo pipefail

HOST=vurn.localhost  # names under .localhost are loopback: no system file changes
PORT=18443

service_args=()
for arg in "$@"; do
  case "$arg" in
    --offer-update) service_args+=(--offer-update) ;;
    -h | --help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "demo.sh: unknown argument $arg (try --help)" >&2; exit 2 ;;
  esac
done

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
state="$root/demo/.state"

bash "$root/tools/ci/deps.sh" build
"$root/tools/dev_cert.sh" "$state/cert" "$HOST" "*.$HOST"
# The demo key is made on first use; the release key's secret is not here.
pubkey=$(/usr/bin/python3 "$root/demo/update_offer.py" pubkey)
"$root/tools/build.sh" build-demo -DVURN_BUILD_TESTS=OFF \
  -DVURN_SERVICE_HOST="$HOST" -DVURN_SERVICE_PORT="$PORT" \
  -DVURN_EXTRA_TRUSTED_CERT="$state/cert/cert.pem" -DVURN_UPDATE_PUBKEY="$pubkey" -- vurn-desktop

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "demo.sh: built $root/build-demo/src/vurn-desktop; run me again from a desktop session" >&2
  exit 1
fi

/usr/bin/python3 "$root/demo/service.py" --host "$HOST" --port "$PORT" \
  --cert "$state/cert/cert.pem" --key "$state/cert/key.pem" "${service_args[@]}" &
service=$!
trap 'kill "$service" 2>/dev/null; wait "$service" 2>/dev/null || true' EXIT

# The program loads the dashboard once, at start: wait until the service listens.
for _ in $(seq 50); do
  kill -0 "$service" 2>/dev/null || { echo "demo.sh: the service did not start" >&2; exit 1; }
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
  sleep 0.2
done

if [[ ${#service_args[@]} -gt 0 ]]; then
  echo "demo.sh: the feed offers Vurn 0.2.7. \"Later\" keeps the demo running;" \
    "\"Restart & Update\" downloads the signed sample package (no real installer), hands it" \
    "to the desktop's handler for Windows installers and ends the program."
fi

status=0
"$root/build-demo/src/vurn-desktop" || status=$?
echo "demo.sh: the program exited with $status"
exit "$status"
