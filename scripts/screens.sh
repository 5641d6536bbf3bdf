#!/usr/bin/env bash
# Pictures of the game window for a look by eye: screens.sh OUT.png LEVEL [FRAMES] [PREFS-COMMANDS...]
# Starts the window build under Xvfb at 540 x 960 on LEVEL with a fresh store (plus any velmora-sim
# prefs-set lines given), runs FRAMES fixed steps (300 by default) and writes the last frame.
set -euo pipefail
BUILD=${BUILD:-build/dev}
out=$1
level=$2
frames=${3:-300}
shift $(( $# >= 3 ? 3 : $# ))
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
{
  echo "prefs-set currentLVL int $level"
  for line in "$@"; do echo "$line"; done
  echo quit
} | "$BUILD/velmora-sim" --prefs "$data/prefs.sqlite" >/dev/null
xvfb-run -a -s '-screen 0 540x960x24' "$BUILD/velmora" --data "$data" --frames "$frames" --screenshot "$out" 2>/dev/null
