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

[ "$failures" -eq 0 ]
