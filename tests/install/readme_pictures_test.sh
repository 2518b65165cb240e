#!/usr/bin/env bash
# Every picture the README shows is in docs/ and is one that scripts/pictures makes, itself or
# through scripts/face-shots, which it runs: making the pictures anew replaces every one.
set -uo pipefail
root="$1"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
grep -q '^scripts/face-shots ' "$root/scripts/pictures" || fail "scripts/pictures does not run scripts/face-shots"
for picture in $(grep -o 'docs/[A-Za-z0-9_-]*\.png' "$root/README.md" | sort -u); do
  name="${picture#docs/}"
  [ -f "$root/$picture" ] || fail "the README shows $picture, which is not there"
  grep -qE "[/\"]$name([\" ]|$)" "$root/scripts/pictures" "$root/scripts/face-shots" ||
    fail "the README shows $picture, which no picture script makes"
done
exit "$failed"
