#!/usr/bin/env bash
# The window on a real X server as a desktop sees it: under tests/under_xvfb.sh with a 4K screen
# at 192 dpi, and a private session bus with a stand-in screen saver, the window opens at 85% of the
# screen's height, carries the icon for task bars, and keeps the screen awake with the app's own
# reason only while it is mapped (a window manager minimises a window by unmapping it) and until
# it closes.
set -uo pipefail
app=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

trap 'rm -rf "$scratch"' EXIT
[ -n "${DISPLAY:-}" ] || { echo "FAIL run me under tests/under_xvfb.sh with a 3840x2160 screen at 192 dpi"; exit 1; }

# The screen saver's log holds one line per request; lines N waits until it has N.
export scratch here app
dbus-run-session -- bash -c '
  log=$scratch/saver
  : > "$log"
  "$here/fake_screen_saver_service.py" "$log" &
  service=$!
  for _ in $(seq 100); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.ScreenSaver 2>/dev/null | grep -q true && break
    sleep 0.1
  done
  lines() { for _ in $(seq 100); do [ "$(wc -l < "$log")" -ge "$1" ] && return; sleep 0.1; done; }

  env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$app" --data-dir "$scratch/data" 2> "$scratch/app.err" &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Corelyn Dud Azevazo\$" | head -1)
  echo "$window" > "$scratch/window"
  xwininfo -id "$window" > "$scratch/geometry"
  xprop -id "$window" _NET_WM_ICON | head -3 > "$scratch/icon"
  lines 1
  xdotool windowunmap "$window"
  lines 2
  xdotool windowmap "$window"
  lines 3
  kill -TERM $app_pid
  wait $app_pid
  echo $? > "$scratch/app.status"
  kill $service
'

[ -n "$(cat "$scratch/window" 2> /dev/null)" ] || fail "no window appeared: $(cat "$scratch/app.err")"
width=$(awk '/Width:/ {print $2}' "$scratch/geometry")
height=$(awk '/Height:/ {print $2}' "$scratch/geometry")
# 85% of 2160 pixels at the canvas's 2:3, whatever the pixel density.
[ "$width x $height" = "1224 x 1836" ] || fail "window $width x $height, wanted 1224 x 1836"
grep -q "200 x 200\|= 200, 200" "$scratch/icon" || fail "no 200 x 200 icon: $(head -c 200 "$scratch/icon")"
expected="Inhibit|Corelyn Dud Azevazo|Showing the sit-up training|1
UnInhibit|1
Inhibit|Corelyn Dud Azevazo|Showing the sit-up training|2
UnInhibit|2"
[ "$(cat "$scratch/saver")" = "$expected" ] || fail "screen saver requests: $(cat "$scratch/saver"), wanted $expected"
[ "$(cat "$scratch/app.status" 2> /dev/null)" = 0 ] || fail "the app ended with $(cat "$scratch/app.status" 2> /dev/null): $(cat "$scratch/app.err")"

[ "$failures" -eq 0 ] && echo "the window fits the desktop"
[ "$failures" -eq 0 ]
