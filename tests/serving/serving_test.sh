#!/usr/bin/env bash
# Runs the examples of docs/SERVING.md as they stand there: packs a lesson with its commands,
# starts nginx with its site (on a free port of 127.0.0.1, with a certificate made here) and its
# report receiver, then lets the app, pointed at them by a servers file whose ca_file trusts the
# test CA, fetch the packs, download the lesson and post a report card through them. Also asks
# nginx for a range with the archive's entity tag, as a resumed download does.
#
#   serving_test.sh GRADE6 SERVING.md SAMPLE_CONTENT WORK
#
# Exits 77 (skipped) when nginx is not installed.
set -euo pipefail
app="$1" doc="$2" sample="$3" work="$4"

nginx="$(command -v nginx || true)"
[ -n "$nginx" ] || [ ! -x /usr/sbin/nginx ] || nginx=/usr/sbin/nginx
if [ -z "$nginx" ]; then
  echo "serving: nginx is not installed (scripts/setup installs nginx-light); skipped"
  exit 77
fi
fail() {
  echo "serving: FAILED: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/nginx" "$work/storage"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/serving_doc.sh"

# A CA and a certificate for 127.0.0.1 signed by it.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
  -subj "/CN=grade6 serving test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$work/ca-key.pem" -out "$work/ca.pem" 2> /dev/null
printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
  "extendedKeyUsage=serverAuth" "subjectAltName=IP:127.0.0.1" > "$work/server.ext"
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=127.0.0.1" \
  -keyout "$work/server-key.pem" -out "$work/server.csr" 2> /dev/null
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca-key.pem" \
  -set_serial 1 -days 2 -extfile "$work/server.ext" -out "$work/server.pem" 2> /dev/null

# The server's folder: the sample packs, and olum's lesson 3 as an unpacked folder that the
# document's commands pack.
srv="$work/srv"
mkdir -p "$srv/quillora/grd06/olum"
cp "$sample/quillora/grd06/tashvigh.zip" "$sample/quillora/grd06/tizer.zip" "$srv/quillora/grd06/"
cp -r "$sample/panel" "$srv/"
unzip -q "$sample/quillora/grd06/olum/f3.zip" -d "$srv/quillora/grd06/olum"
[ -d "$srv/quillora/grd06/olum/f3" ] || fail "the sample lesson has no folder f3"
pack="$(swap "$(block pack)" /srv/grade6 "$srv")"
listing="$(bash -euo pipefail -c "$pack")" || fail "the packing commands"
echo "$listing"
[[ "$listing" == *" f3/o_f3_a1.movie"* ]] || fail "the listing shows no f3/o_f3_a1.movie"

# nginx with the document's site, its site-specific values swapped for the test's, inside the
# main configuration Debian's nginx.conf gives a site (mime.types), with its files kept here.
port="$(free_port)"
site="$(block nginx)"
site="$(swap "$site" "listen 443 ssl;" "listen 127.0.0.1:$port ssl;")"
site="$(swap "$site" /etc/ssl/grade6/lessons.school.example-key.pem "$work/server-key.pem")"
site="$(swap "$site" /etc/ssl/grade6/lessons.school.example.pem "$work/server.pem")"
site="$(swap "$site" /srv/grade6 "$srv")"
user_line=""
if [ "$(id -u)" -eq 0 ]; then user_line="user root;"; fi
cat > "$work/nginx/nginx.conf" << END
$user_line
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
$site
}
END
"$nginx" -t -q -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" ||
  fail "nginx -t refuses the site: $(cat "$work/nginx/error.log")"
"$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
pids+=($!)
wait_for "$port" || fail "nginx did not start: $(cat "$work/nginx/error.log")"

# The document's receiver.
report_port="$(free_port)"
block receiver > "$work/receiver.py"
python3 "$work/receiver.py" 127.0.0.1 "$report_port" "$work/reports.tsv" 2> "$work/receiver.log" &
pids+=($!)
wait_for "$report_port" || fail "the receiver did not start: $(cat "$work/receiver.log")"

# Ranges and entity tags, as a resumed download asks for them.
url="https://127.0.0.1:$port/quillora/grd06/olum/f3.zip"
curl_() { curl --silent --show-error --cacert "$work/ca.pem" "$@"; }
etag="$(curl_ -I "$url" | tr -d '\r' | sed -n 's/^[Ee][Tt][Aa][Gg]: //p')"
[ -n "$etag" ] || fail "no ETag for $url"
size="$(stat -c %s "$srv/quillora/grd06/olum/f3.zip")"
got="$(curl_ -o "$work/part" -w '%{http_code} %{size_download}' -r 100-199 -H "If-Range: $etag" "$url")"
[ "$got" = "206 100" ] || fail "a range with the entity tag: $got, not 206 and 100 bytes"
cmp -s "$work/part" <(tail -c +101 "$srv/quillora/grd06/olum/f3.zip" | head -c 100) ||
  fail "the range holds other bytes"
got="$(curl_ -o /dev/null -w '%{http_code} %{size_download}' -r 100-199 -H 'If-Range: "other"' "$url")"
[ "$got" = "200 $size" ] || fail "a range with another entity tag: $got, not the whole file"
echo "serving: ranges and ETag $etag answered as a resumed download needs"

# The app against them: packs, then olum's lesson 3, then the report card.
cat > "$work/servers.conf" << END
content_host = 127.0.0.1:$port
portal_host = 127.0.0.1:$port
report_host = 127.0.0.1:$report_port
ca_file = $work/ca.pem
END
out="$(GRADE6_SERVERS_FILE="$work/servers.conf" "$app" --headless --storage "$work/storage" \
  2> "$work/app.log" << 'END'
settle
print screen
print packsReady
goto PLANET5
call o_f3_download
wait
settle
print dl_613
goto karnameh
tap sendscore_bt
wait
print sendcomp
END
)" || fail "the app: $(tail -5 "$work/app.log")"
echo "$out"
[[ "$out" == $'screen maina\npacksReady true\ndl_613 hidden '*$'\nsendcomp visible '* ]] ||
  fail "the app's run (see $work/app.log)"
lesson="$work/storage/orvin/grd06/olum"
cmp -s "$lesson/f3/o_f3_a1.movie" "$srv/quillora/grd06/olum/f3/o_f3_a1.movie" ||
  fail "the downloaded lesson holds other modules"
[ ! -e "$lesson/f3.zip" ] || fail "the archive stayed after its unpack"
grep -q "GET /quillora/grd06/olum/f3.zip HTTP/1.1\" 200 $size " "$work/nginx/access.log" ||
  fail "nginx did not serve the lesson"
report="$(cat "$work/reports.tsv")"
[[ "$report" =~ ^null$'\t'grd06$'\t'[0-4](,[0-4]){91}$ ]] || fail "the receiver stored: $report"
echo "serving: the lesson came through nginx and the report card reached the receiver"
