#!/usr/bin/env bash
# Starts the real window app on SDL's dummy video and audio drivers, lets it run its frame loop
# for a moment and asks it to quit as a window close would: it must have found its assets,
# opened everything and shut down cleanly. Four seconds take it past the moment the house
# interstitial is ready, so the advert panel is drawn too.
set -euo pipefail
app=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s INT 4 "$app" --data-dir "$data"
