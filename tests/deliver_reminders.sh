#!/usr/bin/env bash
# --deliver-reminders with the app closed: on a private session bus with a stand-in notification
# service the newest due reminder arrives once and the later one stays, also when the service
# never answers; without any service nothing is lost.
set -uo pipefail
app=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# The reminder file as the app writes it, with fire times around the local time now, in days
# since 1899-12-30.
now=$(/usr/bin/python3 -c 'import datetime as d; t = d.datetime.now() - d.datetime(1899, 12, 30); print(t.days + t.seconds / 86400)')
write_reminders() {
  : > "$scratch/data/reminders.ini"
  local n=0
  for entry in "-2 Two days late." "-1 One day late." "1 Tomorrow."; do
    n=$((n + 1))
    printf '[reminder %d]\nFire=%s\nTitle="Time to Workout!"\nBody="%s"\nData="daily_reward"\n\n' \
      "$n" "$(/usr/bin/python3 -c "print($now + ${entry%% *})")" "${entry#* }" >> "$scratch/data/reminders.ini"
  done
}
mkdir "$scratch/data"

# Without a notification service the due reminders wait for the next run or launch.
write_reminders
cp "$scratch/data/reminders.ini" "$scratch/before.ini"
env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY "$app" --deliver-reminders --data-dir "$scratch/data" \
  || fail "without a service: exit $?"
cmp -s "$scratch/before.ini" "$scratch/data/reminders.ini" || fail "without a service the reminders changed"

# With one, the newest due reminder is shown once, over two runs, as the desktop expects it.
# A service that takes the reminder and never answers has it all the same: the run ends after a
# short wait, and the reminder is not shown again.
export app scratch here
for mode in answers hangs; do
  write_reminders
  # The last run's "ready" must not be read as this service's: the background job may open its
  # output only after the first look.
  rm -f "$scratch/shown" "$scratch/service-out"
  dbus-run-session -- bash -c '
    "$here/fake_notification_service.py" "$scratch/shown" $1 > "$scratch/service-out" &
    service=$!
    for _ in $(seq 100); do
      grep -q ready "$scratch/service-out" 2>/dev/null && break
      sleep 0.1
    done
    "$app" --deliver-reminders --data-dir "$scratch/data" && "$app" --deliver-reminders --data-dir "$scratch/data"
    status=$?
    kill "$service"
    exit $status
  ' service "$([ $mode = hangs ] && echo --hang)" 2>/dev/null || fail "$mode: exit $?"
  /usr/bin/python3 - "$scratch/shown" <<'PY' || fail "$mode: shown: $(cat "$scratch/shown" 2>/dev/null)"
import json, sys
notes = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert len(notes) == 1, notes
n = notes[0]
assert (n["app_name"], n["summary"], n["body"]) == ("Corelyn Dud Azevazo", "Time to Workout!", "One day late."), n
assert n["app_icon"] == "corelyn" and n["hints"]["desktop-entry"] == "corelyn", n
# Nothing is running that a click could bring to the front.
assert n["actions"] == [], n
PY
  grep -q 'Tomorrow' "$scratch/data/reminders.ini" || fail "$mode: the later reminder is gone"
  ! grep -q 'late' "$scratch/data/reminders.ini" || fail "$mode: a delivered reminder is still in the file"
done

[ "$failures" -eq 0 ] && echo "delivered once"
[ "$failures" -eq 0 ]
