#!/usr/bin/env bash
# The servers file as an installation meets it, through the real app: each case is a file (or
# the CA file it names) that must end the start with its exit status and exactly its one line on
# standard error, or let the app start. Nothing the file names is waited for: a FIFO is refused
# at once, within the bound that `timeout` sets against a hang.
set -uo pipefail
app="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/storage" "$work/folder"
conf="$work/servers.conf"

# The CA files: a certificate, a key with no certificate, an empty file, a FIFO, a folder.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=school-ca \
  -keyout "$work/key.pem" -out "$work/ca.pem" 2>/dev/null || { echo "FAIL: openssl made no CA"; exit 1; }
: > "$work/empty.pem"
mkfifo "$work/fifo.pem" "$work/fifo.conf"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# start FILE: the app started on servers file FILE; its status and standard error are left in
# $status and $work/err.
start() {
  printf 'print screen\n' | GRADE6_SERVERS_FILE="$1" timeout 20 "$app" --headless \
    --storage "$work/storage" --permission granted >/dev/null 2>"$work/err"
  status=$?
}
# refused WHAT TEXT LINE: the servers file TEXT stops the start with status 78 and LINE alone.
refused() {
  printf '%s' "$2" > "$conf"
  start "$conf"
  [ "$status" -eq 78 ] || fail "$1: exits $status, not 78"
  local err
  err=$(cat "$work/err")
  [ "$err" = "$3" ] || fail "$1: prints $(printf '%q' "${err:0:400}"), not $(printf '%q' "$3")"
}
# starts WHAT TEXT: the servers file TEXT lets the app start and run its script to the end.
starts() {
  printf '%s' "$2" > "$conf"
  start "$conf"
  [ "$status" -eq 0 ] || fail "$1: exits $status, not 0"
  grep '^grade6: ' "$work/err" && fail "$1: the app complains"
}

at="grade6: $conf: line"
refused "bracketed IPv4 address" $'content_host = [1.2.3.4]\n' \
  "$at 1: content_host \"[1.2.3.4]\" is no host[:port] (brackets hold an IPv6 address)"
refused "a dot in brackets" $'# the school\nportal_host = [.]:8443\n' \
  "$at 2: portal_host \"[.]:8443\" is no host[:port] (brackets hold an IPv6 address)"
refused "colons in brackets" $'report_host = [:::::]\n' \
  "$at 1: report_host \"[:::::]\" is no host[:port] (brackets hold an IPv6 address)"
refused "an IPv4 address of three parts" $'report_host = 10.1.2\n' \
  "$at 1: report_host \"10.1.2\" is no host[:port]"
refused "a terminal's escape sequence" $'content_host = a\e[2J\e]0;pwned\a.example\n' \
  "$at 1: content_host \"a\\x1b[2J\\x1b]0;pwned\\x07.example\" is no host[:port]"
refused "a control character in a key" $'content\bhost = a.example\n' \
  "$at 1: unknown key \"content\\x08host\" (the keys are content_host, portal_host, report_host, ca_file)"
refused "a value of 65,000 characters" "content_host = $(printf 'a%.0s' {1..65000})"$'\n' \
  "$at 1: content_host \"$(printf 'a%.0s' {1..200})...\" (65000 bytes) is no host[:port]"
refused "a CA file that is a FIFO" "ca_file = $work/fifo.pem" \
  "$at 1: ca_file \"$work/fifo.pem\" is not a file"
refused "an empty CA file" $'content_host = [::1]:9\nca_file = '"$work/empty.pem"$'\n' \
  "$at 2: ca_file \"$work/empty.pem\" holds no certificate"
refused "a CA file with a key and no certificate" "ca_file = $work/key.pem"$'\n' \
  "$at 1: ca_file \"$work/key.pem\" holds no certificate"
refused "a CA file that is a folder" "ca_file = $work/folder"$'\n' \
  "$at 1: ca_file \"$work/folder\" is not a file"
refused "a CA file that is not there" "ca_file = $work/none.pem"$'\n' \
  "$at 1: ca_file \"$work/none.pem\" cannot be read (No such file or directory)"

start "$work/fifo.conf"
[ "$status" -eq 78 ] || fail "a servers file that is a FIFO: exits $status, not 78"
[ "$(cat "$work/err")" = "grade6: $work/fifo.conf: is not a file" ] ||
  fail "a servers file that is a FIFO: prints $(cat "$work/err")"

starts "an IPv6 address and a CA certificate" \
  $'content_host = [::1]:9\nreport_host = 127.0.0.1:9\nportal_host = lessons.school.example.\nca_file = '"$work/ca.pem"$'\n'
exit "$failed"
