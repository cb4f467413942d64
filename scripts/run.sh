#!/usr/bin/env bash
# Installs what is missing, builds the program and the virtual sensor (and
# nothing else), and opens the window connected to a virtual sensor on the
# port that the comm.set in use names. The sensor stops when the window
# closes. To use a real sensor instead, run build/bin/tv4182e alone (see
# README).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh" --program
TV4182E_TARGETS="tv4182e tv4182e-sim" "$root/scripts/build.sh" "$root/build" -DBUILD_TESTING=OFF -DTV4182E_BENCH=OFF

bin="$root/build/bin"
# A comm.set beside the program keeps this copy's settings in the build
# folder, apart from an installed copy's in the user's folder.
[ -f "$bin/comm.set" ] || printf '4,9600\r\n' > "$bin/comm.set"
settings=$("$bin/tv4182e" --settings-path)

# The first two fields, cut as the program cuts them: at a comma or a line
# break (CR LF counting as one), blanks around them dropped.
content=$(head -c 4096 "$settings" | tr -d '\0'; echo .)
content=${content%.}
port=${content%%[,$'\r\n']*}
rest=${content:${#port}}
[[ $rest == $'\r\n'* ]] && rest=${rest:2} || rest=${rest:1}
baud=${rest%%[,$'\r\n']*}
blanks=$' \t'
read -r port <<<"${port//[$blanks]/ }"
read -r baud <<<"${baud//[$blanks]/ }"
number() { [[ $1 =~ ^\+?[0-9]{1,5}$ ]] && echo $(( 10#${1#+} )); }
port=$(number "$port" || true)
baud=$(number "$baud" || true)

if [ -z "$port" ] || (( port < 1 || port > 16 )); then
  echo "$settings names no port COM1 to COM16: writing 4,9600 there."
  printf '4,9600\r\n' > "$settings"
  port=4 baud=9600
fi
# The program uses 9600 for a speed it cannot keep; so does the sensor.
if [ -z "$baud" ] || (( baud < 300 || baud > 32767 )); then
  baud=9600
fi

ports=${TV4182E_PORT_DIR:-$(dirname "$settings")/ports}
mkdir -p "$ports"

sensor_out=$(mktemp)
"$bin/tv4182e-sim" --dir "$ports" --port "$port" --baud "$baud" > "$sensor_out" &
sensor=$!
trap 'kill "$sensor" 2>/dev/null || true; wait "$sensor" 2>/dev/null || true; rm -f "$sensor_out"' EXIT

for _ in $(seq 100); do
  grep -q '^ready' "$sensor_out" && break
  kill -0 "$sensor" 2>/dev/null || { echo "The virtual sensor did not start." >&2; exit 1; }
  sleep 0.05
done
echo "Virtual sensor on COM$port: $(cat "$sensor_out")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: the window opens on a virtual X display (xvfb-run)." >&2
  xvfb-run -a "$bin/tv4182e"
else
  "$bin/tv4182e"
fi
