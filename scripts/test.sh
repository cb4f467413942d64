#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest,
# headless (widget tests use Qt's offscreen platform).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"

cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600
