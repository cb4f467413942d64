#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window connected to a
# virtual sensor on COM4. The sensor stops when the window closes.
# To use a real sensor instead, run build/bin/tv4182e alone (see README).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"

bin="$root/build/bin"
ports="$bin/ports"
mkdir -p "$ports"

# The program keeps its settings beside itself; start on the sensor's port.
[ -f "$bin/comm.set" ] || printf '4,9600\r\n' > "$bin/comm.set"

sensor_out=$(mktemp)
"$bin/tv4182e-sim" --dir "$ports" --port 4 --baud 9600 > "$sensor_out" &
sensor=$!
trap 'kill "$sensor" 2>/dev/null || true; wait "$sensor" 2>/dev/null || true; rm -f "$sensor_out"' EXIT

for _ in $(seq 100); do
  grep -q '^ready' "$sensor_out" && break
  kill -0 "$sensor" 2>/dev/null || { echo "The virtual sensor did not start." >&2; exit 1; }
  sleep 0.05
done
echo "Virtual sensor: $(cat "$sensor_out")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: the window opens on a virtual X display (xvfb-run)." >&2
  xvfb-run -a "$bin/tv4182e"
else
  "$bin/tv4182e"
fi
