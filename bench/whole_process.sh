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
#
# --cpus LIST measures on that CPU set alone (taskset -c LIST) instead of all, three and two
# cores, for a machine shared with other work. A slow link's runs also time the start-up.
#
# The same time to ready on a slower link, or for a small lesson (5 MB, 36 entries), on all cores
# with the anchors curl, curl then bsdtar then sync, and curl piped into bsdtar:
#
#   bench/whole_process.sh --link loopback|25MB/s|4MB/s|4MB/s+50ms --lesson big|small
#
# A link other than loopback is made by bench/scripts/slow_link.sh (as root): the app and the
# anchors in one network namespace, nginx in another, and the rate and the delay (each way)
# between them; the app is built for that run in build/whole-link for the server's address
# there, with a server certificate for it signed by the development CA, made in the run's
# temporary folder. --cut PCT instead kills the app once its progress has passed PCT % of the
# lesson, taps again, and counts from nginx's access log the bytes sent in all:
#
#   bench/whole_process.sh --link 25MB/s --cut 90 [--runs N]
#
# --writer infozip writes the lesson again with Info-ZIP's zip into a pipe, as a writer that
# streams does: every entry's sizes then follow its data (a data descriptor), and the app
# inflates it on the thread that reads the body.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

runs=5
port=28443
link=loopback
lesson=big
cut=""
writer=python
core_sets=("" "0,1,2" "0,1")
usage="usage: bench/whole_process.sh [--runs N] [--port PORT] [--link loopback|25MB/s|4MB/s|4MB/s+50ms] [--lesson big|small] [--writer python|infozip] [--cut PCT] [--cpus LIST]"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --link) link="$2"; shift 2 ;;
    --lesson) lesson="$2"; shift 2 ;;
    --cut) cut="$2"; shift 2 ;;
    --writer) writer="$2"; shift 2 ;;
    --cpus) core_sets=("$2"); shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
case "$link" in
  loopback) rate="" delay="" ;;
  *+*ms) rate="${link%+*}" delay="${link#*+}" ;;
  *MB/s) rate="$link" delay=0 ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
case "$lesson" in
  big | small) ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
case "$writer" in
  python) ;;
  infozip) command -v zip >/dev/null || { echo "whole_process: zip is missing" >&2; exit 1; } ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
case "$cut" in
  "" | [1-9] | [1-9][0-9]) ;;
  *) echo "whole_process: --cut takes a percentage from 1 to 99" >&2; exit 2 ;;
esac
# The default, as it always ran: loopback, the big lesson, every measure, on all cores and two.
plain=no
if [ "$link" = loopback ] && [ "$lesson" = big ] && [ -z "$cut" ]; then plain=yes; fi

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

# On a slow link the server is bench/scripts/slow_link.sh's server side, in namespaces of this
# run's own; on loopback, where the tools run as they are.
host=127.0.0.1
build=build/whole
netns=""
client=()
server=()
if [ -n "$rate" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "whole_process: a slow link needs root" >&2; exit 1; }
  host=10.219.19.2
  build=build/whole-link
  netns="g6whole$$"
  client=(ip netns exec "$netns-app")
  server=(ip netns exec "$netns-srv")
fi

answers() { (exec 3<>"/dev/tcp/$host/$1") 2>/dev/null; }
if [ -z "$netns" ] && answers "$port"; then
  echo "whole_process: port $port on 127.0.0.1 is taken; choose another with --port" >&2
  exit 1
fi

echo "whole_process: building $build for https://$host:$port" >&2
cmake --preset release -B "$build" -DGRADE6_BENCH=OFF \
  -DGRADE6_CONTENT_HOST="$host:$port" -DGRADE6_PORTAL_HOST="$host:$port" \
  -DGRADE6_CA_FILE="$root/.devca/ca.pem" >&2
cmake --build "$build" >&2
app="$root/$build/app/grade6"
content="$root/$build/sample-content"

work="$(mktemp -d "${TMPDIR:-/tmp}/grade6-whole.XXXXXX")"
nginx_pid=""
xvfb_pid=""
link_up=no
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
take_link_down() {
  if [ "$link_up" = yes ]; then
    bench/scripts/slow_link.sh down "$netns" || true
    link_up=no
  fi
}
trap 'stop_servers; take_link_down; rm -rf "$work"' EXIT
# A signal ends the run through the exit trap, so the namespaces never outlive it.
trap 'exit 130' INT TERM HUP

