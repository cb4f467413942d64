#!/bin/sh
# Polls a virtual sensor that sends line noise ahead of its replies with the
# real window, opens the trend and the traffic log, and after a while saves a
# picture of each, drawn on a virtual X display of 96 dots per inch. Halfway
# through, the sensor stalls for 5 s (stopped, then let go on), as a device
# that hangs does, so that the trend shows where replies were missing.
#   scripts/screenshot-watching.sh BUILD_DIR TREND.png LOG.png [SECONDS [PERIOD_MS [SENSOR OPTIONS...]]]
# By default 600 s of polling every 200 ms a sensor started with --noise 5.
set -eu

if [ $# -lt 3 ]; then
    echo "usage: $0 BUILD_DIR TREND.png LOG.png [SECONDS [PERIOD_MS [SENSOR OPTIONS...]]]" >&2
    exit 2
fi
build_dir=$1
trend=$2
log=$3
seconds=${4:-600}
period=${5:-200}
shift $(( $# < 5 ? $# : 5 ))
[ $# -gt 0 ] || set -- --noise 5

cmake --build "$build_dir" --target ui_preview tv4182e-sim
. "$(dirname "$0")/virtual-sensor-on-com4.sh"
start_virtual_sensor "$build_dir" "$@"

(sleep $((seconds / 2)) && kill -STOP "$sensor" && sleep 5 && kill -CONT "$sensor") &
staller=$!
TV4182E_PORT_DIR="$work/ports" QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 \
    xvfb-run -a -s "-screen 0 1024x800x24 -dpi 96" \
    "$build_dir/bin/ui_preview" --watching "$seconds" "$period" "$work/comm.set" "$trend" "$log"
wait "$staller" || true
echo "saved $trend and $log"
