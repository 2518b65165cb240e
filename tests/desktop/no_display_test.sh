#!/usr/bin/env bash
# With no display, grade6 says so and ends with status 69, every time: run many times at once,
# no run may hang, end otherwise or leave anything behind it (the sanitizers' reports included).
set -uo pipefail
app="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
for batch in $(seq 1 10); do
  for run in $(seq 1 10); do
    n="$batch-$run"
    (timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$app" --storage "$work/storage$run" \
      </dev/null >"$work/out$n" 2>&1; echo $? >"$work/status$n") &
  done
  wait
done
failed=0
for status in "$work"/status*; do
  n="${status#"$work"/status}"
  if [ "$(cat "$status")" != 69 ] || [ "$(wc -l <"$work/out$n")" != 1 ]; then
    echo "FAIL: run $n ended with status $(cat "$status"):"
    head -c 2000 "$work/out$n"
    failed=1
  fi
done
exit "$failed"
