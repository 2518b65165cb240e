#!/usr/bin/env bash
# A slow link between two network namespaces of their own, for the whole-process benchmark: the
# client side NAME-app (10.219.19.1) and the server side NAME-srv (10.219.19.2), joined through
# a third, NAME-mid, where a vde hub and a wirefilter carry every frame between two bridges:
#
#   NAME-app: veth -- NAME-mid: bridge A + tap A -- vde_switch (hub) -- wirefilter -- tap B +
#   bridge B -- NAME-srv: veth
#
# The wirefilter limits the bandwidth and adds the delay in both directions, so a round trip
# takes twice DELAY. The kernel has no netem; this is the emulator that it leaves. Nothing of
# the machine's own network is touched: every device lives in the three namespaces.
#
#   bench/scripts/slow_link.sh up RATE DELAY [NAME]   RATE: 25MB/s, 4MB/s (MB = 10^6 bytes of
#                                                      TCP payload a second), or 0 for no limit;
#                                                      DELAY: 50ms, or 0
#   bench/scripts/slow_link.sh down [NAME]            (NAME defaults to g6link)
#
# Then run the client's side with `ip netns exec NAME-app ...` and the server's with
# `ip netns exec NAME-srv ...`. Needs root, iproute2, vde-switch and vde-wirefilter.
set -euo pipefail

readonly kClientAddress=10.219.19.1
readonly kServerAddress=10.219.19.2

usage() {
  echo "usage: slow_link.sh up RATE DELAY [NAME] | down [NAME]" >&2
  exit 2
}

# "25MB/s" -> 25000000; "0" -> 0.
bytesPerSecond() {
  case "$1" in
    0 | none) echo 0 ;;
    *MB/s) echo $((${1%MB/s} * 1000000)) ;;
    *kB/s) echo $((${1%kB/s} * 1000)) ;;
    *B/s) echo "${1%B/s}" ;;
    *) echo "slow_link: a rate is like 25MB/s, 500kB/s or 0, not $1" >&2; exit 2 ;;
  esac
}

# "50ms" -> 50; "0" -> 0.
milliseconds() {
  case "$1" in
    *ms) echo "${1%ms}" ;;
    *[!0-9]* | "") echo "slow_link: a delay is like 50ms or 0, not $1" >&2; exit 2 ;;
    *) echo "$1" ;;
  esac
}

stateDir() { echo "${TMPDIR:-/tmp}/grade6-slow-link-$1"; }

down() {
  local name="$1" dir
  dir="$(stateDir "$name")"
  # Each filter runs in a session of its own (setsid), whose id is the one written down.
  for pidfile in "$dir/filter.pgid" "$dir/switch.pid"; do
    [ -s "$pidfile" ] || continue
    local pid
    pid="$(cat "$pidfile")"
    if [ "$pidfile" = "$dir/filter.pgid" ]; then
      kill -TERM -- "-$pid" 2>/dev/null || true
    else
      kill -TERM "$pid" 2>/dev/null || true
    fi
  done
  for ns in "$name-app" "$name-srv" "$name-mid"; do
    ip netns del "$ns" 2>/dev/null || true
  done
  rm -rf "$dir"
}

up() {
  local rate delay name="$3" dir mid
  rate="$(bytesPerSecond "$1")"
  delay="$(milliseconds "$2")"
  for tool in ip vde_switch wirefilter setsid; do
    command -v "$tool" >/dev/null || {
      echo "slow_link: $tool is missing; scripts/setup installs it" >&2
      exit 1
    }
  done
  if ip netns list | grep -q "^$name-"; then
    echo "slow_link: $name is up already; take it down first" >&2
    exit 1
  fi
  dir="$(stateDir "$name")"
  rm -rf "$dir"
  mkdir -p "$dir"
  mid="$name-mid"
  trap 'down "$name"' ERR

  ip netns add "$name-app"
  ip netns add "$name-srv"
  ip netns add "$mid"
  for ns in "$name-app" "$name-srv" "$mid"; do ip -n "$ns" link set lo up; done

  # Made inside the namespaces, so that no device passes through the machine's own.
  ip -n "$name-app" link add g6app type veth peer name g6app-br netns "$mid"
  ip -n "$name-srv" link add g6srv type veth peer name g6srv-br netns "$mid"
  ip -n "$name-app" addr add "$kClientAddress/24" dev g6app
  ip -n "$name-srv" addr add "$kServerAddress/24" dev g6srv
  ip -n "$name-app" link set g6app up
  ip -n "$name-srv" link set g6srv up

  for side in a b; do
    ip -n "$mid" link add "br$side" type bridge
    ip -n "$mid" tuntap add dev "tap$side" mode tap
    ip -n "$mid" link set "tap$side" master "br$side"
    ip -n "$mid" link set "tap$side" up
    ip -n "$mid" link set "br$side" up
  done
  ip -n "$mid" link set g6app-br master bra
  ip -n "$mid" link set g6srv-br master brb
  ip -n "$mid" link set g6app-br up
  ip -n "$mid" link set g6srv-br up

  local filter=(wirefilter -v "$dir/switch:tap://tapb")
  if [ "$delay" -gt 0 ]; then filter+=(-d "$delay"); fi
  # The filter counts whole Ethernet frames; a full TCP segment (with timestamps) carries 1,448
  # bytes in a frame of 1,514, so the frames get that much more, and a transfer sees RATE.
  if [ "$rate" -gt 0 ]; then filter+=(-b "$((rate * 1514 / 1448))"); fi
  ip netns exec "$mid" vde_switch --daemon --hub --tap tapa --sock "$dir/switch" \
    --pidfile "$dir/switch.pid" </dev/null >"$dir/switch.log" 2>&1
  for _ in $(seq 100); do
    [ -S "$dir/switch/ctl" ] && break
    sleep 0.05
  done
  # The filter reads management commands from its standard input and stops at its end, so a
  # sleep holds it open; the shell writes down its session's id for `down`.
  ip netns exec "$mid" setsid -f sh -c \
    "echo \$\$ > '$dir/filter.pgid'; sleep infinity | exec ${filter[*]}" \
    </dev/null >"$dir/filter.log" 2>&1

  # The link is up once a ping crosses it.
  for _ in $(seq 100); do
    if ip netns exec "$name-app" ping -c 1 -W 1 "$kServerAddress" >/dev/null 2>&1; then
      trap - ERR
      echo "slow_link: $name is up: $name-app $kClientAddress <-> $name-srv $kServerAddress," \
        "rate ${1}, delay ${delay} ms each way" >&2
      return 0
    fi
    sleep 0.1
  done
  echo "slow_link: no ping crossed the link; see $dir/*.log" >&2
  cat "$dir"/*.log >&2 || true
  down "$name"
  exit 1
}

[ $# -ge 1 ] || usage
case "$1" in
  up)
    [ $# -ge 3 ] && [ $# -le 4 ] || usage
    up "$2" "$3" "${4:-g6link}"
    ;;
  down)
    [ $# -le 2 ] || usage
    down "${2:-g6link}"
    ;;
  *) usage ;;
esac
