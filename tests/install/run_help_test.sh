#!/usr/bin/env bash
# scripts/run --help (and -h) prints the usage and exits 0; an option it does not know prints
# the usage on standard error and exits 2. Neither sets up, builds nor starts anything: the
# script runs from a copy whose setup, and whose cmake and servers on the PATH, only leave a mark.
set -uo pipefail
run="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$run" "$work/tree/scripts/run"
marks="$work/marks"
for stub in tree/scripts/setup bin/cmake bin/sudo bin/apt-get bin/Xvfb; do
  printf '#!/bin/sh\necho "%s $*" >> "%s"\n' "${stub##*/}" "$marks" > "$work/$stub"
  chmod +x "$work/$stub"
done
export PATH="$work/bin:$PATH"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

for option in --help -h; do
  out=$("$work/tree/scripts/run" "$option" 2>"$work/err"); status=$?
  [ "$status" -eq 0 ] || fail "scripts/run $option exits $status"
  grep -q '^usage: scripts/run' <<<"$out" || fail "scripts/run $option prints no usage: $out"
  grep -q -- '--help' <<<"$out" || fail "the usage of scripts/run names no --help"
  [ -s "$work/err" ] && fail "scripts/run $option writes to standard error: $(cat "$work/err")"
done

"$work/tree/scripts/run" --bogus >"$work/out" 2>"$work/err"; status=$?
[ "$status" -eq 2 ] || fail "scripts/run --bogus exits $status"
grep -q '^usage: scripts/run' "$work/err" || fail "scripts/run --bogus prints no usage on standard error"
[ -s "$work/out" ] && fail "scripts/run --bogus writes to standard output"

[ -e "$marks" ] && fail "scripts/run did more than print: $(cat "$marks")"
exit "$failed"
