#!/usr/bin/env bash
# Whole-process figures: start-up time and peak resident memory of velmora-sim and of the window app
# (software renderer, offscreen, 540 x 960), each the median of RUNS runs, measured with GNU time.
# Usage: bench/process.sh [BUILD_DIR]   (default build/release; run from the repository root)
set -euo pipefail

BUILD=${1:-build/release}
RUNS=${RUNS:-5}
SIM="$BUILD/velmora-sim"
APP="$BUILD/velmora"
TIME=/usr/bin/time

if [[ ! -x "$TIME" ]]; then
  echo "process bench: $TIME (GNU time) is missing; run scripts/install-deps.sh" >&2
  exit 1
fi
if [[ ! -x "$SIM" ]]; then
  echo "process bench: $SIM is missing; build the release preset first" >&2
  exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-process-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# median of the numbers on standard input
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# run NAME CMD...: runs the command RUNS times; prints the median wall time (ms) and peak RSS (MB)
run() {
  local name=$1
  shift
  : >"$WORK/ms" && : >"$WORK/mb"
  for ((i = 0; i < RUNS; i++)); do
    local t0 t1
    t0=$(date +%s%N)
    if ! "$TIME" -f '%M' -o "$WORK/time" "$@" >"$WORK/out" 2>"$WORK/err"; then
      echo "process bench: $name failed:" >&2
      tail -n 5 "$WORK/err" >&2
      return 1
    fi
    t1=$(date +%s%N)
    read -r kb <"$WORK/time"
    awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f\n", (b - a) / 1e6}' >>"$WORK/ms"
    awk -v k="$kb" 'BEGIN {printf "%.1f\n", k / 1024}' >>"$WORK/mb"
  done
  printf '%-44s %8s ms %8s MB peak RSS\n' "$name" "$(median <"$WORK/ms")" "$(median <"$WORK/mb")"
}

printf 'start\nquit\n' >"$WORK/start.sim"
printf 'start\nframes 600\nquit\n' >"$WORK/frames.sim"

echo "whole process, median of $RUNS runs"
run "velmora-sim: start (level 1 laid out)" "$SIM" --script "$WORK/start.sim"
run "velmora-sim: start + 600 frames, level 1" "$SIM" --script "$WORK/frames.sim"

# A stored game at the largest board, read by both programs through --prefs / --data.
mkdir -p "$WORK/largest"
printf 'prefs-set currentLVL int 301\nquit\n' | "$SIM" --prefs "$WORK/largest/prefs.sqlite" >/dev/null
cp "$WORK/largest/prefs.sqlite" "$WORK/largest.sqlite"
fresh_largest() { cp "$WORK/largest.sqlite" "$WORK/largest/prefs.sqlite"; }
fresh_largest
run "velmora-sim: start + 600 frames, level 301" "$SIM" --prefs "$WORK/largest/prefs.sqlite" --script "$WORK/frames.sim"

if [[ ! -x "$APP" ]]; then
  echo "(the window app was not built: no SDL figures)"
  exit 0
fi
export SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
mkdir -p "$WORK/first"
run "velmora window: start to first frame" "$APP" --data "$WORK/first" --frames 1
run "velmora window: 600 frames, level 1" "$APP" --data "$WORK/first" --frames 600
fresh_largest
run "velmora window: 600 frames, level 301" "$APP" --data "$WORK/largest" --frames 600
