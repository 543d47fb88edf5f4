#!/usr/bin/env bash
# Starts the real window app on SDL's dummy video and audio drivers, lets it run its frame loop
# for a moment and asks it to quit as a window close would: it must have found its assets,
# opened everything and shut down cleanly. Four seconds take it past the moment the house
# interstitial is ready, so the advert panel is drawn too. Meanwhile, with no reminder to show,
# it must not have loaded the library the notifier talks to the desktop with.
set -euo pipefail
app=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s INT 4 "$app" --data-dir "$data" &
runner=$!
sleep 2
window=$(pgrep -P "$runner")
if grep -q 'libgio-2\.0' "/proc/$window/maps"; then
  echo "the window loaded GIO without a notification to show" >&2
  kill -INT "$window"
  wait "$runner" || true
  exit 1
fi
wait "$runner"
