#!/usr/bin/env bash
# Starts the game window; where there is no display, the solver plays levels 1-3 headless and this
# says what happened.
# Run from the repository root after building the dev preset (the Makefile's `play` target does both).
set -euo pipefail

BUILD=${BUILD:-build/dev}

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  if [[ -x "$BUILD/velmora" ]]; then
    exec "$BUILD/velmora" "$@"
  fi
  echo "The window app was not built ($BUILD/velmora is missing: are the SDL2 packages installed?); playing headless." >&2
else
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the solver plays levels 1-3 headless in velmora-sim."
fi

# One line per dump: the level, the steps, the cells (palette index per slot, bottom first, _ empty),
# what sounded and whether the level-complete panel is up. One awk pass over the dumps, which are long.
"$BUILD/velmora-sim" --script app/scripts/play-solver.sim | awk '
  function field(name,   v) {
    if (!match($0, "\"" name "\":[^,}]*")) return ""
    v = substr($0, RSTART + length(name) + 3, RLENGTH - length(name) - 3)
    gsub(/"/, "", v)
    return v
  }
  {
    n++
    cells = ""
    rest = $0
    while (match(rest, /"slots":\[[^]]*\]/)) {
      c = substr(rest, RSTART + 8, RLENGTH - 8)
      gsub(/"/, "", c)
      cells = cells c " "
      rest = substr(rest, RSTART + RLENGTH)
    }
    panel = "no"
    if (index($0, "\"LevelCompletePanel\":{\"active\":true")) {
      panel = "yes"
      won++
      moves += field("steps")
    }
    last = field("time")
    lastLevel = field("level")
    printf "dump %d at %s s: level %s, steps %s, filled %s/%s, coins %s, level-complete panel %s, cells %s\n", \
      n, last, lastLevel, field("steps"), field("filled"), field("target"), field("coins"), panel, cells
  }
  END {
    printf "Summary: the solver won %d of 3 levels in %d moves, %s s of game time; now on level %s.\n", \
      won, moves, last, lastLevel
  }'
