#!/usr/bin/env bash
# The command line: help, bad options and data directories, replay from standard input, and a
# replay whose output fails or that is ended by a signal.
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

# verdict STATUS NAME DETAIL: counts a failure, with DETAIL, unless STATUS is 0.
verdict() {
  if [ "$1" -eq 0 ]; then
    echo "ok   $2"
  else
    echo "FAIL $2: $3"; cat "$scratch/err"
    failures=$((failures + 1))
  fi
}

touch "$scratch/a-file"
printf 'clock 2026-12-23 09:30\nwait 1\n' > "$scratch/launch.script"
printf 'wait 1\nbounce 3\n' > "$scratch/bad.script"

expect help 0 '^usage: corelyn' '' -- "$app" --help
expect unknown-option 2 '' '^corelyn: unknown option "--fly"' -- "$app" --fly
expect option-without-value 2 '' '^corelyn: --data-dir needs a directory' -- "$app" --data-dir
expect option-as-value 2 '' '^corelyn: --replay needs a file' -- "$app" --replay --data-dir "$scratch/x"
expect repeated-option 2 '' '^corelyn: --replay is given twice' -- "$app" --replay "$scratch/launch.script" --replay "$scratch/launch.script"
expect repeated-help 2 '' '^corelyn: --help is given twice' -- "$app" -h --help
expect data-dir-under-a-file 2 '' '^corelyn: cannot use data directory "[^"]*/a-file/sub": cannot create it' -- "$app" --data-dir "$scratch/a-file/sub"
expect data-dir-is-a-file 2 '' "^corelyn: cannot use data directory" -- "$app" --data-dir "$scratch/a-file" --replay "$scratch/launch.script"
! grep -q usage "$scratch/err"
verdict $? reason-alone "a reason that is not about usage came with the usage text"
# Without --data-dir the app keeps its files under the user's data directory.
expect default-data-dir-under-home 0 '^day,date,sit-ups' '' -- env -u XDG_DATA_HOME HOME="$scratch/home" "$app" --export-csv -
test -d "$scratch/home/.local/share/corelyn/dud-azevazo"
verdict $? default-data-dir-made-under-home "no data directory under \$HOME/.local/share"
expect default-data-dir-under-xdg 0 '^day,date,sit-ups' '' -- env XDG_DATA_HOME="$scratch/xdg" HOME="$scratch/home" "$app" --export-csv -
test -d "$scratch/xdg/corelyn/dud-azevazo"
verdict $? default-data-dir-made-under-xdg "no data directory under \$XDG_DATA_HOME"
expect relative-xdg-is-ignored 0 '^day,date,sit-ups' '' -- env XDG_DATA_HOME=relative HOME="$scratch/home2" "$app" --export-csv -
test -d "$scratch/home2/.local/share/corelyn/dud-azevazo" && [ ! -e relative ]
verdict $? relative-xdg-made-under-home "a relative XDG_DATA_HOME was used"
expect no-home 2 '' '^corelyn: cannot find a data directory: neither XDG_DATA_HOME nor HOME is set$' -- env -u XDG_DATA_HOME -u HOME "$app" --export-csv -
expect missing-script 2 '' '^replay: cannot read "[^"]*none.script": No such file or directory$' -- "$app" --replay "$scratch/none.script"
expect script-is-a-directory 2 '' '^replay: cannot read "[^"]*": Is a directory$' -- "$app" --replay "$scratch"
expect bad-script-line 2 '' '^replay: line 2: unknown command "bounce"' -- "$app" --replay "$scratch/bad.script"
printf 'wait 1000000001\n' > "$scratch/long-wait.script"
expect wait-over-a-year 2 '' '^replay: line 1: wait takes a whole number of frames from 0 to 1000000000 \(about a year\)$' -- "$app" --replay "$scratch/long-wait.script"
stdin="$scratch/launch.script" expect script-from-stdin 0 '^1 create menu_screen$' '' -- "$app" --replay -

# Bytes from the script reach the terminal escaped and cut short, never as they stand.
{ printf 'wait 1\n\033[2J\000'; head -c 100000 /dev/zero | tr '\0' x; printf '\n'; } > "$scratch/hostile.script"
expect hostile-line-is-quoted 2 '' '^replay: line 2: unknown command "\\u001b\[2J\\u0000x+" \(and [0-9]+ more bytes\)$' -- "$app" --replay "$scratch/hostile.script"
[ "$(wc -c < "$scratch/err")" -le 200 ] && ! grep -q "$(printf '\033')" "$scratch/err"
verdict $? hostile-line-is-short "$(wc -c < "$scratch/err") bytes of message"

