#!/usr/bin/env bash
# Every screen of the window build under Xvfb, at each window size given (default: 540x960, 1080x1920
# and a 1280x720 landscape window), as docs/screens/<size>/<screen>.jpg (JPEG, quality 88):
#   scripts/screens-all.sh [OUTDIR] [SIZE...]
# Each screen starts the window on a store prepared by velmora-sim, waits for the splash to go, then
# clicks the listed points. Points are in the game's 1080 x 1920 canvas, from the top left, so one list
# serves every window size (the game keeps its 9:16 view and letterboxes the rest). ONLY="menu stuck"
# shoots just those screens.
set -euo pipefail
BUILD=${BUILD:-build/release}
root=$(dirname "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")")
out=$(realpath -m "${1:-$root/docs/screens}")
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(540x960 1080x1920 1280x720)
app=$(realpath "$BUILD/velmora")
sim=$(realpath "$BUILD/velmora-sim")

returning="prefs-set login string tester;prefs-set free_race_give_refs int 1;prefs-set TutorialComplete int 1"
menu="756,1675"
# name | velmora-sim lines (;-separated) | clicks | seconds after the last click
screens=(
  "login||"
  "tutorial|prefs-set login string tester|"
  "level1-picked|$returning|270,874"
  "well-done|$returning|270,874 810,1034 810,874 810,1034 810,874 270,874|2.5"
  "level5-hidden|$returning;prefs-set currentLVL int 5|"
  "hint|$returning;prefs-set currentLVL int 6|540,1674|0.5"
  "stuck|$returning;prefs-set currentLVL int 287|"
  "free-race|prefs-set login string tester;prefs-set TutorialComplete int 1;prefs-set currentLVL int 2|"
  "menu|$returning|$menu"
  "level-list|$returning;prefs-set currentLVL int 12|$menu 540,650|1.5"
  "shop-races|$returning;prefs-set money int 300|$menu 375,1160"
  "shop-prisons|$returning|$menu 375,1160 755,240"
  "scores|$returning|$menu 540,990"
  "rewarded-ad|$returning|$menu 540,1330|1"
)

shoot() {
  local size=$1 name=$2 prefs=$3 clicks=$4 after=$5
  local data
  data=$(mktemp -d)
  {
    IFS=';' read -ra lines <<<"$prefs"
    for line in "${lines[@]}"; do [[ -n "$line" ]] && echo "$line"; done
    echo quit
  } | "$sim" --prefs "$data/prefs.sqlite" >/dev/null
  local w=${size%x*} h=${size#*x}
  # The 9:16 view inside the window.
  local vw vh
  if ((w * 16 > h * 9)); then vh=$h vw=$((h * 9 / 16)); else vw=$w vh=$((w * 16 / 9)); fi
  local points=""
  for c in $clicks; do
    points="$points $(((w - vw) / 2 + ${c%,*} * vw / 1080)),$(((h - vh) / 2 + ${c#*,} * vh / 1920))"
  done
  mkdir -p "$out/$size"
  APP="$app" DATA="$data" OUT="$out/$size/$name.jpg" POINTS="$points" SIZE="$size" AFTER="${after:-1}" \
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${w}x${h}x24" sh -c '
      "$APP" --data "$DATA" --size "$SIZE" >"$DATA/app.log" 2>&1 &
      pid=$!
      for i in $(seq 1 100); do
        wid=$(xdotool search --name "^Velmora$" 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        sleep 0.1
      done
      sleep 4.5
      for p in $POINTS; do
        xdotool mousemove --window "$wid" "${p%,*}" "${p#*,}" click 1
        sleep 0.9
      done
      sleep "$AFTER"
      import -window root -quality 88 "$OUT"
      kill $pid
      wait $pid 2>/dev/null || true'
  rm -rf "$data"
  echo "$out/$size/$name.jpg"
}

for size in "${sizes[@]}"; do
  for entry in "${screens[@]}"; do
    IFS='|' read -r name prefs clicks after <<<"$entry"
    [[ -z "${ONLY:-}" || " $ONLY " == *" $name "* ]] || continue
    shoot "$size" "$name" "$prefs" "$clicks" "${after:-1}"
  done &
done
wait
