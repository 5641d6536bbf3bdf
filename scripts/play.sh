#!/usr/bin/env bash
# Starts the game window; where there is no display, plays level 1 headless and says what happened.
# Run from the repository root after building the dev preset (the Makefile's `play` target does both).
set -euo pipefail

BUILD=${BUILD:-build/dev}

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  if [[ -x "$BUILD/velmora" ]]; then
    exec "$BUILD/velmora" "$@"
  fi
  echo "The window app was not built ($BUILD/velmora is missing: are the SDL2 packages installed?); playing headless." >&2
else
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): playing level 1 headless with velmora-sim."
fi

# One line per dump: the level, the steps, the cells (palette index per slot, bottom first, _ empty),
# what sounded and whether the level-complete panel is up.
field() { grep -o "\"$1\":[^,}]*" <<<"$2" | head -n 1 | cut -d: -f2- | tr -d '"'; }
n=0
"$BUILD/velmora-sim" --script app/scripts/play-level1.sim | while IFS= read -r line; do
  n=$((n + 1))
  cells=$(grep -o '"slots":\[[^]]*\]' <<<"$line" | sed -e 's/"slots"://' -e 's/"//g' | tr '\n' ' ')
  sounds=$(grep -o '"sounds":\[[^]]*\]' <<<"$line" | head -n 1 | sed -e 's/"sounds"://' -e 's/"//g')
  panel=no
  grep -q '"LevelCompletePanel":{"active":true' <<<"$line" && panel=yes
  echo "dump $n at $(field frame "$line") frames: level $(field level "$line") ($(field levelState "$line")), steps $(field steps "$line"), filled $(field filled "$line")/$(field target "$line"), cells ${cells}sounds $sounds, level-complete panel $panel"
done
