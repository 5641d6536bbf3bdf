#!/usr/bin/env bash
# The window's picture of level 500 for the browser test to compare with: a returning player's stored
# state made by velmora-sim, then the window build run offscreen for a fixed number of steps.
#   web/test/window-picture.sh RELEASE_BUILD_DIR OUT_DIR STEPS
set -euo pipefail
build="$(readlink -f "$1")" out="$2" steps="$3"
rm -rf "$out" && mkdir -p "$out/data"
printf 'prefs-set currentLVL int 500\nprefs-set login string tester\nquit\n' |
  "$build/velmora-sim" --prefs "$out/data/prefs.sqlite" >/dev/null
cp "$out/data/prefs.sqlite" "$out/level500-seed.sqlite"
# The browser's SQLite is built without WAL (its store keeps the journal in memory): the seed leaves it.
python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute("PRAGMA journal_mode=DELETE").fetchall()' \
  "$out/level500-seed.sqlite"
SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
  "$build/velmora" --data "$out/data" --frames "$steps" --screenshot "$out/level500-window.png" >/dev/null 2>&1
echo "window picture: $out/level500-window.png"
