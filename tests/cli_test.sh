#!/usr/bin/env bash
# The command line: help, bad options and data directories, and replay from standard input.
set -uo pipefail
app=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# matches FILE PATTERN: an empty PATTERN wants an empty file.
matches() {
  if [ -z "$2" ]; then [ ! -s "$1" ]; else grep -Eq -- "$2" "$1"; fi
}

# expect NAME CODE STDOUT-PATTERN STDERR-PATTERN -- COMMAND...
expect() {
  local name=$1 code=$2 out_pattern=$3 err_pattern=$4
  shift 5
  "$@" > "$scratch/out" 2> "$scratch/err" < "${stdin:-/dev/null}"
  local got=$?
  if [ "$got" -ne "$code" ] \
     || ! matches "$scratch/out" "$out_pattern" \
     || ! matches "$scratch/err" "$err_pattern"; then
    echo "FAIL $name: exit $got (wanted $code)"
    echo "--- stdout"; cat "$scratch/out"; echo "--- stderr"; cat "$scratch/err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

touch "$scratch/a-file"
printf 'clock 2026-12-23 09:30\nwait 1\n' > "$scratch/launch.script"
printf 'wait 1\nbounce 3\n' > "$scratch/bad.script"

expect help 0 '^usage: corelyn' '' -- "$app" --help
expect unknown-option 2 '' "^corelyn: unknown option '--fly'" -- "$app" --fly
expect option-without-value 2 '' '^corelyn: --data-dir needs an argument' -- "$app" --data-dir
expect data-dir-under-a-file 2 '' "^corelyn: cannot use data directory" -- "$app" --data-dir "$scratch/a-file/sub"
expect data-dir-is-a-file 2 '' "^corelyn: cannot use data directory" -- "$app" --data-dir "$scratch/a-file" --replay "$scratch/launch.script"
expect missing-script 2 '' "^replay: cannot read" -- "$app" --replay "$scratch/none.script"
expect bad-script-line 2 '' "^replay: line 2: unknown command 'bounce'" -- "$app" --replay "$scratch/bad.script"
stdin="$scratch/launch.script" expect script-from-stdin 0 '^1 create menu_screen$' '' -- "$app" --replay -

# A replay without --data-dir works in a temporary directory of its own and removes it.
mkdir "$scratch/tmp"
TMPDIR="$scratch/tmp" expect own-temporary-directory 0 '^1 room rm_start$' '' -- "$app" --replay "$scratch/launch.script"
if [ -n "$(ls -A "$scratch/tmp")" ]; then
  echo "FAIL own-temporary-directory: left $(ls -A "$scratch/tmp")"
  failures=$((failures + 1))
fi

# --data-dir creates a missing directory.
expect data-dir-created 0 '^1 room rm_start$' '' -- "$app" --data-dir "$scratch/new/dir" --replay "$scratch/launch.script"
[ -d "$scratch/new/dir" ] || { echo "FAIL data-dir-created: no directory"; failures=$((failures + 1)); }

expect version 0 '^corelyn [0-9]+\.[0-9]+' '' -- "$app" --version
expect store-command-and-replay 2 '' '^corelyn: --replay, --deliver-reminders and the store commands each run alone' -- "$app" --export - --replay "$scratch/launch.script"
expect export-without-file 2 '' '^corelyn: --export needs an argument' -- "$app" --export

# A backup of a store goes back into another directory and comes out the same; the history
# exports render.
mkdir "$scratch/store" "$scratch/copy"
printf '[save1]\nProgress=121\nTotal=30.25\nDay=2\n\n[Date]\n0="5/3/2026"\n1="7/3/2026"\n\n[Dailytotal]\n0=10\n1=16\n' > "$scratch/store/savedata.ini"
expect export 0 '' '' -- "$app" --data-dir "$scratch/store" --export "$scratch/backup.json"
expect import 0 '' '' -- "$app" --data-dir "$scratch/copy" --import "$scratch/backup.json"
expect export-again 0 '"total": 30.25' '' -- "$app" --data-dir "$scratch/copy" --export -
cmp -s "$scratch/out" "$scratch/backup.json" || { echo "FAIL export-again: differs from the first backup"; failures=$((failures + 1)); }
stdin="$scratch/backup.json" expect import-from-stdin 0 '' '' -- "$app" --data-dir "$scratch/copy" --import -
expect export-csv 0 '^2,2026-03-07,16' '' -- "$app" --data-dir "$scratch/copy" --export-csv -
expect export-chart 0 '' '' -- "$app" --data-dir "$scratch/copy" --export-chart "$scratch/chart.svg"
if command -v rsvg-convert > /dev/null && ! rsvg-convert "$scratch/chart.svg" -o "$scratch/chart.png"; then
  echo "FAIL export-chart: the chart does not render"
  failures=$((failures + 1))
fi
printf '{"format": "corelyn-backup", "version": 1,\n "progress": 140}\n' > "$scratch/bad.json"
expect import-refused 2 '' "^corelyn: $scratch/bad.json: line 2: progress: 140 is not a progress code; the save file is unchanged$" -- "$app" --data-dir "$scratch/copy" --import "$scratch/bad.json"
expect import-missing-file 1 '' "^corelyn: cannot read $scratch/none.json$" -- "$app" --data-dir "$scratch/copy" --import "$scratch/none.json"

[ "$failures" -eq 0 ]
