#!/usr/bin/env bash
# Prints what a screen reader finds in the main window: each control's role,
# name, description and text, read over the desktop's accessibility bus
# (AT-SPI) from the window running on a virtual X display. Debian's own Python
# runs the reader, as that is where python3-gi installs.
#   scripts/accessibility-dump.sh [BUILD_DIR [OUTPUT]]
# docs/accessibility.txt keeps its output for the whole window, and
# docs/accessibility-en.txt for the window in English (LANGUAGE=en). No test
# runs it, so it installs what it needs beyond the build itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build}
output=${2:-/dev/stdout}

"$root/scripts/install-deps.sh" xvfb xauth dbus dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0 >&2

cmake --build "$build_dir" --target tv4182e >&2

# The session bus starts the accessibility bus on first use and ends with it.
# The bus's own programs talk on standard output, so the dump goes to a file.
dump=$(mktemp)
trap 'rm -f "$dump"' EXIT
xvfb-run -a -s "-screen 0 1024x800x24 -dpi 96" \
  dbus-run-session -- /usr/bin/python3 "$root/scripts/accessibility_dump.py" \
  "$build_dir/bin/tv4182e" "$dump" > /dev/null
cat "$dump" > "$output"
