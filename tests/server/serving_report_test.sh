#!/usr/bin/env bash
# Runs docs/SERVING.md's nginx site for grade6-server as it stands there, with the test's own
# ports and certificate in place of its own, in front of a grade6-server: a report card posted
# over plain HTTP is taken, a teacher's page over HTTP is sent to HTTPS, and over HTTPS the
# sign-in page's cookie is Secure and the client's address reaches the server's log.
#
#   serving_report_test.sh GRADE6_SERVER SERVING.md WORK
#
# Exits 77 (skipped) when nginx is not installed.
set -euo pipefail
server="$1" doc="$2" work="$3"

nginx="$(command -v nginx || true)"
[ -n "$nginx" ] || [ ! -x /usr/sbin/nginx ] || nginx=/usr/sbin/nginx
if [ -z "$nginx" ]; then
  echo "serving_report: nginx is not installed (scripts/setup installs nginx-light); skipped"
  exit 77
fi
fail() {
  echo "serving_report: FAILED: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work/nginx"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/serving_doc.sh"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2> /dev/null

server_port="$(free_port)" http_port="$(free_port)" https_port="$(free_port)"
"$server" --listen "127.0.0.1:$server_port" --database "$work/reports.sqlite" \
  --proxy=127.0.0.1 2> "$work/server.log" &
pids+=($!)
wait_for "$server_port" || fail "grade6-server did not start: $(cat "$work/server.log")"

site="$(block report-site)"
site="$(swap "$site" "listen 80;" "listen 127.0.0.1:$http_port;")"
site="$(swap "$site" "listen 443 ssl;" "listen 127.0.0.1:$https_port ssl;")"
site="$(swap "$site" /etc/ssl/grade6/reports.school.example-key.pem "$work/key.pem")"
site="$(swap "$site" /etc/ssl/grade6/reports.school.example.pem "$work/cert.pem")"
site="$(swap "$site" "http://127.0.0.1:8080" "http://127.0.0.1:$server_port")"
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
wait_for "$http_port" && wait_for "$https_port" || fail "nginx did not start: $(cat "$work/nginx/error.log")"

values="$(printf '3,%.0s' $(seq 91))3"
got="$(curl --silent --show-error -w ' %{http_code}' --data "id1=10000012&kar1=$values&grade1=grd06" \
  "http://127.0.0.1:$http_port/sendkarnameh.php")"
[ "$got" = "result=ok 200" ] || fail "the post over HTTP: $got"
got="$(curl --silent --show-error -o /dev/null -w '%{http_code} %{redirect_url}' "http://127.0.0.1:$http_port/signin")"
[ "$got" = "301 https://127.0.0.1/signin" ] || fail "a teacher's page over HTTP: $got"
headers="$(curl --silent --show-error --cacert "$work/cert.pem" -D - -o /dev/null "https://127.0.0.1:$https_port/signin" | tr -d '\r')"
[[ "$headers" == "HTTP/1.1 200"* ]] || fail "the sign-in page over HTTPS: $headers"
grep -q '^Set-Cookie: g6_signin=[0-9a-f]*; Path=/signin; HttpOnly; SameSite=Strict; Max-Age=3600; Secure$' <<< "$headers" ||
  fail "the sign-in cookie over HTTPS is not Secure: $headers"
# The post's address takes posts only, whatever a client claims of its scheme.
got="$(curl --silent -D - -o /dev/null -H 'X-Forwarded-Proto: https' "http://127.0.0.1:$http_port/sendkarnameh.php" | tr -d '\r' | head -1)"
[ "$got" = "HTTP/1.1 405 Method Not Allowed" ] || fail "a GET of the post's address: $got"
grep -q "^127.0.0.1 POST /sendkarnameh.php 200 " "$work/server.log" || fail "the post's line: $(cat "$work/server.log")"
echo "serving_report: the post came through nginx over HTTP, the pages only over HTTPS"
