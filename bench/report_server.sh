#!/usr/bin/env bash
# The report server under load, against what a school's web host would run in its place: wrk
# posts report cards (bench/scripts/report_post.lua) to grade6-server on SQLite and on
# PostgreSQL, and to a PHP receiver on php-fpm behind nginx doing the same checks and the same
# insert with PDO (bench/scripts/report_receiver.php) on the same two databases. Every answer
# is a 200 given after its commit (SQLite: WAL with synchronous=FULL; PostgreSQL: fsync and
# synchronous_commit on); the servers run on three cores (taskset -c 0-2), wrk on three others.
# Two loads each, from a checkpoint of both databases: a steady 1,000 posts a second (24
# connections, each waiting 20 ms before its next post), then as many as 64 connections send.
# Prints one table to paste into docs/PERFORMANCE.md; the progress goes to standard error.
#
#   bench/report_server.sh [--seconds N] [--port PORT]     (defaults: 10 s a run, ports from 28790)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

seconds=10
port=28790
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    *) echo "usage: bench/report_server.sh [--seconds N] [--port PORT]" >&2; exit 2 ;;
  esac
done
server_port=$port php_port=$((port + 1))

scripts/setup
packages=(wrk php-fpm php-sqlite3 php-pgsql nginx-light postgresql postgresql-client sqlite3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
cmake --preset release >&2
cmake --build --preset release --target grade6-server >&2
server_bin="$root/build/release/server/grade6-server"
php_fpm="$(ls /usr/sbin/php-fpm* | sort -V | tail -1)"
pg_bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
[ "$(nproc)" -ge 6 ] || echo "report_server: only $(nproc) cores: wrk shares the servers' cores" >&2
servers_cores=0-2
wrk_cores=3-5
[ "$(nproc)" -ge 6 ] || wrk_cores=0-$(($(nproc) - 1))

work="$(mktemp -d)"
chmod 755 "$work"
pids=()
pg_stop=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ ${#pg_stop[@]} -eq 0 ] || "${pg_stop[@]}" > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
wait_for() {
  for _ in $(seq 200); do answers "$1" && return 0; sleep 0.05; done
  echo "report_server: nothing answers on port $1" >&2
  return 1
}
for p in "$server_port" "$php_port"; do
  if answers "$p"; then echo "report_server: port $p is taken; choose another --port" >&2; exit 1; fi
done

# PostgreSQL: a private cluster on a socket in the work folder, as nobody when run as root.
as_pg=()
if [ "$(id -u)" -eq 0 ]; then as_pg=(runuser -u nobody --); chown nobody "$work"; fi
"${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg" -U grade6 -A trust -E UTF8 --locale=C.UTF-8 > /dev/null
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w \
  -o "-k $work -c listen_addresses= -c max_connections=200 -c fsync=on -c synchronous_commit=on" start > /dev/null
pg_stop=("${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m fast -w stop)
pg_url="postgresql:///postgres?host=$work&user=grade6"
pg_dsn="pgsql:host=$work;dbname=postgres;user=grade6"

# The schema in both databases, from grade6-server's own migrations.
migrate() {  # migrate DATABASE
  "$server_bin" --listen "127.0.0.1:$server_port" --database "$1" 2>>"$work/server.log" &
  local pid=$!
  wait_for "$server_port"
  kill -TERM "$pid"; wait "$pid" || true
}
sqlite_file="$work/sqlite/reports.sqlite"
mkdir -p "$work/sqlite"
migrate "$sqlite_file"
migrate "$pg_url"

# The PHP receiver: nginx in front of php-fpm, a pool of 12 workers on the same three cores.
mkdir -p "$work/www" "$work/nginx"
cp bench/scripts/report_receiver.php "$work/www/sendkarnameh.php"
root_flag=()
user_line=""
if [ "$(id -u)" -eq 0 ]; then root_flag=(-R); user_line="user root;"; fi
php_pool() {  # php_pool DSN
  cat > "$work/php-fpm.conf" << END
[global]
error_log = $work/php-fpm.log
daemonize = no
[receiver]
listen = $work/php-fpm.sock
pm = static
pm.max_children = 12
clear_env = yes
env[G6_DSN] = "$1"
END
}
cat > "$work/nginx/nginx.conf" << END
$user_line
daemon off;
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  fastcgi_temp_path $work/nginx/fastcgi;
  proxy_temp_path $work/nginx/proxy;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$php_port;
    client_max_body_size 16k;
    location = /sendkarnameh.php {
      include /etc/nginx/fastcgi_params;
      fastcgi_param SCRIPT_FILENAME $work/www/sendkarnameh.php;
      fastcgi_pass unix:$work/php-fpm.sock;
    }
  }
}
END

results=()
load() {  # load NAME PORT: both loads against one receiver
  local name="$1" target="http://127.0.0.1:$2/sendkarnameh.php" line
  for shape in "1000/s:24:20" "max:64:0"; do
    IFS=: read -r label connections pause <<< "$shape"
    echo "report_server: $name, $label" >&2
    # Each run starts from a checkpoint, so that none pays for the writes of the one before.
    psql -q "$pg_url" -c CHECKPOINT
    sqlite3 "$sqlite_file" 'PRAGMA wal_checkpoint(TRUNCATE)' > /dev/null
    line="$(G6_DELAY_MS="$pause" taskset -c "$wrk_cores" wrk -t 3 -c "$connections" -d "${seconds}s" \
      --latency -s bench/scripts/report_post.lua "$target" | grep '^g6 ')"
    read -r _ requests secs non2xx errors p50 p99 <<< "$line"
    requests="${requests#requests=}" secs="${secs#seconds=}" non2xx="${non2xx#non2xx=}"
    errors="${errors#errors=}" p50="${p50#p50=}" p99="${p99#p99=}"
    results+=("| $name | $label | $(awk -v r="$requests" -v s="$secs" 'BEGIN { printf "%.0f", r / s }') | $p50 | $p99 | $non2xx | $errors |")
  done
}

for db in sqlite postgresql; do
  where="$sqlite_file"; dsn="sqlite:$sqlite_file"
  if [ "$db" = postgresql ]; then where="$pg_url"; dsn="$pg_dsn"; fi
  taskset -c "$servers_cores" "$server_bin" --listen "127.0.0.1:$server_port" --database "$where" \
    --posts-per-minute 0 --threads 3 2>/dev/null &
  pid=$!
  pids+=("$pid")
  wait_for "$server_port"
  load "grade6-server, $db" "$server_port"
  kill -TERM "$pid"; wait "$pid" || true

  php_pool "$dsn"
  taskset -c "$servers_cores" "$php_fpm" "${root_flag[@]}" --nodaemonize -y "$work/php-fpm.conf" &
  fpm=$!
  pids+=("$fpm")
  taskset -c "$servers_cores" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
  web=$!
  pids+=("$web")
  for _ in $(seq 100); do [ -S "$work/php-fpm.sock" ] && break; sleep 0.05; done
  wait_for "$php_port"
  load "PHP (php-fpm + nginx, PDO), $db" "$php_port"
  kill -TERM "$web" "$fpm"; wait "$web" "$fpm" || true
  rm -f "$work/php-fpm.sock"
done

stored_sqlite="$(sqlite3 "$sqlite_file" 'SELECT COUNT(*) FROM reports' 2>/dev/null || echo ?)"
echo
echo "wrk, ${seconds} s a run; the servers on cores $servers_cores, wrk on $wrk_cores; every 200 after its commit"
echo
echo "| receiver | load | posts/s | p50 ms | p99 ms | non-2xx | socket errors |"
echo "|---|---|---:|---:|---:|---:|---:|"
printf '%s\n' "${results[@]}"
echo
echo "rows in the SQLite file afterwards: $stored_sqlite"
