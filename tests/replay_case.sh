#!/usr/bin/env bash
# Runs one replay script and compares its trace with the expected one beside it. A NAME.ini beside
# the script is the save file the run starts from, copied into a data directory of its own.
set -euo pipefail
app=$1
script=$2
expected=${script%.script}.trace
fixture=${script%.script}.ini
actual=$(mktemp)
data=$(mktemp -d)
trap 'rm -rf "$actual" "$data"' EXIT
options=()
if [ -f "$fixture" ]; then
  cp "$fixture" "$data/savedata.ini"
  options=(--data-dir "$data")
fi
"$app" --replay "$script" "${options[@]}" > "$actual"
diff -u "$expected" "$actual"
