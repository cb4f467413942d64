#!/usr/bin/env bash
# Builds the Debian packages (tv4182e, tv4182e-tools, tv4182e-bridge) and
# checks them without installing them: what each holds and depends on (the
# tools and the bridge on no Qt Gui, no Qt Widgets and no font), that
# apt-get would resolve their dependencies here, Debian's package checker
# lintian on each (no error, no warning), the desktop entry and metadata,
# the bridge's unit (installed disabled, and valid to systemd-analyze) and
# example configuration, the changelog beside them, every program's version,
# and that the programs, unpacked into a temporary folder, run as installed
# ones would: the window, started by the menu's command line on a virtual
# display, keeps its settings in the user's folder. Needs no root and writes
# nothing outside the build folder and the temporary folder.
# scripts/install-package.sh installs the packages for real.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

fail() {
  echo "check-package: $*" >&2
  exit 1
}

mapfile -t debs < <("$root/scripts/package.sh" "$build")
declare -A deb_of
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || fail "no package at $deb"
  deb_of[$(dpkg-deb -f "$deb" Package)]=$deb
  echo "  built $deb"
done
for package in tv4182e tv4182e-tools tv4182e-bridge; do
  [ -n "${deb_of[$package]:-}" ] || fail "no package $package was built (built: ${!deb_of[*]})"
