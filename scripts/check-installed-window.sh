#!/usr/bin/env bash
# Run by scripts/check-package.sh on a virtual X display (xvfb-run). Starts
# the package's window (unpacked, run as an installed copy would run) as a
# user with no settings beside the program, its comm.set and ports folder in
# the user's configuration folder, a virtual sensor published there, and
# checks that:
#   - the window opens the port that comm.set names, from the ports folder
#     beside it (the window's process holds the sensor's terminal open);
#   - pressing "保存设置" rewrites that comm.set, and nothing is written
#     beside the program;
#   - a COM number whose link names a gateway (the sensor's gateway front
#     end) makes the window load its gateway lines from the package's
#     library folder and connect.
#   scripts/check-installed-window.sh BIN_DIR HOME_DIR
set -euo pipefail
bin=$1
export HOME=$2
unset XDG_CONFIG_HOME TV4182E_PORT_DIR
settings="$HOME/.config/tv4182e/comm.set"
ports="$HOME/.config/tv4182e/ports"

fail() {
  echo "check-installed-window: $*" >&2
  exit 1
}

# Polls a condition for up to 10 s.
wait_for() {
  for _ in $(seq 200); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  return 1
}

sensor=
window=
gateway=
stop() {
  for pid in $window $sensor $gateway; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop EXIT

[ "$("$bin/tv4182e" --settings-path)" = "$settings" ] || fail "--settings-path does not name $settings"

mkdir -p "$ports"
# Without CR LF, so that a save shows in the bytes.
printf '4,9600' > "$settings"
sensor_out="$HOME/sensor.out"
"$bin/tv4182e-sim" --dir "$ports" --port 4 > "$sensor_out" &
sensor=$!
wait_for grep -q '^ready' "$sensor_out" || fail "the virtual sensor did not start"
terminal=$(readlink -f "$ports/COM4")

QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 "$bin/tv4182e" > "$HOME/window.out" 2>&1 &
window=$!

holds_terminal() {
  for fd in /proc/"$window"/fd/*; do
    [ "$(readlink "$fd")" = "$terminal" ] && return 0
  done
  return 1
}
wait_for holds_terminal || fail "the window did not open $terminal (COM4 in $ports); its output: $(cat "$HOME/window.out")"
echo "  the window opened COM4 from $ports, as $settings names"

# "保存设置" (cmdCom) lies in Frame5 at (0, 920) twips, itself at (3960, 240)
# there, 975 x 495: its middle is at (4447, 1407) twips, (296, 94) pixels at
# 96 dpi, inside the window.
id=$(xdotool search --sync --onlyvisible --class tv4182e | head -n 1)
[ -n "$id" ] || fail "no window of class tv4182e on the display"
xdotool mousemove --window "$id" 296 94 click 1

saved() { [ "$(od -An -tx1 "$settings" | tr -d ' \n')" = "342c393630300d0a" ]; }
wait_for saved || fail "pressing 保存设置 did not rewrite $settings as \"4,9600\" CR LF; it holds $(od -c "$settings")"
[ ! -e "$bin/comm.set" ] || fail "a comm.set appeared beside the program in $bin"
echo "  保存设置 wrote $settings, and nothing beside the program"

# Through a gateway: COM6 names the sensor's Modbus TCP front end.
kill "$window" && wait "$window" 2>/dev/null || true
gateway_out="$HOME/gateway.out"
"$bin/tv4182e-sim" --listen tcp://127.0.0.1:0 > "$gateway_out" &
gateway=$!
wait_for grep -q '^ready' "$gateway_out" || fail "the virtual sensor's gateway front end did not start"
address=$(sed -n 's/^ready //p' "$gateway_out")
ln -sfn "$address" "$ports/COM6"
printf '6,9600' > "$settings"
QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 "$bin/tv4182e" > "$HOME/window.out" 2>&1 &
window=$!
plugin=$(readlink -f "$bin/../lib/tv4182e/plugins/gateway-lines.so")
port=${address##*:}
loads_plugin() { grep -qF "$plugin" /proc/"$window"/maps; }
# An established connection to the gateway's port (state 01 in /proc/net/tcp).
connected() { awk -v port=":$(printf '%04X' "$port")" '$3 ~ port "$" && $4 == "01"' /proc/net/tcp | grep -q .; }
wait_for loads_plugin || fail "the window did not load $plugin for COM6 ($address); its output: $(cat "$HOME/window.out")"
wait_for connected || fail "the window did not connect to $address; its output: $(cat "$HOME/window.out")"
echo "  the window loaded its gateway lines from the package and connected to COM6 ($address)"
