#!/usr/bin/env bash
# Headless screenshots of every tile mode: the start overlay, the running board, the game-over
# layer with a new record, and the game-over layer of the same game played again (no new record).
#   tests/e2e/scripts/tile_screens.sh [BUILD_DIR] [OUT_DIR]
# Each mode is played by the built-in player, which skips its 30th tile to end the game.
set -euo pipefail
build=${1:-build}
out=${2:-$build/tile_screens}
program=$build/app/blockgrin
[ -x "$program" ] || { echo "tile_screens: no program at $program (build first)" >&2; exit 1; }
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
frames=4800
for mode in race wave timed lives levels duel reverse blackout colours ice; do
  data=$(mktemp -d)
  # The first game: start overlay, running board, and the result (a first result is a record).
  "$program" --headless --size 360x640 --seed 1 --mode "$mode" --autoplay --autoplay-miss 30 \
    --frames $frames --data-dir "$data" \
    --screenshot 20:"$out/$mode-1-start.png" --screenshot 400:"$out/$mode-2-running.png" \
    --screenshot $((frames - 1)):"$out/$mode-3-over-record.png" >/dev/null 2>&1 ||
    echo "tile_screens: $mode: the first game failed" >&2
  # The same game again on the same records: the same result, so no new record.
  "$program" --headless --size 360x640 --seed 1 --mode "$mode" --autoplay --autoplay-miss 30 \
    --frames $frames --data-dir "$data" \
    --screenshot $((frames - 1)):"$out/$mode-4-over-again.png" >/dev/null 2>&1 ||
    echo "tile_screens: $mode: the second game failed" >&2
  rm -rf "$data"
  echo "tile_screens: $mode done"
done
echo "tile_screens: pictures in $out"
