#!/usr/bin/env bash
# The online service under load, loopback only: a Redis primary and a replica and one velmora-server
# process pinned together to BENCH_SERVICE_CPUS (two cores, default 0,1), the load generator to
# BENCH_LOAD_CPUS (default 2-5) over BENCH_CONNECTIONS (16); 1,000,000 records loaded first
# (BENCH_RECORDS). Every run is bounded
# (BENCH_SECONDS each, default 5). Prints one line per figure of docs/SERVER.md.
#   bench/server-load.sh [BUILD-DIR]
set -u
build=${1:-build/release}
service_cpus=${BENCH_SERVICE_CPUS:-0,1}
load_cpus=${BENCH_LOAD_CPUS:-2-5}
records=${BENCH_RECORDS:-1000000}
seconds=${BENCH_SECONDS:-5}
connections=${BENCH_CONNECTIONS:-16}
claimed=20000
for tool in redis-server redis-cli taskset; do
  command -v "$tool" >/dev/null || { echo "server-load: $tool is missing" >&2; exit 1; }
done
for binary in velmora-server velmora_server_load; do
  [[ -x "$build/$binary" ]] || { echo "server-load: $build/$binary is not built" >&2; exit 1; }
done
folder=$(mktemp -d "${TMPDIR:-/tmp}/velmora-load-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for name in primary replica; do
    [[ -f "$folder/$name.pid" ]] && kill "$(cat "$folder/$name.pid")" 2>/dev/null
  done
  sleep 0.5
  rm -rf "$folder"
}
trap cleanup EXIT
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}
redis() { # name port [args]
  local name=$1 port=$2
  shift 2
  taskset -c "$service_cpus" redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no \
    --dir "$folder" --daemonize yes --pidfile "$folder/$name.pid" --logfile "$folder/$name.log" "$@" >/dev/null
  until redis-cli -p "$port" ping 2>/dev/null | grep -q PONG; do sleep 0.05; done
}
primary=$(free_port)
redis primary "$primary"
replica=$(free_port)
redis replica "$replica" --replicaof 127.0.0.1 "$primary"
taskset -c "$load_cpus" "$build/velmora_server_load" load-records "$primary" "$records" "$claimed" || exit 1
until redis-cli -p "$replica" info replication | grep -q 'master_sync_in_progress:0' &&
  redis-cli -p "$replica" info replication | grep -q 'master_link_status:up'; do sleep 0.2; done
echo "Redis memory with $records records: $(redis-cli -p "$primary" info memory | grep '^used_memory_human' | cut -d: -f2 | tr -d '\r')"
taskset -c "$service_cpus" "$build/velmora-server" --listen 127.0.0.1:0 --redis "redis://127.0.0.1:$primary" \
  --min-replicas 1 --wait-ms 1000 --threads 1100 --port-file "$folder/port" >"$folder/service.log" 2>&1 &
service=$!
pids+=("$service")
until [[ -s "$folder/port" ]]; do sleep 0.05; done
port=$(cat "$folder/port")
taskset -c "$load_cpus" "$build/velmora_server_load" leaderboard "$port" "$connections" "$seconds" "$records"
taskset -c "$load_cpus" "$build/velmora_server_load" writes "$port" "$connections" "$seconds" "$claimed"
taskset -c "$load_cpus" "$build/velmora_server_load" followers "$port" "$primary" 1000 "$service"
echo "service memory at the end: $(grep VmRSS /proc/$service/status | awk '{printf "%.1f MB", $2/1024}')"
