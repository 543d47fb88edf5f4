#!/usr/bin/env bash
# A training day, the history and the settings in the real window with the keyboard alone, on the
# X server that under_xvfb.sh started: xdotool types, the save file and the pages the app opens
# say what happened, and Ctrl+Q ends the app.
set -euo pipefail
app=$1
work=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- savedata.ini" >&2
  cat "$work/data/savedata.ini" >&2 2>/dev/null || true
  echo "--- pages opened" >&2
  cat "$work/opened" >&2 2>/dev/null || true
  exit 1
}

# The pages the app opens are written down instead of shown.
mkdir -p "$work/bin" "$work/data"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s/opened"\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

PATH="$work/bin:$PATH" SDL_AUDIODRIVER=dummy "$app" --data-dir "$work/data" 2> "$work/stderr" &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Corelyn Dud Azevazo$' | head -n 1)
[ -n "$window" ] || fail "no window"
xdotool windowfocus --sync "$window"

# One key, then time for the frame that takes it; a screen that arms needs half a second more.
key() { xdotool key --clearmodifiers "$1"; sleep 0.2; }
armed() { sleep 0.6; }
stored() { grep -qx "$1" "$work/data/savedata.ini" 2>/dev/null || fail "savedata.ini has no line $1"; }

# The advert panel shows three seconds after launch; its focus starts on its close button.
sleep 5
key Return
# The menu's focus starts on training; the fitness test opens with its focus on OK. Up is the
# erase key above it, which clears the preset; typing 15 brings the focus back to OK.
key Return
key Up
key Return
key 1
key 5
key Return
stored Progress=112
stored Firsttime=0

# Start today; each set's done and each rest's continue; the tutorial of set 3 and back.
key Return
armed
for _ in 1 2 3 4; do
  key Return
  armed
done
stored Total=14
key Up
key Return
armed
key Down
key Return
armed
key Return
stored Day=1
stored Total=21

# The feedback: just right, below too hard. The day's result: continue, below the full version.
armed
key Down
key Return
armed
key Down
key Return
stored Progress=112

# History page 1: share (opens the feed's share page), then the page turn, and back from page 2.
armed
key Up
key Return
key Up
key Return
armed
key Up
key Up
key Return
armed
key Return

# The menu again: the settings in the bottom row, then level 4 two rows above its main menu band.
armed
for _ in 1 2 3 4; do
  key Down
done
key Return
key Up
key Up
key Return
stored Progress=412
key Down
key Down
key Return

grep -q '^https://www.facebook.com/sharer/sharer.php?' "$work/opened" 2>/dev/null || fail "the history's share page did not open"
[ "$(wc -l < "$work/opened")" -eq 1 ] || fail "pages other than the share page opened"

xdotool key --clearmodifiers ctrl+q
for _ in $(seq 50); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+Q did not close the window"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the app ended with status $status"
echo "a day, the history and the settings by keyboard"
