#!/usr/bin/env bash
# `make server`: a throw-away redis-server and the online service on loopback, for trying the game
# against the service. Prints the address; Ctrl-C stops both and removes their files.
#   server.sh BUILD-DIR            serve until Ctrl-C
#   server.sh BUILD-DIR --check    start, ask the service once, stop (the test of this command)
set -u
build=${1:-build/dev}
check=${2:-}
binary="$build/velmora-server"
if [[ ! -x "$binary" ]]; then
  echo "server.sh: $binary is not built" >&2
  exit 1
fi
if ! command -v redis-server >/dev/null 2>&1; then
  echo "server.sh: redis-server is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
folder=$(mktemp -d "${TMPDIR:-/tmp}/velmora-server-XXXXXX")
service_pid=""
cleanup() {
  [[ -n "$service_pid" ]] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  [[ -f "$folder/redis.pid" ]] && kill "$(cat "$folder/redis.pid")" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
trap 'exit 0' INT TERM

redis_port=""
for _ in $(seq 20); do
  port=$((20000 + RANDOM % 40000))
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
  if redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no --dir "$folder" --daemonize yes \
    --pidfile "$folder/redis.pid" --logfile "$folder/redis.log" >/dev/null 2>&1; then
    for _ in $(seq 50); do
      redis-cli -p "$port" ping 2>/dev/null | grep -q PONG && redis_port=$port && break
      sleep 0.1
    done
    [[ -n "$redis_port" ]] && break
  fi
done
if [[ -z "$redis_port" ]]; then
  echo "server.sh: could not start redis-server (see $folder/redis.log)" >&2
  exit 1
fi
"$binary" --listen 127.0.0.1:0 --redis "redis://127.0.0.1:$redis_port" --port-file "$folder/port" --threads 64 \
  >"$folder/service.out" 2>&1 &
service_pid=$!
for _ in $(seq 100); do
  [[ -s "$folder/port" ]] && break
  sleep 0.05
done
if [[ ! -s "$folder/port" ]]; then
  echo "server.sh: velmora-server did not start:" >&2
  cat "$folder/service.out" >&2
  exit 1
fi
address="http://127.0.0.1:$(cat "$folder/port")"
if [[ "$check" == "--check" ]]; then
  answer=$(curl -sS --max-time 5 "$address/v1/health") || exit 1
  echo "$answer"
  [[ "$answer" == *'"ok":true'* ]] || exit 1
  exit 0
fi
echo "velmora-server on $address (Redis on 127.0.0.1:$redis_port, thrown away at the end)"
echo "play against it:   VELMORA_DATABASE_SERVER=$address make play"
echo "set the ad network: $binary --redis redis://127.0.0.1:$redis_port admin set-adtype second"
echo "Ctrl-C stops both."
wait "$service_pid"