# A trace that cannot be written is an error, not a silent success.
"$app" --replay "$scratch/launch.script" > /dev/full 2> "$scratch/err"
code=$?
[ $code -eq 1 ] && grep -q '^replay: cannot write the trace: No space left on device$' "$scratch/err"
verdict $? trace-to-a-full-device "exit $code"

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

# A reader that goes away, and each signal that ends a run, end the replay as they would any
# program, and its temporary directory goes with it.
mkdir -p "$scratch/tmp"
{ echo 'clock 2026-12-23 09:30'; for i in $(seq 3000); do echo 'wait 1'; echo dump; done; } > "$scratch/dumps.script"
TMPDIR="$scratch/tmp" "$app" --replay "$scratch/dumps.script" 2> "$scratch/err" | head -1 > /dev/null
code=${PIPESTATUS[0]}
[ "$code" -eq 141 ] && [ ! -s "$scratch/err" ] && [ -z "$(ls -A "$scratch/tmp")" ]
verdict $? broken-pipe "exit $code, left $(ls -A "$scratch/tmp")"
printf 'wait 1000000000\n' > "$scratch/endless.script"
# With job control a background job keeps SIGINT, as a job run from a terminal does.
set -m
for signal in TERM INT HUP; do
  TMPDIR="$scratch/tmp" "$app" --replay "$scratch/endless.script" > /dev/null &
  pid=$!
  # Wait until the run has made its directory, so the signal comes while frames run.
  for _ in $(seq 100); do [ -n "$(ls -A "$scratch/tmp")" ] && break; sleep 0.05; done
  kill -s "$signal" $pid
  wait $pid
  code=$?
  wanted=$((128 + $(kill -l "$signal")))
  [ $code -eq $wanted ] && [ -z "$(ls -A "$scratch/tmp")" ]
  verdict $? "signal-$signal" "exit $code (wanted $wanted), left $(ls -A "$scratch/tmp")"
  rm -rf "${scratch:?}/tmp/"*
done
set +m

# A FIFO in the save file's place neither hangs the launch nor is replaced.
mkdir -p "$scratch/fifo"
mkfifo "$scratch/fifo/savedata.ini"
expect fifo-save-file 0 '^1 room rm_start$' '' -- timeout 20 "$app" --data-dir "$scratch/fifo" --replay "$scratch/launch.script"
[ -p "$scratch/fifo/savedata.ini" ] || { echo "FAIL fifo-save-file: replaced"; failures=$((failures + 1)); }

# A full disk still starts and reads the progress; a read-only one is refused. Both need a mount of
# their own, which only a process that may make mount namespaces can have.
if unshare -m true 2> /dev/null; then
  printf '[save1]\nNextworkout=46379.5\n' > "$scratch/saved.ini"
  mkdir -p "$scratch/mnt"
  unshare -m bash -c '
    mount -t tmpfs -o size=64k tmpfs "$1/mnt" || exit 90
    mkdir "$1/mnt/full" && cp "$1/saved.ini" "$1/mnt/full/savedata.ini"
    dd if=/dev/zero of="$1/mnt/fill" bs=4096 2> /dev/null
    "$2" --data-dir "$1/mnt/full" --replay "$1/launch.script" > "$1/out" 2> "$1/err" || exit $?
    cmp -s "$1/saved.ini" "$1/mnt/full/savedata.ini" || exit 91' _ "$scratch" "$app"
  code=$?
  [ $code -eq 0 ] && grep -q '^1 room rm_start$' "$scratch/out"
  verdict $? full-disk "exit $code"
  unshare -m bash -c '
    mount -t tmpfs -o size=64k,ro tmpfs "$1/mnt" || exit 90
    "$2" --data-dir "$1/mnt" --replay "$1/launch.script" > "$1/out" 2> "$1/err"' _ "$scratch" "$app"
  code=$?
  [ $code -eq 2 ] && grep -q 'cannot write in it: Read-only file system$' "$scratch/err"
  verdict $? read-only-disk "exit $code"
else
  echo "skip full-disk and read-only-disk: no mount namespace for this user"
fi

expect version 0 '^corelyn [0-9]+\.[0-9]+' '' -- "$app" --version
expect store-command-and-replay 2 '' '^corelyn: --replay, --deliver-reminders and the store commands each run alone' -- "$app" --export - --replay "$scratch/launch.script"
expect export-without-file 2 '' '^corelyn: --export needs a file' -- "$app" --export
expect export-twice 2 '' '^corelyn: --export-csv cannot join another store command' -- "$app" --export - --export-csv -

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
