#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: what it
# holds and depends on, that apt-get would resolve its dependencies here,
# Debian's package checker lintian (no error, no warning), the desktop entry
# and metadata, the changelog beside them, every program's version, and that
# the programs, unpacked into a temporary folder, run as installed ones
# would: the window, started by the menu's command line on a virtual
# display, keeps its settings in the user's folder. Needs no root and writes
# nothing outside the build folder and the temporary folder.
# scripts/install-package.sh installs the package for real.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

fail() {
  echo "check-package: $*" >&2
  exit 1
}

deb=$("$root/scripts/package.sh" "$build")
[ -f "$deb" ] || fail "no package was built"
version=$(dpkg-deb -f "$deb" Version)
echo "  built $deb"

# Library dependencies read off the binaries, the font named by hand, and
# Qt's Chinese recommended.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6serialport6 libc6 fonts-noto-cjk; do
  grep -qw "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -qw qt6-translations-l10n <<<"$recommends" || fail "the package does not recommend qt6-translations-l10n: $recommends"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! apt-get install --simulate -q "$deb" >"$work/simulate.log" 2>&1 ||
    ! grep -q '^Inst tv4182e ' "$work/simulate.log"; then
  cat "$work/simulate.log" >&2
  fail "apt-get would not install $deb"
fi
echo "  its dependencies resolve (apt-get install --simulate)"

# Overrides, each with its reason, are in packaging/lintian-overrides.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  cat "$work/lintian.log" >&2
  fail "lintian found errors or warnings"
fi
echo "  lintian: no errors, no warnings"

# Unpacked as dpkg would install it, under $unpacked instead of /.
unpacked="$work/root"
dpkg-deb -x "$deb" "$unpacked"
usr="$unpacked/usr"
for file in bin/tv4182e bin/tv4182e-sim bin/tv4182e-cli lib/tv4182e/plugins/gateway-lines.so \
    share/applications/tv4182e.desktop \
    share/metainfo/example.tv4182e.tv4182e.metainfo.xml \
    share/icons/hicolor/scalable/apps/tv4182e.svg \
    share/icons/hicolor/48x48/apps/tv4182e.png \
    share/icons/hicolor/256x256/apps/tv4182e.png \
    share/doc/tv4182e/copyright share/doc/tv4182e/changelog.gz; do
  [ -f "$usr/$file" ] || fail "/usr/$file is not in the package"
done
desktop-file-validate "$usr/share/applications/tv4182e.desktop" || fail "the desktop entry is not valid"
metainfo="$usr/share/metainfo/example.tv4182e.tv4182e.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "the AppStream metadata is not valid"; }
for size in 48 256; do
  file "$usr/share/icons/hicolor/${size}x${size}/apps/tv4182e.png" | grep -q "$size x $size" ||
    fail "the ${size} px icon is not ${size} x ${size}"
done
echo "  desktop entry, metadata and icons in place and valid"

# The changelog and the metadata name the same newest release, the package's.
logged=$(zcat "$usr/share/doc/tv4182e/changelog.gz" | dpkg-parsechangelog -l- -SVersion)
released=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$logged" = "$version" ] && [ "$released" = "$version" ] ||
  fail "version $version, but the changelog's newest entry is $logged and the metadata's release $released"
echo "  changelog and metadata name release $version"

# The menu starts the program by the name in Exec=, through PATH.
exec_line=$(sed -n 's/^Exec=//p' "$usr/share/applications/tv4182e.desktop")
[ "$(PATH="$usr/bin:$PATH" command -v "$exec_line")" = "$usr/bin/tv4182e" ] ||
  fail "Exec=$exec_line does not start the package's tv4182e"

# One version, the package's, printed by every program, with no display.
home="$work/home"
mkdir -p "$home"
for program in tv4182e tv4182e-sim tv4182e-cli; do
  [ -f "$usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
  printed=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" "$usr/bin/$program" --version)
  [ "$printed" = "$program $version" ] || fail "$program --version printed \"$printed\", not \"$program $version\""
done
echo "  every program prints version $version"

xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$root/scripts/check-installed-window.sh" "$usr/bin" "$home"
echo "  package ok"
