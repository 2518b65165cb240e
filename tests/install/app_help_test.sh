#!/usr/bin/env bash
# grade6 --help (and -h) prints the options on standard output and exits 0: every option of the
# README's table of options, each with the words a person types (DIR, FILE, the permission's
# names), and nothing of the option parser's own workings.
set -uo pipefail
app="$1"
readme="$2"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for option in --help -h; do
  help=$("$app" "$option" 2>"${TMPDIR:-/tmp}/grade6-help-err.$$"); status=$?
  err=$(cat "${TMPDIR:-/tmp}/grade6-help-err.$$"); rm -f "${TMPDIR:-/tmp}/grade6-help-err.$$"
  [ "$status" -eq 0 ] || fail "grade6 $option exits $status"
  [ -z "$err" ] || fail "grade6 $option writes to standard error: $err"
done
# Each option in the first column of the app's table of options, in the README's section on the
# window (the report server has a table of its own): from its head to the blank line that ends it.
options=$(awk '/^## The window/ {section = 1} section && /^\| option \| meaning \|/ {on = 1}
               on && /^$/ {exit} on' "$readme" |
          grep -oE '^\| `--[a-z-]+( [A-Z|a-z\\-]+)?`' | sed -E 's/^\| `//; s/`$//')
[ -n "$options" ] || fail "the README has no table of options"
while IFS= read -r row; do
  name=${row%% *}
  line=$(grep -E -- "(^|[ ,])$name( |$)" <<<"$help") || { fail "--help leaves out $name"; continue; }
  if [ "$row" != "$name" ]; then
    value=${row#* }
    value=${value//\\|/|}
    grep -qF -- "$name $value" <<<"$line" || fail "--help shows \"$line\", not \"$name $value\""
  fi
done <<<"$options"
for internal in '->' 'ENUM' 'TEXT' ' OR ' '{'; do
  grep -F -- "$internal" <<<"$help" && fail "--help shows the parser's \"$internal\""
done
exit "$failed"