echo "whole_process: writing the lesson archive" >&2
if [ "$lesson" = small ]; then
  python3 bench/scripts/make_big_lesson.py "$work/f3.zip" --entries 36 --unpacked 7500000
else
  python3 bench/scripts/make_big_lesson.py "$work/f3.zip"
fi
if [ "$writer" = infozip ]; then
  mkdir "$work/files"
  bsdtar -xf "$work/f3.zip" -C "$work/files"
  (cd "$work/files" && zip -q -r - .) | cat >"$work/f3.zip"
  rm -rf "$work/files"
fi

certificate="$root/.devca/server.pem"
certificate_key="$root/.devca/server-key.pem"
if [ -n "$netns" ]; then
  # .devca's server certificate names 127.0.0.1 only; this one, for the run alone, names the
  # server's address on the link, signed by the same CA (an explicit serial, so that openssl
  # writes nothing into .devca/).
  certificate="$work/server.pem"
  certificate_key="$work/server-key.pem"
  printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
    "extendedKeyUsage=serverAuth" "subjectAltName=IP:$host" > "$work/server.ext"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes \
    -subj "/O=grade6 development/CN=$host" \
    -keyout "$certificate_key" -out "$work/server.csr" 2>/dev/null
  openssl x509 -req -in "$work/server.csr" -CA .devca/ca.pem -CAkey .devca/ca-key.pem \
    -set_serial "0x$(openssl rand -hex 8)" -days 2 -extfile "$work/server.ext" \
    -out "$certificate" 2>/dev/null

  bench/scripts/slow_link.sh up "$rate" "$delay" "$netns"
  link_up=yes
fi

# Every answer's status, bytes sent (with and without the head) and asked range, for --cut.
access_log="access_log off;"
if [ -n "$cut" ]; then
  access_log="log_format sent '\$request_uri \$status \$bytes_sent \$body_bytes_sent \"\$http_range\"';
  access_log $work/nginx/access.log sent;"
fi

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
  $access_log
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  default_type application/octet-stream;
  sendfile on;
  server {
    listen $host:$port ssl;
    ssl_certificate $certificate;
    ssl_certificate_key $certificate_key;
    # nginx 1.22 offers TLS 1.2 alone by default, one round trip more per handshake than a
    # content server of today asks of a phone.
    ssl_protocols TLSv1.2 TLSv1.3;
    root $content;
    location = /quillora/grd06/olum/f3.zip { alias $work/f3.zip; }
  }
}
END

# Starts nginx under the given CPU set ("" for all) and waits until it answers.
start_nginx() {
  local pin=()
  if [ -n "$1" ]; then pin=(taskset -c "$1"); fi
  "${server[@]}" "${pin[@]}" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" \
    -e "$work/nginx/error.log" &
  nginx_pid=$!
  for _ in $(seq 100); do
    if "${client[@]}" bash -c "(exec 3<>/dev/tcp/$host/$port) 2>/dev/null"; then return 0; fi
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "whole_process: nginx did not start:" >&2
  cat "$work/nginx/error.log" >&2
  exit 1
}

url="https://$host:$port/quillora/grd06/olum/f3.zip"
if [ "$plain" = no ]; then
  # One column, on all cores: the link, not the cores, is what these runs vary.
  start_nginx ""
  if [ -n "$cut" ]; then
    echo "whole_process: cutting at $cut % on $link" >&2
    "${client[@]}" bench/scripts/measure_whole.py --app "$app" --ca "$root/.devca/ca.pem" \
      --url "$url" --archive "$work/f3.zip" --work "$work/run" --runs "$runs" \
      --cut "$cut" --access-log "$work/nginx/access.log" --link "$link" --lesson "$lesson"
  else
    echo "whole_process: measuring on $link, the $lesson lesson" >&2
    "${client[@]}" bench/scripts/measure_whole.py --app "$app" --ca "$root/.devca/ca.pem" \
      --url "$url" --archive "$work/f3.zip" --work "$work/run" --runs "$runs" --ready-only \
      --link "$link" --lesson "$lesson" --json "$work/result.json"
    bench/scripts/measure_whole.py --table "$work/result.json"
  fi
  exit 0
fi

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
for cpus in "${core_sets[@]}"; do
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
