#!/usr/bin/env bash
# Runs a command against an X server of its own: Xvfb picks a free display number itself
# (-displayfd), so runs side by side never meet. The command gets DISPLAY and CORELYN_XVFB=1.
# XVFB_SCREEN (WIDTHxHEIGHTxDEPTH) and XVFB_DPI set the screen; 1280x1024x24 at Xvfb's dpi by default.
set -euo pipefail
scratch=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
dpi=()
[ -n "${XVFB_DPI:-}" ] && dpi=(-dpi "$XVFB_DPI")
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" "${dpi[@]}" -nolisten tcp 3> "$scratch/display" 2> "$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
display=$(head -n 1 "$scratch/display")
[ -n "$display" ] || { echo "under_xvfb: Xvfb named no display" >&2; exit 1; }
DISPLAY=":$display" CORELYN_XVFB=1 "$@"
