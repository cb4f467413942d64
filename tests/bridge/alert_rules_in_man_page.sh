#!/bin/sh
# Every expression of the sample alerting rules, as the man page shows it.
#   alert_rules_in_man_page.sh RULES MAN_PAGE
set -eu
grep -o 'expr: .*' "$1" | while IFS= read -r rule; do
  grep -qF "$rule" "$2" || { echo "not in the man page: $rule"; exit 1; }
done
