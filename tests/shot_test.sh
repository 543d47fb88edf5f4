#!/usr/bin/env bash
# Replay's shot line: a 640 x 960 PNG of the last frame, and a failed write stops the run with 1.
set -uo pipefail
app=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

printf 'wait 3\nshot %s/menu.png\nwait 1\ndump\n' "$scratch" | "$app" --replay - > "$scratch/trace" 2> "$scratch/err"
code=$?
size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24])) if d[:8]==b"\x89PNG\r\n\x1a\n" else print("not a png")' "$scratch/menu.png" 2>&1)
if [ "$code" -ne 0 ] || [ "$size" != "640 960" ] || ! grep -q '^4 ' "$scratch/trace"; then
  echo "FAIL shot writes the frame: exit $code, size '$size'"; cat "$scratch/err"; failures=$((failures + 1))
else
  echo "ok   shot writes a 640 x 960 PNG and the run goes on"
fi

printf 'wait 1\nshot %s/missing/menu.png\nwait 1\ndump\n' "$scratch" | "$app" --replay - > "$scratch/trace" 2> "$scratch/err"
code=$?
if [ "$code" -ne 1 ] || ! grep -q "^replay: line 2: cannot write '$scratch/missing/menu.png'" "$scratch/err" \
   || grep -q '^2 ' "$scratch/trace"; then
  echo "FAIL an unwritable shot: exit $code"; cat "$scratch/err"; failures=$((failures + 1))
else
  echo "ok   an unwritable shot stops the run with exit 1"
fi

[ "$failures" -eq 0 ]
