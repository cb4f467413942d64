#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with apt-get and
# checks the installed copy: what it holds and depends on, the desktop entry
# and metadata, every program's version, and that the window, started from
# the menu's command line on a virtual display, keeps its settings in the
# user's folder. Removes the package afterwards, also when a check fails.
# Needs root (or sudo) for apt-get.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

fail() {
  echo "check-package: $*" >&2
  exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

deb=$("$root/scripts/package.sh" "$build")
[ -f "$deb" ] || fail "no package was built"
version=$(dpkg-deb -f "$deb" Version)
echo "  built $deb"

# Library dependencies read off the binaries, and the font named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6serialport6 libc6 fonts-noto-cjk; do
  grep -qw "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

work=$(mktemp -d)
cleanup() {
  "${as_root[@]}" apt-get remove -y -q tv4182e >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log" >&2; echo "check-package: apt-get remove failed" >&2; }
  rm -rf "$work"
}
trap cleanup EXIT
# --reinstall: the same version may be installed from an earlier run.
if ! "${as_root[@]}" apt-get install -y -q --reinstall "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "apt-get install $deb failed"
fi
echo "  installed with apt-get"

for file in /usr/bin/tv4182e /usr/bin/tv4182e-sim \
    /usr/share/applications/tv4182e.desktop \
    /usr/share/metainfo/example.tv4182e.tv4182e.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/tv4182e.svg \
    /usr/share/icons/hicolor/48x48/apps/tv4182e.png \
    /usr/share/icons/hicolor/256x256/apps/tv4182e.png \
    /usr/share/man/man1/tv4182e.1.gz /usr/share/man/man1/tv4182e-sim.1.gz; do
  [ -f "$file" ] || fail "$file is not installed"
done
desktop-file-validate /usr/share/applications/tv4182e.desktop || fail "the desktop entry is not valid"
appstreamcli validate --no-net /usr/share/metainfo/example.tv4182e.tv4182e.metainfo.xml >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "the AppStream metadata is not valid"; }
for size in 48 256; do
  file /usr/share/icons/hicolor/${size}x${size}/apps/tv4182e.png | grep -q "$size x $size" ||
    fail "the ${size} px icon is not ${size} x ${size}"
done
echo "  desktop entry, metadata and icons in place and valid"

# The menu starts the program by the name in Exec=, through PATH.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/tv4182e.desktop)
[ "$(command -v "$exec_line")" = /usr/bin/tv4182e ] || fail "Exec=$exec_line does not start /usr/bin/tv4182e"

# One version, the package's, printed by every program, with no display.
home="$work/home"
mkdir -p "$home"
for program in tv4182e tv4182e-sim tv4182e-cli; do
  if [ ! -x "/usr/bin/$program" ]; then
    [ "$program" = tv4182e-cli ] && { echo "  tv4182e-cli is not in the package yet: skipped"; continue; }
    fail "/usr/bin/$program is not installed"
  fi
  [ -f "/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
  printed=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" "/usr/bin/$program" --version)
  [ "$printed" = "$program $version" ] || fail "$program --version printed \"$printed\", not \"$program $version\""
done
echo "  every program prints version $version"

xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$root/scripts/check-installed-window.sh" /usr/bin "$home"
echo "  package ok; removing it"
