#!/usr/bin/env bash
# Whole-process benchmarks of the app, each against its anchor measured in the same run, on all
# cores and again on three and on two (taskset -c 0,1,2 and 0,1):
#   time to ready  the tap on olum lesson 3's download control to the lesson being ready, for a
#                  134 MiB archive of 2,000 files (200 MiB unpacked) served by nginx over HTTPS
#                  on loopback; anchors: curl alone, curl then bsdtar -xf, curl then unzip -o -q
#   peak memory    the app's peak resident memory over that download and unpack, less its
#                  resident memory at rest before the tap; anchor: the archive's size
#   start-up       process start to the main menu headless (settle, then the screen is maina),
#                  and to the window's first frame under Xvfb; anchor: grade6 --help
# Prints one table to paste into docs/PERFORMANCE.md; the progress goes to standard error.
#
# The content server's address is a setting of the build, so the app is built for this run in
# build/whole with the release preset, the content and portal host 127.0.0.1:PORT and the
# development CA of .devca/ (scripts/setup makes it).
#
#   bench/whole_process.sh [--runs N] [--port PORT]      (defaults: 5 runs, port 28443)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

runs=5
port=28443
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    *) echo "usage: bench/whole_process.sh [--runs N] [--port PORT]" >&2; exit 2 ;;
  esac
done

# nginx lies in /usr/sbin, outside a user's usual path. The measuring script runs on Debian's
# own python3, which has python3-xlib.
PATH="$PATH:/usr/sbin"
for tool in nginx curl bsdtar unzip taskset Xvfb python3 /usr/bin/python3; do
  command -v "$tool" >/dev/null || {
    echo "whole_process: $tool is missing; scripts/setup installs it" >&2
    exit 1
  }
done
[ -s .devca/ca.pem ] && [ -s .devca/server.pem ] || {
  echo "whole_process: no development CA in .devca/; run scripts/setup" >&2
  exit 1
}

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
if answers "$port"; then
  echo "whole_process: port $port on 127.0.0.1 is taken; choose another with --port" >&2
  exit 1
fi

echo "whole_process: building build/whole for https://127.0.0.1:$port" >&2
cmake --preset release -B build/whole -DGRADE6_BENCH=OFF \
  -DGRADE6_CONTENT_HOST="127.0.0.1:$port" -DGRADE6_PORTAL_HOST="127.0.0.1:$port" \
  -DGRADE6_CA_FILE="$root/.devca/ca.pem" >&2
cmake --build build/whole >&2
app="$root/build/whole/app/grade6"
content="$root/build/whole/sample-content"

work="$(mktemp -d "${TMPDIR:-/tmp}/grade6-whole.XXXXXX")"
nginx_pid=""
xvfb_pid=""
stop_servers() {
  if [ -n "$nginx_pid" ]; then
    kill -TERM "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
  fi
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
trap 'stop_servers; rm -rf "$work"' EXIT

echo "whole_process: writing the lesson archive" >&2
python3 bench/scripts/make_big_lesson.py "$work/f3.zip"

# The sample content, with olum's lesson 3 replaced by the large archive. nginx's workers run as
# the user who starts it, so no file needs to be readable by another.
user_line=""
if [ "$(id -u)" -eq 0 ]; then user_line="user root;"; fi
mkdir -p "$work/nginx"
cat > "$work/nginx/nginx.conf" <<END
$user_line
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  default_type application/octet-stream;
  sendfile on;
  server {
    listen 127.0.0.1:$port ssl;
    ssl_certificate $root/.devca/server.pem;
    ssl_certificate_key $root/.devca/server-key.pem;
    root $content;
    location = /quillora/grd06/olum/f3.zip { alias $work/f3.zip; }
  }
}
END

# Starts nginx under the given CPU set ("" for all) and waits until it answers.
start_nginx() {
  local pin=()
  if [ -n "$1" ]; then pin=(taskset -c "$1"); fi
  "${pin[@]}" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
  nginx_pid=$!
  for _ in $(seq 100); do
    if answers "$port"; then return 0; fi
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "whole_process: nginx did not start:" >&2
  cat "$work/nginx/error.log" >&2
  exit 1
}

# Xvfb picks a free display number of its own and writes it to the descriptor given.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "whole_process: Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

results=()
for cpus in "" "0,1,2" "0,1"; do
  label="${cpus:-all}"
  echo "whole_process: measuring on ${label} cores" >&2
  start_nginx "$cpus"
  bench/scripts/measure_whole.py --app "$app" --ca "$root/.devca/ca.pem" \
    --url "https://127.0.0.1:$port/quillora/grd06/olum/f3.zip" --archive "$work/f3.zip" \
    --work "$work/run" --runs "$runs" --display "$display" --cpus "$cpus" \
    --json "$work/result-$label.json"
  results+=("$work/result-$label.json")
  kill -TERM "$nginx_pid" 2>/dev/null || true
  wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=""
done

bench/scripts/measure_whole.py --table "${results[@]}"
