# Shell helpers for the test fixtures that start their own servers on loopback (sourced, not run):
# a free port, waiting until a server answers, a daemonised redis-server and stopping by pid files.

# A port nothing listens on now (the connect test is bash's own, so no extra tool is needed).
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Runs the command until it succeeds, 0.05 s apart, at most TRIES times.
wait_until() { # tries command...
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

answers_ping() { redis-cli -p "$1" ping 2>/dev/null | grep -q PONG; }

wait_ping() { wait_until 200 answers_ping "$1"; }

# Starts a daemonised redis-server on a free port, its files FOLDER/NAME.pid and FOLDER/NAME.log, trying
# another port when one is taken meanwhile; prints the port once the server answers.
start_redis() { # folder name [extra args]
  local folder=$1 name=$2 port
  shift 2
  for _ in $(seq 5); do
    port=$(free_port) || return 1
    rm -f "$folder/$name.pid"
    redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no --dir "$folder" \
      --daemonize yes --pidfile "$folder/$name.pid" --logfile "$folder/$name.log" "$@" >/dev/null 2>&1 ||
      continue
    if wait_ping "$port"; then
      echo "$port"
      return 0
    fi
    [[ -f "$folder/$name.pid" ]] && kill "$(cat "$folder/$name.pid")" 2>/dev/null
  done
  return 1
}

gone() { ! kill -0 "$(cat "$1")" 2>/dev/null; }

# Stops the processes named by the pid files: all asked first, then each given 5 s before it is killed.
stop_pids() { # pid-file...
  local f
  for f in "$@"; do
    [[ -f "$f" ]] && kill "$(cat "$f")" 2>/dev/null
  done
  for f in "$@"; do
    [[ -f "$f" ]] || continue
    wait_until 100 gone "$f"
    kill -9 "$(cat "$f")" 2>/dev/null
  done
  return 0
}
