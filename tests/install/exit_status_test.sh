#!/usr/bin/env bash
# Every exit status of grade6 is in the README's table: each way the app ends is run here, it
# must end with its status, and that status must have its row in the table.
set -uo pipefail
app="$1"
readme="$2"
work="$3"
install="$4"  # the build's install folder, which the app falls back on
rm -rf "$work"
mkdir -p "$work"
printf 'content_host 127.0.0.1:9\n' > "$work/servers.conf"

failed=0
ends() {  # WHAT STATUS COMMAND...
  local what="$1" expected="$2"; shift 2
  timeout 120 "$@" </dev/null >"$work/out" 2>&1; local status=$?
  [ "$status" -eq "$expected" ] || { echo "FAIL: $what exits $status, not $expected"; failed=1; }
  grep -q "^| $status |" "$readme" ||
    { echo "FAIL: $what exits $status, which the README's table of exit statuses leaves out"; failed=1; }
}
# The headless driver on the script given after it.
headless=(sh -c 'printf "$2" | "$0" --headless --script - --storage "$1" --permission granted'
  "$app" "$work/storage")

ends "--version" 0 "$app" --version
ends "a script that runs to its end" 0 "${headless[@]}" 'settle\n'
ends "a command the driver cannot carry out" 1 "${headless[@]}" 'settle\ngoto nowhere\n'
ends "a script line it cannot parse" 2 "${headless[@]}" 'advance soon\n'
ends "no display" 69 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$app" --storage "$work/storage"
ends "a servers file it cannot use" 78 env GRADE6_SERVERS_FILE="$work/servers.conf" "$app" --headless
# No shipped files beside the program nor in the build's install folder, which a mount namespace
# of the test's own hides behind an empty one, where the system lets one be made.
if unshare -rm true 2>/dev/null; then
  ends "no shipped files" 72 unshare -rm sh -c 'mount -t tmpfs none "$1" && exec "$0" --headless' \
    "$app" "$install"
  grep -q "^grade6: no db/vemo.idf in .*; name the folder of the shipped files with --install DIR$" \
    "$work/out" || { echo "FAIL: no shipped files prints: $(cat "$work/out")"; failed=1; }
else
  echo "no mount namespace here: the exit without shipped files is not tried"
fi
ends "an option's value it does not take" 105 "$app" --permission maybe
ends "--script without --headless" 107 "$app" --script -
ends "an option it does not know" 109 "$app" --bogus
ends "an argument it does not take" 109 "$app" stray
# --version and --help answer a command line that is right as a whole, wherever they stand in it.
ends "--version with an option it does not know" 109 "$app" --version --bogus
ends "an option it does not know before --version" 109 "$app" --bogus --version
ends "--help with an argument it does not take" 109 "$app" --help stray
ends "--version with an option's value it does not take" 105 "$app" --version --permission maybe
ends "a permission given by its number" 105 "$app" --permission 0
ends "an option without its value" 114 "$app" --storage
exit "$failed"
