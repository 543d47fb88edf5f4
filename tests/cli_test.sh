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
printf '{"format": "corelyn-backup", "version": 1, "total": 5}\n' > "$scratch/empty.json"
printf 'clock 2026-12-23 09:30\nwait 1\n' > "$scratch/launch.script"
printf 'wait 1\nbounce 3\n' > "$scratch/bad.script"

expect help 0 '^  -h, --help  ' '' -- "$app" --help
# A usage mistake gives its reason and where to read more, not the whole help.
expect usage-mistake 2 '' '^corelyn: unknown option "--fly"$' -- "$app" --fly
[ "$(cat "$scratch/err")" = "corelyn: unknown option \"--fly\"
Try 'corelyn --help' for more information." ]
verdict $? usage-mistake-has-two-lines "the mistake's message differs"
expect version-twice 2 '' '^corelyn: --version is given twice$' -- "$app" --version --version
expect value-after-equals 0 '^1 room rm_start$' '' -- "$app" --data-dir="$scratch/eq" --replay="$scratch/launch.script" --
[ -d "$scratch/eq" ]
verdict $? value-after-equals-made-the-directory "no directory $scratch/eq"
expect unknown-option 2 '' '^corelyn: unknown option "--fly"' -- "$app" --fly
expect option-without-value 2 '' '^corelyn: --data-dir needs a directory' -- "$app" --data-dir
expect option-as-value 2 '' '^corelyn: --replay needs a file' -- "$app" --replay --data-dir "$scratch/x"
expect repeated-option 2 '' '^corelyn: --replay is given twice' -- "$app" --replay "$scratch/launch.script" --replay "$scratch/launch.script"
expect repeated-help 2 '' '^corelyn: --help is given twice' -- "$app" -h --help
expect data-dir-under-a-file 2 '' '^corelyn: cannot use data directory "[^"]*/a-file/sub": cannot create it' -- "$app" --data-dir "$scratch/a-file/sub"
expect data-dir-is-a-file 2 '' "^corelyn: cannot use data directory" -- "$app" --data-dir "$scratch/a-file" --replay "$scratch/launch.script"
! grep -q usage "$scratch/err"
verdict $? reason-alone "a reason that is not about usage came with the usage text"
# Without --data-dir the app keeps its files under the user's data directory: the export reads the
# save file laid there (an export only reads, so it makes no directory).
lay_day() { mkdir -p "$1" && printf '[Dailytotal]\n0=%s\n' "$2" > "$1/savedata.ini"; }
lay_day "$scratch/home/.local/share/corelyn/dud-azevazo" 71
expect default-data-dir-under-home 0 '^1,,71\b' '' -- env -u XDG_DATA_HOME HOME="$scratch/home" "$app" --export-csv -
lay_day "$scratch/xdg/corelyn/dud-azevazo" 72
expect default-data-dir-under-xdg 0 '^1,,72\b' '' -- env XDG_DATA_HOME="$scratch/xdg" HOME="$scratch/home" "$app" --export-csv -
lay_day "$scratch/home2/.local/share/corelyn/dud-azevazo" 73
expect relative-xdg-is-ignored 0 '^1,,73\b' '' -- env XDG_DATA_HOME=relative HOME="$scratch/home2" "$app" --export-csv -
[ ! -e relative ]
verdict $? relative-xdg-made-under-home "a relative XDG_DATA_HOME was used"
expect default-data-dir-made-for-writing 0 '' '' -- env -u XDG_DATA_HOME HOME="$scratch/home4" "$app" --import "$scratch/empty.json"
test -f "$scratch/home4/.local/share/corelyn/dud-azevazo/savedata.ini"
verdict $? default-data-dir-made-under-home "no save file under \$HOME/.local/share"
# The reminder timer runs for every user: without a reminder file it returns at once and makes
# no directory.
expect deliver-without-reminders 0 '' '' -- "$app" --deliver-reminders --data-dir "$scratch/never"
expect deliver-without-data-dir 0 '' '' -- env -u XDG_DATA_HOME HOME="$scratch/home3" "$app" --deliver-reminders
[ ! -e "$scratch/never" ] && [ ! -e "$scratch/home3" ]
verdict $? deliver-makes-no-directory "$(ls -d "$scratch/never" "$scratch/home3" 2> /dev/null)"
expect missing-script 2 '' '^replay: cannot read "[^"]*none.script": No such file or directory$' -- "$app" --replay "$scratch/none.script"
expect script-is-a-directory 2 '' '^replay: cannot read "[^"]*": Is a directory$' -- "$app" --replay "$scratch"
expect bad-script-line 2 '' '^replay: line 2: unknown command "bounce"' -- "$app" --replay "$scratch/bad.script"
printf 'wait 1000000001\n' > "$scratch/long-wait.script"
expect wait-over-a-year 2 '' '^replay: line 1: wait takes a whole number of frames from 0 to 1000000000 \(about a year\)$' -- "$app" --replay "$scratch/long-wait.script"
stdin="$scratch/launch.script" expect script-from-stdin 0 '^1 create menu_screen$' '' -- "$app" --replay -
# A script is bounded as a save file is, so an endless source ends the run instead of the memory.
expect endless-device-script 2 '' '^replay: cannot read "/dev/zero": longer than 64 MiB$' -- "$app" --replay /dev/zero
expect endless-pipe-script 2 '' '^replay: cannot read "-": longer than 64 MiB$' -- bash -c 'yes | "$1" --replay -' _ "$app"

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

# A signal while the script's FIFO waits for a writer ends the run as the signal does.
mkfifo "$scratch/script.fifo"
"$app" --replay "$scratch/script.fifo" > /dev/null 2> "$scratch/err" &
pid=$!
sleep 0.5
kill -s TERM $pid
wait $pid
code=$?
[ $code -eq 143 ] && [ ! -s "$scratch/err" ]
verdict $? signal-while-opening-the-script "exit $code (wanted 143)"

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
  # An export only reads, so a read-only data directory serves it.
  unshare -m bash -c '
    mount -t tmpfs -o size=64k tmpfs "$1/mnt" || exit 90
    cp "$1/saved.ini" "$1/mnt/savedata.ini" && mount -o remount,ro "$1/mnt" || exit 91
    "$2" --data-dir "$1/mnt" --export - > "$1/out" 2> "$1/err"' _ "$scratch" "$app"
  code=$?
  [ $code -eq 0 ] && grep -q '"nextworkout": 46379.5' "$scratch/out"
  verdict $? export-from-a-read-only-disk "exit $code"
else
  echo "skip full-disk and read-only-disk: no mount namespace for this user"
fi

# Without a display the window app says so and ends, rather than running on unseen on SDL's
# offscreen driver; and prints nothing else, not even libwayland's complaint.
expect no-display 1 '' '^corelyn: cannot open the window: no display \(neither DISPLAY nor WAYLAND_DISPLAY is set\)$' -- \
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER timeout 20 "$app" --data-dir "$scratch/no-display"
[ "$(wc -l < "$scratch/err")" -eq 1 ]
verdict $? no-display-says-one-line "$(wc -l < "$scratch/err") lines"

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
# Hand-edited dates with what XML forbids, and sums past the largest number: the chart still reads
# as XML and renders.
mkdir "$scratch/hostile-history"
printf '[save1]\nDay=3\n[Date]\n0="5/3\357\277\276"\n1="\357\277\277"\n2="\357\267\220<&>"\n[Dailytotal]\n0=1.7e308\n1=1.5e308\n2=12\n' \
  > "$scratch/hostile-history/savedata.ini"
expect hostile-chart 0 '' '' -- timeout 20 "$app" --data-dir "$scratch/hostile-history" --export-chart "$scratch/hostile.svg"
grep -q '3 training days, ∞ sit-ups' "$scratch/hostile.svg" && ! grep -q "$(printf '\357\277[\276\277]')" "$scratch/hostile.svg" \
  && { ! command -v xmllint > /dev/null || xmllint --noout "$scratch/hostile.svg" 2> "$scratch/err"; } \
  && { ! command -v rsvg-convert > /dev/null || rsvg-convert "$scratch/hostile.svg" -o "$scratch/hostile.png" 2> "$scratch/err"; }
verdict $? hostile-chart-is-xml "the chart is not well-formed or does not render"
printf '{"format": "corelyn-backup", "version": 1,\n "progress": 140}\n' > "$scratch/bad.json"
expect import-refused 2 '' "^corelyn: \"$scratch/bad.json\": line 2: progress: 140 is not a progress code; the save file is unchanged$" -- "$app" --data-dir "$scratch/copy" --import "$scratch/bad.json"
# A file that cannot be read is named with the reason.
mkdir -p "$scratch/unreadable/dir/savedata.ini" "$scratch/unreadable/large" "$scratch/unreadable/fifo"
truncate -s 65M "$scratch/unreadable/large/savedata.ini"
mkfifo "$scratch/unreadable/fifo/savedata.ini"
while IFS='|' read -r name reason data_dir option; do
  expect "$name" 1 '' "^corelyn: cannot read \"[^\"]*\": $reason\$" -- "$app" --data-dir "$scratch/$data_dir" "$option"
done << EOF
import-missing-file|No such file or directory|copy|--import=$scratch/none.json
import-a-directory|Is a directory|copy|--import=$scratch
save-file-is-a-directory|Is a directory|unreadable/dir|--export-csv=-
save-file-too-large|larger than 64 MiB, which no save file is|unreadable/large|--export=-
save-file-is-a-fifo|not a regular file|unreadable/fifo|--export-chart=-
EOF

# A file name in a store command's message is quoted and cut, as replay messages quote text.
hostile_name="$scratch/missing/$(printf '\033[2J\nx')$(head -c 100000 /dev/zero | tr '\0' x)"
for option in --export --export-csv --export-chart --import; do
  "$app" --data-dir "$scratch/copy" "$option" "$hostile_name" > /dev/null 2> "$scratch/err"
  code=$?
  [ $code -eq 1 ] && [ "$(wc -c < "$scratch/err")" -le 300 ] && [ "$(wc -l < "$scratch/err")" -eq 1 ] \
    && ! grep -q "$(printf '\033')" "$scratch/err" \
    && grep -q '^corelyn: cannot [a-z]* "[^"]*\\u001b\[2J\\nx*" (and [0-9]* more bytes)' "$scratch/err"
  verdict $? "hostile-name$option" "exit $code, $(wc -c < "$scratch/err") bytes of message"
done

# An export goes where its name leads: a file is replaced crash-safely with the permissions any
# program gives a new file, a link's file is replaced and the link stays, and anything else (a FIFO,
# /dev/stdout, a process substitution, a device) is written in place and stays what it is.
mkdir "$scratch/out-dir"
(umask 027 && "$app" --data-dir "$scratch/store" --export "$scratch/out-dir/new.json")
[ "$(stat -c %a "$scratch/out-dir/new.json")" = 640 ]
verdict $? export-permissions "mode $(stat -c %a "$scratch/out-dir/new.json")"
echo old > "$scratch/out-dir/real.csv"
ln -s real.csv "$scratch/out-dir/link.csv"
expect export-through-a-link 0 '' '' -- "$app" --data-dir "$scratch/store" --export-csv "$scratch/out-dir/link.csv"
[ -L "$scratch/out-dir/link.csv" ] && grep -q '^2,2026-03-07,16' "$scratch/out-dir/real.csv"
verdict $? export-link-stays "$(ls -l "$scratch/out-dir")"
mkfifo "$scratch/out-dir/fifo"
timeout 20 cat "$scratch/out-dir/fifo" > "$scratch/out-dir/from-fifo" &
reader=$!
# An export into a FIFO without a reader fails at once, and the reader may not have opened its end
# yet: that failure is tried again.
for _ in $(seq 100); do
  "$app" --data-dir "$scratch/store" --export "$scratch/out-dir/fifo" > "$scratch/out" 2> "$scratch/err"
  code=$?
  { [ $code -ne 0 ] && grep -q 'No such device or address' "$scratch/err"; } || break
  sleep 0.05
done
[ $code -eq 0 ] && [ ! -s "$scratch/out" ] && [ ! -s "$scratch/err" ]
verdict $? export-into-a-fifo "exit $code"
wait $reader
[ -p "$scratch/out-dir/fifo" ] && cmp -s "$scratch/out-dir/from-fifo" "$scratch/backup.json"
verdict $? export-fifo-stays "$(ls -l "$scratch/out-dir")"
expect export-to-dev-stdout 0 '"total": 30.25' '' -- "$app" --data-dir "$scratch/store" --export /dev/stdout
"$app" --data-dir "$scratch/store" --export-csv >(cat > "$scratch/out-dir/substituted.csv") 2> "$scratch/err"
code=$?
for _ in $(seq 100); do [ -s "$scratch/out-dir/substituted.csv" ] && break; sleep 0.05; done
[ $code -eq 0 ] && grep -q '^2,2026-03-07,16' "$scratch/out-dir/substituted.csv"
verdict $? export-to-a-process-substitution "exit $code"
if mknod "$scratch/out-dir/null" c 1 3 2> /dev/null; then
  expect export-into-a-device 0 '' '' -- "$app" --data-dir "$scratch/store" --export "$scratch/out-dir/null"
  [ -c "$scratch/out-dir/null" ]
  verdict $? export-device-stays "$(ls -l "$scratch/out-dir/null")"
fi
[ -c /dev/null ] && [ -c /dev/full ]
verdict $? devices-untouched "$(ls -l /dev/null /dev/full)"

# A restore over a save file its owner cannot read leaves one the owner can read and write.
chmod 000 "$scratch/copy/savedata.ini"
expect import-over-an-unreadable-file 0 '' '' -- "$app" --data-dir "$scratch/copy" --import "$scratch/backup.json"
[ "$(stat -c %a "$scratch/copy/savedata.ini")" = 600 ]
verdict $? import-makes-it-readable "mode $(stat -c %a "$scratch/copy/savedata.ini")"

# A hand-made file with many entries the app never reads names the first ten and counts the rest.
mkdir "$scratch/many"
{ printf '[Dailytotal]\n'; for i in $(seq 25); do printf 'x%s=1\n' "$i"; done; } > "$scratch/many/savedata.ini"
expect left-out-entries-counted 0 '^day,date' '^corelyn: left out \[Dailytotal\] x1: ' -- "$app" --data-dir "$scratch/many" --export-csv -
[ "$(wc -l < "$scratch/err")" -eq 11 ] && [ "$(tail -1 "$scratch/err")" = "corelyn: left out 15 more entries" ]
verdict $? left-out-entries-cut "$(wc -l < "$scratch/err") lines"

[ "$failures" -eq 0 ]
