#!/usr/bin/env bash
# `make play` as a player runs it: with a display the window must open; without one the solver plays
# levels 1-3 headless and says so.
#   scripts/play-window-test.sh BUILD_DIR
# Runs the Makefile's play target on BUILD_DIR under Xvfb (the build is already there, so make only
# checks it), with a fresh data folder, and looks for the window titled "Velmora" while the game runs
# its frames. Status 0 when the window showed; 77 (skipped) without xvfb-run or xdotool.
set -euo pipefail
build=$(realpath "$1")
root=$(dirname "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")")
for tool in xvfb-run xdotool timeout make; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: no $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
cat >"$work/drive.sh" <<'DRIVE'
#!/bin/sh
make -C "$ROOT" play PLAY_DIR="$BUILD" ARGS="--data $WORK/data --frames 90" >"$WORK/play.log" 2>&1 &
pid=$!
seen=no
for i in $(seq 1 300); do
  if xdotool search --name '^Velmora$' >/dev/null 2>&1; then seen=yes; break; fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
wait $pid
echo "$seen" >"$WORK/seen"
DRIVE
SDL_AUDIODRIVER=dummy ROOT="$root" BUILD="$build" WORK="$work" \
  timeout -k 2 120 xvfb-run -a -s '-screen 0 540x960x24' sh "$work/drive.sh"
if [[ "$(cat "$work/seen" 2>/dev/null)" != yes ]]; then
  echo "make play did not open the window; its output:"
  cat "$work/play.log"
  exit 1
fi
if grep -q "playing headless" "$work/play.log"; then
  echo "make play fell back to headless play:"
  cat "$work/play.log"
  exit 1
fi
echo "make play opened the window"
headless=$(env -u DISPLAY -u WAYLAND_DISPLAY make -C "$root" play PLAY_DIR="$build" 2>/dev/null)
if ! grep -q "^Summary: the solver won 3 of 3 levels" <<<"$headless"; then
  echo "make play without a display did not play levels 1-3:"
  echo "$headless"
  exit 1
fi
echo "make play without a display played levels 1-3"