done
[ ${#debs[@]} -eq 3 ] || fail "${#debs[@]} packages built, not 3"
version=$(dpkg-deb -f "${deb_of[tv4182e]}" Version)

# Library dependencies read off the binaries, and what is named by hand.
# A headless box takes the tools and the bridge without Qt's graphical
# libraries or fonts.
depends_of() {  # PACKAGE NEEDED... -- FORBIDDEN_PATTERN
  local package=$1 depends
  shift
  depends=$(dpkg-deb -f "${deb_of[$package]}" Depends)
  while [ "$1" != -- ]; do
    grep -qF "$1" <<<"$depends" || fail "$package does not depend on $1: $depends"
    shift
  done
  if [ -n "${2:-}" ] && grep -qE "$2" <<<"$depends"; then
    fail "$package depends on $(grep -oE "$2" <<<"$depends" | head -n 1), which a headless box does without: $depends"
  fi
}
depends_of tv4182e libqt6widgets6 libqt6serialport6 libc6 fonts-noto-cjk \
  "tv4182e-tools (= $version)" "tv4182e-bridge (= $version)" --
headless='libqt6gui6|libqt6widgets6|libqt6opengl|fonts-'
depends_of tv4182e-tools libqt6core6 libqt6network6 libqt6serialport6 libc6 -- "$headless"
depends_of tv4182e-bridge libqt6core6 libqt6network6 libqt6serialport6 libmosquitto1 libtomlplusplus3 libssl3 libc6 -- "$headless"
recommends=$(dpkg-deb -f "${deb_of[tv4182e]}" Recommends)
grep -qw qt6-translations-l10n <<<"$recommends" || fail "tv4182e does not recommend qt6-translations-l10n: $recommends"
echo "  dependencies: the window on the tools and the bridge; these two on no Qt Gui, Widgets or font"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! apt-get install --simulate -q "${debs[@]}" >"$work/simulate.log" 2>&1; then
  cat "$work/simulate.log" >&2
  fail "apt-get would not install the packages"
fi
for package in tv4182e tv4182e-tools tv4182e-bridge; do
  grep -q "^Inst $package " "$work/simulate.log" || { cat "$work/simulate.log" >&2; fail "apt-get would not install $package"; }
done
echo "  their dependencies resolve (apt-get install --simulate)"

for deb in "${debs[@]}"; do
  if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log" >&2
    fail "lintian found errors or warnings in $deb"
  fi
done
echo "  lintian: no errors, no warnings in any"

# Each file in the package it belongs to.
holds() {  # PACKAGE PATH...
  local package=$1 listing
  shift
  listing=$(dpkg-deb -c "${deb_of[$package]}" | awk '{ print substr($6, 2) }')
  for file in "$@"; do
    grep -qxF "$file" <<<"$listing" || fail "$file is not in $package"
  done
}
holds tv4182e /usr/bin/tv4182e /usr/lib/tv4182e/plugins/gateway-lines.so /usr/share/applications/tv4182e.desktop \
  /usr/share/metainfo/example.tv4182e.tv4182e.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/tv4182e.svg \
  /usr/share/icons/hicolor/48x48/apps/tv4182e.png /usr/share/icons/hicolor/256x256/apps/tv4182e.png \
  /usr/share/man/man1/tv4182e.1.gz
holds tv4182e-tools /usr/bin/tv4182e-cli /usr/bin/tv4182e-sim \
  /usr/share/man/man1/tv4182e-cli.1.gz /usr/share/man/man1/tv4182e-sim.1.gz
holds tv4182e-bridge /usr/bin/tv4182e-bridge /usr/share/man/man1/tv4182e-bridge.1.gz \
  /lib/systemd/system/tv4182e-bridge.service /usr/share/doc/tv4182e-bridge/bridge.toml \
  /usr/share/doc/tv4182e-bridge/bridge-alerts.yml
for package in tv4182e tv4182e-tools tv4182e-bridge; do
  holds "$package" "/usr/share/doc/$package/copyright" "/usr/share/doc/$package/changelog.gz"
  # Installed disabled: nothing of it under /etc.
  ! dpkg-deb -c "${deb_of[$package]}" | grep -q ' \./etc/' || fail "$package installs files under /etc"
done
echo "  every file in its package; no unit enabled"

# Unpacked as dpkg would install them, under $unpacked instead of /.
unpacked="$work/root"
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$unpacked"
done
usr="$unpacked/usr"
unit="$unpacked/lib/systemd/system/tv4182e-bridge.service"
if command -v systemd-analyze >/dev/null; then
  # The unit as systemd reads it, pointed at the unpacked program.
  sed "s|/usr/bin/tv4182e-bridge|$usr/bin/tv4182e-bridge|" "$unit" >"$work/tv4182e-bridge.service"
  if ! systemd-analyze verify --man=no "$work/tv4182e-bridge.service" >"$work/verify.log" 2>&1; then
    cat "$work/verify.log" >&2
    fail "systemd-analyze verify finds fault with the bridge's unit"
  fi
  echo "  the bridge's unit passes systemd-analyze verify"
fi
for setting in DynamicUser=yes SupplementaryGroups=dialout Restart=on-failure NoNewPrivileges=yes \
    ProtectSystem=strict ProtectHome=yes PrivateTmp=yes 'RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6' \
    'CapabilityBoundingSet=' 'ExecStart=/usr/bin/tv4182e-bridge --config /etc/tv4182e/bridge.toml'; do
  grep -qxF "$setting" "$unit" || fail "the bridge's unit does not set $setting"
done
example="$usr/share/doc/tv4182e-bridge/bridge.toml"
checked=$("$usr/bin/tv4182e-bridge" --check --config "$example") || fail "the example configuration does not pass --check"
[ "$(grep -c '^bus ' <<<"$checked")" -eq 2 ] || fail "--check of the example printed: $checked"
echo "  the example configuration passes tv4182e-bridge --check"
if command -v promtool >/dev/null; then
  promtool check rules "$usr/share/doc/tv4182e-bridge/bridge-alerts.yml" >/dev/null ||
    fail "the sample alerting rules do not pass promtool check rules"
  echo "  the sample alerting rules pass promtool check rules"
fi

desktop-file-validate "$usr/share/applications/tv4182e.desktop" || fail "the desktop entry is not valid"
metainfo="$usr/share/metainfo/example.tv4182e.tv4182e.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "the AppStream metadata is not valid"; }
for size in 48 256; do
  file "$usr/share/icons/hicolor/${size}x${size}/apps/tv4182e.png" | grep -q "$size x $size" ||
    fail "the ${size} px icon is not ${size} x ${size}"
done
echo "  desktop entry, metadata and icons in place and valid"

# Every changelog and the metadata name the same newest release, the packages'.
released=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$released" = "$version" ] || fail "version $version, but the metadata's newest release is $released"
for package in tv4182e tv4182e-tools tv4182e-bridge; do
  [ "$(dpkg-deb -f "${deb_of[$package]}" Version)" = "$version" ] || fail "$package is not version $version"
  logged=$(zcat "$usr/share/doc/$package/changelog.gz" | dpkg-parsechangelog -l- -SVersion)
  [ "$logged" = "$version" ] || fail "version $version, but $package's changelog's newest entry is $logged"
done
echo "  changelogs and metadata name release $version"

# The menu starts the program by the name in Exec=, through PATH.
exec_line=$(sed -n 's/^Exec=//p' "$usr/share/applications/tv4182e.desktop")
[ "$(PATH="$usr/bin:$PATH" command -v "$exec_line")" = "$usr/bin/tv4182e" ] ||
  fail "Exec=$exec_line does not start the package's tv4182e"

# One version, the packages', printed by every program, with no display.
home="$work/home"
mkdir -p "$home"
for program in tv4182e tv4182e-sim tv4182e-cli tv4182e-bridge; do
  [ -f "$usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
  printed=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" "$usr/bin/$program" --version)
  [ "$printed" = "$program $version" ] || fail "$program --version printed \"$printed\", not \"$program $version\""
done
echo "  every program prints version $version"

xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$root/scripts/check-installed-window.sh" "$usr/bin" "$home"
echo "  packages ok"
