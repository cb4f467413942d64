#!/bin/sh
# Builds the window preview and saves a picture of the main window (or, with
# --assign-port-dialog, of the port-assignment dialog; with --once, of the
# real window after one "单次" against a virtual sensor), drawn on a virtual
# X display of 96 dots per inch. The window speaks the environment's
# language, as the program does: LANGUAGE=en draws it in English.
#   scripts/screenshot.sh BUILD_DIR OUTPUT.png [--assign-port-dialog | --once]
set -eu

if [ $# -ne 2 ] && { [ $# -ne 3 ] || { [ "$3" != --assign-port-dialog ] && [ "$3" != --once ]; }; }; then
    echo "usage: $0 BUILD_DIR OUTPUT.png [--assign-port-dialog | --once]" >&2
    exit 2
fi
build_dir=$1
output=$2
mode=${3:-}

cmake --build "$build_dir" --target ui_preview tv4182e-sim
# Every program of the build lands in bin/.
preview=$build_dir/bin/ui_preview

if [ "$mode" != --once ]; then
    QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 \
        xvfb-run -a -s "-screen 0 1024x800x24 -dpi 96" "$preview" $mode "$output"
    echo "saved $output"
    exit 0
fi

. "$(dirname "$0")/virtual-sensor-on-com4.sh"
start_virtual_sensor "$build_dir"
TV4182E_PORT_DIR="$work/ports" QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 \
    xvfb-run -a -s "-screen 0 1024x800x24 -dpi 96" "$preview" --once "$work/comm.set" "$output"
echo "saved $output"
