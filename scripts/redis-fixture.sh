#!/usr/bin/env bash
# Starts (or stops) a throw-away redis-server for the database tests: loopback only, a free port, no
# persistence, its files in a temporary folder. The tests read STATE/port; without redis-server nothing
# is started and the tests skip with a message.
#   redis-fixture.sh start STATE    |    redis-fixture.sh stop STATE
set -u
action=${1:-}
state=${2:-}
if [[ -z "$action" || -z "$state" ]]; then
  echo "usage: $0 start|stop STATE-FOLDER" >&2
  exit 2
fi

stop() {
  if [[ -f "$state/pid" ]]; then
    # Nothing to save: a shutdown without saving is quicker than the signal's.
    [[ -f "$state/port" ]] && redis-cli -p "$(cat "$state/port")" shutdown nosave >/dev/null 2>&1
    kill "$(cat "$state/pid")" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.05
    done
  fi
  if [[ -f "$state/folder" ]]; then rm -rf "$(cat "$state/folder")"; fi
  rm -rf "$state"
}

case "$action" in
  stop)
    stop
    exit 0
    ;;
  start)
    stop
    mkdir -p "$state"
    if ! command -v redis-server >/dev/null 2>&1; then
      echo "redis-server is not installed; the database tests will skip" >&2
      exit 0
    fi
    folder=$(mktemp -d "${TMPDIR:-/tmp}/velmora-redis-XXXXXX")
    echo "$folder" >"$state/folder"
    for _ in $(seq 20); do
      port=$((20000 + RANDOM % 40000))
      redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no --dir "$folder" \
        --notify-keyspace-events KEA --daemonize yes --pidfile "$folder/redis.pid" \
        --logfile "$folder/redis.log" >/dev/null 2>&1 || continue
      for _ in $(seq 50); do
        if redis-cli -p "$port" ping 2>/dev/null | grep -q PONG; then
          cp "$folder/redis.pid" "$state/pid"
          echo "$port" >"$state/port"
          echo "redis-server on 127.0.0.1:$port"
          exit 0
        fi
        sleep 0.1
      done
      [[ -f "$folder/redis.pid" ]] && kill "$(cat "$folder/redis.pid")" 2>/dev/null
    done
    echo "could not start redis-server on a free port (see $folder/redis.log)" >&2
    exit 1
    ;;
  *)
    echo "usage: $0 start|stop STATE-FOLDER" >&2
    exit 2
    ;;
esac
