#!/usr/bin/env bash
# Installs the build under a scratch prefix and checks that every file lands where the desktop
# looks for it, that the reminder timer's units are sound, and that the installed app runs.
set -uo pipefail
build=$1
source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$root/usr" > "$root/install.log" 2>&1; then
  cat "$root/install.log"
  fail "cmake --install"
fi
usr=$root/usr

for file in \
  bin/corelyn \
  share/corelyn/snd_click.wav \
  share/corelyn/snd_rest_over.wav \
  share/corelyn/fonts/DejaVuSans.ttf \
  share/corelyn/fonts/DejaVuSans-Bold.ttf \
  share/corelyn/images/spr_icon_0@1x.png \
  share/corelyn/images/spr_icon_0@3x.png \
  share/applications/corelyn.desktop \
  share/man/man1/corelyn.1 \
  share/icons/hicolor/scalable/apps/corelyn.svg \
  lib/systemd/user/corelyn-reminders.service \
  lib/systemd/user/corelyn-reminders.timer \
  lib/systemd/user/timers.target.wants/corelyn-reminders.timer; do
  [ -s "$usr/$file" ] || fail "missing $file"
done
for size in 16 24 32 48 64 128 256 512; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/corelyn.png
  # A PNG's width and height stand at bytes 17 to 24 of its header.
  dimensions=$(od -An -tx1 -j16 -N8 "$icon" 2>/dev/null | tr -d ' \n')
  [ "$dimensions" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "icon ${size}x${size}: ${dimensions:-missing}"
done
[ -x "$usr/bin/corelyn" ] || fail "bin/corelyn is not executable"

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$usr/share/applications/corelyn.desktop" || fail "the launcher entry is not valid"
fi
if command -v groff > /dev/null; then
  warnings=$(groff -man -ww -z "$usr/share/man/man1/corelyn.1" 2>&1)
  [ -z "$warnings" ] || fail "the man page: $warnings"
fi

units=$usr/lib/systemd/user
grep -qx "ExecStart=$usr/bin/corelyn --deliver-reminders" "$units/corelyn-reminders.service" \
  || fail "the service does not run the installed app: $(grep ExecStart "$units/corelyn-reminders.service")"
[ "$(readlink "$units/timers.target.wants/corelyn-reminders.timer")" = ../corelyn-reminders.timer ] \
  || fail "the timer is not enabled by its link"
if command -v systemd-analyze > /dev/null; then
  mkdir -m 700 "$root/runtime"
  verdict=$(XDG_RUNTIME_DIR="$root/runtime" systemd-analyze --user verify --man=no \
    "$units/corelyn-reminders.timer" "$units/corelyn-reminders.service" 2>&1) && [ -z "$verdict" ] \
    || fail "the units: $verdict"
fi

version=$("$usr/bin/corelyn" --version) || fail "--version"
grep -q "\"${version}\"" "$usr/share/man/man1/corelyn.1" || fail "the man page is not of $version"

# The installed binary replays a script as the build does.
script=$source/tests/replay/main_menu.script
if ! "$usr/bin/corelyn" --replay "$script" > "$root/trace"; then
  fail "the installed app cannot replay"
elif ! diff -u "${script%.script}.trace" "$root/trace"; then
  fail "the installed app replays differently"
fi

# The installed window app finds its images, fonts and sound and runs on dummy drivers.
mkdir "$root/data"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s INT 2 \
  "$usr/bin/corelyn" --data-dir "$root/data" || fail "the installed window app"

[ "$failures" -eq 0 ] && echo "installed and ran"
[ "$failures" -eq 0 ]
