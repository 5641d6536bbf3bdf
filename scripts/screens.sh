#!/usr/bin/env bash
# Pictures of the game window for a look by eye, at 540 x 960 under Xvfb:
#   scripts/screens.sh OUT.png LEVEL [PREFS-LINE...]
# starts the window build on LEVEL with a fresh store (plus any velmora-sim lines given, such as
# "prefs-set colorSymbols int 1"), waits for the splash to go, clicks the window points listed in
# $CLICKS ("x,y x,y ...", pixels from the top left, a second apart) and writes a screenshot.
set -euo pipefail
BUILD=${BUILD:-build/dev}
out=$(realpath -m "$1")
level=$2
shift 2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
{
  echo "prefs-set currentLVL int $level"
  echo "prefs-set login string tester"  # a returning player: no login form
  for line in "$@"; do echo "$line"; done
  echo quit
} | "$BUILD/velmora-sim" --prefs "$data/prefs.sqlite" >/dev/null
cat >"$data/drive.sh" <<'DRIVE'
#!/bin/sh
"$APP" --data "$DATA" >"$DATA/app.log" 2>&1 &
pid=$!
for i in $(seq 1 100); do
  wid=$(xdotool search --name '^Velmora$' 2>/dev/null | head -n 1)
  [ -n "$wid" ] && break
  sleep 0.1
done
sleep "${SETTLE:-5}"
for c in $CLICKS; do
  xdotool mousemove --window "$wid" "${c%,*}" "${c#*,}" click 1
  sleep "${GAP:-1}"
done
import -window root "$OUT"
kill $pid
wait $pid 2>/dev/null || true
DRIVE
APP="$(realpath "$BUILD/velmora")" DATA="$data" OUT="$out" CLICKS="${CLICKS:-}" SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s '-screen 0 540x960x24' sh "$data/drive.sh"
