#!/usr/bin/env bash
# Replay's shot line: a 640 x 960 PNG of the last frame, and a failed write stops the run with 1,
# whether the file's directory is missing, its disk is full or it is a device that takes nothing;
# a full disk leaves no half picture and the old file as it was, and a device is never replaced.
set -uo pipefail
app=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# verdict STATUS NAME DETAIL: counts a failure, with DETAIL and the run's messages, unless STATUS is 0.
verdict() {
  if [ "$1" -eq 0 ]; then
    echo "ok   $2"
  else
    echo "FAIL $2: $3"; cat "$scratch/err"
    failures=$((failures + 1))
  fi
}

# shoot FILE: a replay that shoots the menu to FILE and then runs one frame more.
shoot() {
  printf 'wait 3\nshot %s\nwait 1\ndump\n' "$1" | "$app" --replay - > "$scratch/trace" 2> "$scratch/err"
}

png_size() {
  /usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24])) if d[:8]==b"\x89PNG\r\n\x1a\n" else print("not a png")' "$1" 2>&1
}

shoot "$scratch/menu.png"
code=$?
size=$(png_size "$scratch/menu.png")
[ "$code" -eq 0 ] && [ "$size" = "640 960" ] && grep -q '^4 ' "$scratch/trace"
verdict $? "shot writes a 640 x 960 PNG and the run goes on" "exit $code, size '$size'"

# failed NAME FILE REASON: the shot of FILE stops the run with 1 before the next frame, naming
# FILE as replay messages quote it, and REASON.
failed() {
  local quoted
  quoted=$(/usr/bin/python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$2")
  [ "$code" -eq 1 ] && grep -qxF "replay: line 2: cannot write $quoted: $3" "$scratch/err" \
    && ! grep -q '^4 ' "$scratch/trace"
  verdict $? "$1" "exit $code"
}

shoot "$scratch/missing/menu.png"
code=$?
failed "a shot into a missing directory stops the run with 1" "$scratch/missing/menu.png" "No such file or directory"

# A hostile name comes back escaped and cut, never as it stands.
long_name="$scratch/missing/$(printf '\033[2J')$(head -c 100000 /dev/zero | tr '\0' x).png"
shoot "$long_name"
code=$?
[ "$code" -eq 1 ] && [ "$(wc -c < "$scratch/err")" -le 300 ] && ! grep -q "$(printf '\033')" "$scratch/err" \
  && grep -q '^replay: line 2: cannot write "[^"]*\\u001b\[2Jx*" (and [0-9]* more bytes): ' "$scratch/err"
verdict $? "a hostile name is quoted and cut" "exit $code, $(wc -c < "$scratch/err") bytes of message"

# A device that takes nothing, in the test's own directory: written in place, never replaced.
if mknod "$scratch/full" c 1 7 2> /dev/null; then
  shoot "$scratch/full"
  code=$?
  failed "a shot to a full device stops the run with 1" "$scratch/full" "No space left on device"
  [ -c "$scratch/full" ]
  verdict $? "the full device is still a device" "$(ls -l "$scratch/full")"
else
  echo "skip a shot to a full device: no device nodes may be made here"
fi
[ -c /dev/full ] && [ -c /dev/null ]
verdict $? "/dev/full and /dev/null are still devices" "$(ls -l /dev/full /dev/null)"

# A full disk needs a mount of its own, which only a process that may make mount namespaces can have.
if unshare -m true 2> /dev/null; then
  mkdir "$scratch/mnt"
  printf 'an older picture\n' > "$scratch/old.png"
  export app scratch
  unshare -m bash -c '
    mount -t tmpfs -o size=64k tmpfs "$scratch/mnt" || exit 90
    cp "$scratch/old.png" "$scratch/mnt/old.png"
    dd if=/dev/zero of="$scratch/mnt/fill" bs=4096 2> /dev/null
    for name in old new; do
      printf "wait 3\nshot %s\nwait 1\ndump\n" "$scratch/mnt/$name.png" | "$app" --replay - > "$scratch/trace-$name" 2> "$scratch/err-$name"
      echo $? > "$scratch/code-$name"
    done
    ls -A "$scratch/mnt" > "$scratch/left"
    cmp -s "$scratch/old.png" "$scratch/mnt/old.png" || exit 91'
  mounted=$?
  for name in old new; do
    cp "$scratch/err-$name" "$scratch/err"
    cp "$scratch/trace-$name" "$scratch/trace"
    code=$(cat "$scratch/code-$name")
    failed "a shot over the $name file on a full disk stops the run with 1" "$scratch/mnt/$name.png" \
      "No space left on device"
  done
  [ "$mounted" -eq 0 ] && [ "$(cat "$scratch/left")" = "$(printf 'fill\nold.png')" ]
  verdict $? "a full disk keeps the old picture and gets no half one" "status $mounted, left $(cat "$scratch/left")"
else
  echo "skip a shot on a full disk: no mount namespace for this user"
fi

[ "$failures" -eq 0 ]
