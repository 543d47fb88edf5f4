#!/usr/bin/env bash
# Runs one replay script and compares its trace with the expected one beside it. A NAME.before.ini
# beside the script is the save file the run starts from; a NAME.after.ini is the save file it must
# leave. With either, the run works in a data directory of its own.
set -euo pipefail
app=$1
script=$2
base=${script%.script}
expected=$base.trace
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=()
if [ -e "$base.before.ini" ] || [ -e "$base.after.ini" ]; then
  mkdir "$work/data"
  data=(--data-dir "$work/data")
  if [ -e "$base.before.ini" ]; then
    cp "$base.before.ini" "$work/data/savedata.ini"
  fi
fi
"$app" --replay "$script" "${data[@]}" > "$work/trace"
diff -u "$expected" "$work/trace"
if [ -e "$base.after.ini" ]; then
  diff -u "$base.after.ini" "$work/data/savedata.ini"
fi
