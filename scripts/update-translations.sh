#!/usr/bin/env bash
# Keeps the window's English (translations/tv4182e_en.ts) up to date with its
# texts. The texts are written in Chinese in src/ui and src/app, marked with
# tr(), QCoreApplication::translate() or QT_TRANSLATE_NOOP(). lupdate adds
# each new text to the file as unfinished, for a translator to finish (in Qt
# Linguist, `linguist translations/tv4182e_en.ts`, or by hand), and drops the
# texts the sources no longer have. The file names no source lines, so moving
# code leaves it as it is. The build makes the .qm from it.
#   scripts/update-translations.sh           update the file
#   scripts/update-translations.sh --check   change nothing; fail when the
#       file is not up to date, holds an unfinished translation, or a Chinese
#       text in the window's sources is not marked for translation (a test)
# LUPDATE names the lupdate to use; by default Qt's own.
set -euo pipefail
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-$(qtpaths6 --query QT_HOST_BINS)/lupdate}
ts=$root/translations/tv4182e_en.ts
sources=("$root/src/ui" "$root/src/app")
options=(-silent -no-obsolete -locations none -no-ui-lines -extensions cpp,h -I "$root/src"
         -source-language zh_CN -target-language en)

if [ "${1:-}" != --check ]; then
  "$lupdate" "${options[@]}" "${sources[@]}" -ts "$ts"
  echo "updated $ts; unfinished: $(grep -c 'type="unfinished"' "$ts" || true)"
  exit 0
fi

failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What lupdate would change: texts new to the file or gone from the sources.
cp "$ts" "$work/current.ts"
"$lupdate" "${options[@]}" "${sources[@]}" -ts "$work/current.ts" 2>"$work/warnings"
if [ -s "$work/warnings" ]; then
  echo "lupdate warns:" >&2
  cat "$work/warnings" >&2
  failed=1
fi
if ! diff -u "$ts" "$work/current.ts" >"$work/changes"; then
  echo "translations/tv4182e_en.ts is not up to date with the sources (+ to add, - to drop):" >&2
  cat "$work/changes" >&2
  failed=1
fi

# Texts without their English.
if grep -B2 'type="unfinished"' "$ts" >"$work/unfinished"; then
  echo "unfinished translations:" >&2
  cat "$work/unfinished" >&2
  failed=1
fi

# A Chinese text in a string literal that nothing marks for translation. A
# line that goes on with the literal of a marked line counts as marked; the
# name of a font face is no text.
perl -CSD -Mutf8 -ne '
  my $line = $_;
  $line =~ s{\s//.*$}{};
  $line = "" if $line =~ m{^\s*//};
  $line =~ s/"宋体"//g;
  my $marked = $line =~ /\btr\(|translate\(|QT_TRANSLATE_NOOP|QT_TR_NOOP/ || ($line =~ /^\s*"/ && $previous);
  print "$ARGV:$.: $_" if !$marked && $line =~ /"[^"]*[\x{3000}-\x{303f}\x{4e00}-\x{9fff}\x{ff00}-\x{ffef}]/;
  $previous = $marked;
  close ARGV if eof;
' $(find "${sources[@]}" -name '*.cpp' -o -name '*.h' | sort) >"$work/unmarked"
if [ -s "$work/unmarked" ]; then
  echo "Chinese texts not marked for translation:" >&2
  cat "$work/unmarked" >&2
  failed=1
fi

[ "$failed" -eq 0 ] && echo "translations/tv4182e_en.ts is up to date and complete"
exit "$failed"
