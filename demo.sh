#!/usr/bin/env bash
# Sets up and runs the demo: the program, built for a sample service on this
# machine, showing the sample dashboard.
#
# Installs the Debian packages, makes (once) a certificate for the demo host
# under demo/.state/, builds the demo variant in build-demo/, starts
# demo/service.py on loopback and then the program. Closing the window ends
# both. Needs a desktop session (DISPLAY or WAYLAND_DISPLAY).
set -euo pipefail

HOST=vurn.localhost  # names under .localhost are loopback: no system file changes
PORT=18443

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
state="$root/demo/.state"

bash "$root/tools/ci/deps.sh"
"$root/tools/dev_cert.sh" "$state/cert" "$HOST" "*.$HOST"
"$root/tools/build.sh" build-demo -DVURN_BUILD_TESTS=OFF \
  -DVURN_SERVICE_HOST="$HOST" -DVURN_SERVICE_PORT="$PORT" \
  -DVURN_EXTRA_TRUSTED_CERT="$state/cert/cert.pem" -- vurn-desktop

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "demo.sh: built $root/build-demo/src/vurn-desktop; run me again from a desktop session" >&2
  exit 1
fi

/usr/bin/python3 "$root/demo/service.py" --host "$HOST" --port "$PORT" \
  --cert "$state/cert/cert.pem" --key "$state/cert/key.pem" &
service=$!
trap 'kill "$service" 2>/dev/null; wait "$service" 2>/dev/null || true' EXIT

# The program loads the dashboard once, at start: wait until the service listens.
for _ in $(seq 50); do
  kill -0 "$service" 2>/dev/null || { echo "demo.sh: the service did not start" >&2; exit 1; }
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
  sleep 0.2
done

status=0
"$root/build-demo/src/vurn-desktop" || status=$?
echo "demo.sh: the program exited with $status"
exit "$status"
