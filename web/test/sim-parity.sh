#!/usr/bin/env bash
# velmora-sim built for the browser, run in node, against the native build: every script of app/scripts
# and of the fuzz corpus, with and without a preferences file, must give the same standard output,
# standard error and exit status, byte for byte.
#   web/test/sim-parity.sh NATIVE_SIM WEB_SIM_JS
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
native="$(readlink -f "$1")"
web="$(readlink -f "$2")"
for f in "$native" "$web"; do [[ -f "$f" ]] || { echo "sim parity: missing $f" >&2; exit 2; }; done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The native document-database library may warn about its shared-memory counters (a stale file of a
# reused pid); that is the library's, not the game's output.
export MONGOC_DISABLE_SHM=1

run() {  # run KIND SCRIPT MODE: output in $work/KIND.{out,err,rc}; each run in a fresh folder
  local kind="$1" script="$2" mode="$3" dir="$work/$1.d"
  rm -rf "$dir" && mkdir -p "$dir"
  local args=(--script "$script")
  [[ "$mode" == prefs ]] && args+=(--prefs "$dir/prefs.sqlite")
  local rc=0
  if [[ "$kind" == native ]]; then
    (cd "$dir" && "$native" "${args[@]}" >"$work/$kind.out" 2>"$work/$kind.err" </dev/null) || rc=$?
  else
    (cd "$dir" && node --no-experimental-fetch "$web" "${args[@]}" >"$work/$kind.out" 2>"$work/$kind.err" \
      </dev/null) || rc=$?
  fi
  echo "$rc" >"$work/$kind.rc"
}

failed=0
count=0
for script in "$root"/app/scripts/*.sim "$root"/fuzz/corpus/sim_script/*; do
  for mode in plain prefs; do
    run native "$script" "$mode"
    run web "$script" "$mode"
    count=$((count + 1))
    for part in out err rc; do
      if ! cmp -s "$work/native.$part" "$work/web.$part"; then
        echo "DIFFERS: ${script#"$root"/} ($mode) std$part" >&2
        diff <(cut -c1-300 "$work/native.$part") <(cut -c1-300 "$work/web.$part") | head -8 >&2 || true
        failed=1
      fi
    done
  done
done
if [[ $failed -ne 0 ]]; then
  echo "sim parity: FAILED" >&2
  exit 1
fi
echo "sim parity: $count runs, node output identical to native"
