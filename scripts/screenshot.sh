#!/bin/sh
# Builds the window preview and saves a picture of the main window, drawn on
# a virtual X display of 96 dots per inch.
#   scripts/screenshot.sh BUILD_DIR OUTPUT.png
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR OUTPUT.png" >&2
    exit 2
fi
build_dir=$1
output=$2

cmake --build "$build_dir" --target ui_preview
# Every program of the build lands in bin/.
preview=$build_dir/bin/ui_preview

QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 \
    xvfb-run -a -s "-screen 0 1024x800x24 -dpi 96" "$preview" "$output"
echo "saved $output"
