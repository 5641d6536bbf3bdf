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

# shellcheck source=../tests/support/processes.sh
source "$(dirname "$0")/../tests/support/processes.sh"

stop() {
  if [[ -f "$state/pid" ]]; then
    # Nothing to save: a shutdown without saving is quicker than the signal's.
    [[ -f "$state/port" ]] && redis-cli -p "$(cat "$state/port")" shutdown nosave >/dev/null 2>&1
    stop_pids "$state/pid"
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
    if port=$(start_redis "$folder" redis --notify-keyspace-events KEA); then
      cp "$folder/redis.pid" "$state/pid"
      echo "$port" >"$state/port"
      echo "redis-server on 127.0.0.1:$port"
      exit 0
    fi
    echo "could not start redis-server on a free port (see $folder/redis.log)" >&2
    exit 1
    ;;
  *)
    echo "usage: $0 start|stop STATE-FOLDER" >&2
    exit 2
    ;;
esac
