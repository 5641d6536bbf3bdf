#!/usr/bin/env bash
# Starts (or stops) a throw-away online service stack for the service tests, all on loopback ports:
# a Redis primary and two replicas, three sentinels watching them, and two velmora-server processes that
# find the primary through the sentinels and acknowledge a score only once the replica has it.
#   server-fixture.sh start STATE VELMORA-SERVER    |    server-fixture.sh stop STATE
# STATE/ gets primary.port, replica.port, replica2.port, sentinels (H:P,H:P,H:P), service1.port, service2.port and the
# pids. Without redis-server, redis-sentinel or the service binary nothing starts and the tests skip.
set -u
action=${1:-}
state=${2:-}
binary=${3:-}
if [[ -z "$action" || -z "$state" ]]; then
  echo "usage: $0 start STATE VELMORA-SERVER | $0 stop STATE" >&2
  exit 2
fi

# shellcheck source=../tests/support/processes.sh
source "$(dirname "$0")/../tests/support/processes.sh"

stop() {
  if [[ -d "$state/pids" ]]; then stop_pids "$state"/pids/*; fi
  rm -rf "$state"
}

# A redis-server of the stack, its pid kept with the others; its port on stdout.
start_member() { # name [extra args]
  local name=$1 port
  shift
  port=$(start_redis "$state/data" "$name" "$@") || return 1
  cp "$state/data/$name.pid" "$state/pids/$name"
  echo "$port"
}

linked() { redis-cli -p "$1" info replication 2>/dev/null | grep -q 'master_link_status:up'; }

start_sentinel() { # name port primary-port
  local name=$1 port=$2 primary=$3
  cat >"$state/data/$name.conf" <<CONF
port $port
bind 127.0.0.1
daemonize yes
pidfile $state/data/$name.pid
logfile $state/data/$name.log
dir $state/data
sentinel monitor velmora 127.0.0.1 $primary 2
sentinel down-after-milliseconds velmora 1000
sentinel failover-timeout velmora 4000
sentinel parallel-syncs velmora 1
CONF
  redis-sentinel "$state/data/$name.conf" >/dev/null 2>&1 || return 1
  wait_ping "$port" || return 1
  cp "$state/data/$name.pid" "$state/pids/$name"
}

start_service() { # name sentinels
  local name=$1 sentinels=$2
  "$binary" --listen 127.0.0.1:0 --sentinels "$sentinels" --min-replicas 1 --wait-ms 2000 --threads 64 \
    --claims-per-minute 100000 --port-file "$state/$name.port" \
    >"$state/data/$name.out" 2>"$state/data/$name.log" </dev/null &
  echo $! >"$state/pids/$name"
  wait_until 100 test -s "$state/$name.port"
}

case "$action" in
  stop)
    stop
    exit 0
    ;;
  start)
    stop
    mkdir -p "$state/pids" "$state/data"
    for tool in redis-server redis-sentinel redis-cli; do
      if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed; the service tests will skip" >&2
        exit 0
      fi
    done
    if [[ -z "$binary" || ! -x "$binary" ]]; then
      echo "no velmora-server binary; the service tests will skip" >&2
      exit 0
    fi
    fail() {
      echo "could not start the service stack: $1" >&2
      tail -n 5 "$state"/data/*.log >&2 2>/dev/null
      exit 1
    }
    primary=$(start_member primary) || fail "primary"
    # Two replicas: after a failover the promoted one still has a replica to acknowledge writes.
    for name in replica replica2; do
      port=$(start_member "$name" --replicaof 127.0.0.1 "$primary") || fail "$name"
      wait_until 100 linked "$port"
      echo "$port" >"$state/$name.port"
    done
    sentinels=""
    for i in 1 2 3; do
      started=""
      for _ in $(seq 5); do
        port=$(free_port) || break
        start_sentinel "sentinel$i" "$port" "$primary" && started=1 && break
      done
      [[ -n "$started" ]] || fail "sentinel $i"
      sentinels="${sentinels:+$sentinels,}127.0.0.1:$port"
    done
    echo "$primary" >"$state/primary.port"
    echo "$sentinels" >"$state/sentinels"
    start_service service1 "$sentinels" || fail "service 1"
    start_service service2 "$sentinels" || fail "service 2"
    echo "redis primary $primary, replicas $(cat "$state/replica.port") and $(cat "$state/replica2.port"), sentinels $sentinels," \
      "services $(cat "$state/service1.port") and $(cat "$state/service2.port")"
    exit 0
    ;;
  *)
    echo "usage: $0 start STATE VELMORA-SERVER | $0 stop STATE" >&2
    exit 2
    ;;
esac
