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
# what sounded and whether the level-complete panel is up.
field() { grep -o "\"$1\":[^,}]*" <<<"$2" | head -n 1 | cut -d: -f2- | tr -d '"'; }
n=0
won=0
moves=0
last=""
dumps=$("$BUILD/velmora-sim" --script app/scripts/play-solver.sim)
while IFS= read -r line; do
  n=$((n + 1))
  cells=$(grep -o '"slots":\[[^]]*\]' <<<"$line" | sed -e 's/"slots"://' -e 's/"//g' | tr '\n' ' ')
  sounds=$(grep -o '"sounds":\[[^]]*\]' <<<"$line" | head -n 1 | sed -e 's/"sounds"://' -e 's/"//g')
  panel=no
  if grep -q '"LevelCompletePanel":{"active":true' <<<"$line"; then
    panel=yes
    won=$((won + 1))
    moves=$((moves + $(field steps "$line")))
  fi
  last=$line
  echo "dump $n at $(field time "$line") s: level $(field level "$line"), steps $(field steps "$line"), filled $(field filled "$line")/$(field target "$line"), coins $(field coins "$line"), level-complete panel $panel, cells ${cells}"
done <<<"$dumps"
echo "Summary: the solver won $won of 3 levels in $moves moves, $(field time "$last") s of game time; now on level $(field level "$last")."
