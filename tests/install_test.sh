#!/usr/bin/env bash
# Installs the build under a scratch prefix and checks that every file lands where the desktop
# looks for it, that the launcher entry, the software centre entry, the man page and the reminder
# timer's units are sound, and that the installed app runs once its tree has moved, from its own
# files alone.
set -uo pipefail
build=$1
source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
. "$source/tests/installed_checks.sh"

if ! cmake --install "$build" --prefix "$root/usr" > "$root/install.log" 2>&1; then
  cat "$root/install.log"
  fail "cmake --install"
fi
usr=$root/usr
metainfo=$usr/share/metainfo/app.corelyn.dudazevazo.metainfo.xml

# A prefix other than /usr or /usr/local puts the user units where systemd reads a home prefix's.
units=$usr/share/systemd/user
for file in \
  bin/corelyn \
  share/corelyn/snd_click.wav \
  share/corelyn/snd_rest_over.wav \
  share/corelyn/fonts/DejaVuSans.ttf \
  share/corelyn/fonts/DejaVuSans-Bold.ttf \
  share/corelyn/fonts/LICENSE \
  share/corelyn/images/spr_icon_0@1x.png \
  share/corelyn/images/spr_icon_0@3x.png \
  share/applications/corelyn.desktop \
  share/metainfo/app.corelyn.dudazevazo.metainfo.xml \
  share/man/man1/corelyn.1.gz \
  share/doc/corelyn/copyright \
  share/doc/corelyn/changelog.gz \
  share/icons/hicolor/scalable/apps/corelyn.svg \
  share/systemd/user/corelyn-reminders.service \
  share/systemd/user/corelyn-reminders.timer; do
  [ -s "$usr/$file" ] || fail "missing $file"
done
for size in 16 24 32 48 64 128 256 512; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/corelyn.png
  # A PNG's width and height stand at bytes 17 to 24 of its header.
  dimensions=$(od -An -tx1 -j16 -N8 "$icon" 2>/dev/null | tr -d ' \n')
  [ "$dimensions" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "icon ${size}x${size}: ${dimensions:-missing}"
done
[ -x "$usr/bin/corelyn" ] || fail "bin/corelyn is not executable"
# The window module, in the library directory of the package's own.
module=$(find "$usr/lib" -path '*/corelyn/corelyn-window.so' -type f)
[ -n "$module" ] || fail "missing lib/…/corelyn/corelyn-window.so"

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$usr/share/applications/corelyn.desktop" || fail "the launcher entry is not valid"
fi
# The notifications name this entry and its icon; the desktop then lists the app among those that notify.
grep -qx 'X-GNOME-UsesNotifications=true' "$usr/share/applications/corelyn.desktop" \
  || fail "the launcher entry does not say the app sends notifications"
grep -qx 'Icon=corelyn' "$usr/share/applications/corelyn.desktop" || fail "the launcher entry's icon is not corelyn"
if command -v appstreamcli > /dev/null; then
  verdict=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "the software centre entry: $verdict"
else
  echo "note: no appstreamcli, so the software centre entry is not validated"
fi
version=$("$usr/bin/corelyn" --version)
newest_release=$(grep -m1 -o '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[ "corelyn $newest_release" = "$version" ] || fail "the newest release in the metainfo is $newest_release, not of $version"
newest_change=$(zcat "$usr/share/doc/corelyn/changelog.gz" | sed -n '1s/^corelyn (\([^)]*\)).*/\1/p')
[ "corelyn $newest_change" = "$version" ] || fail "the changelog's newest entry is ${newest_change:-missing}, not of $version"
# Software centres show the pictures of docs/ that the project's pages publish.
for shot in $(grep -o '<image[^>]*>[^<]*' "$metainfo" | sed 's/.*>//'); do
  [ -f "$source/docs/$(basename "$shot")" ] || fail "the screenshot $shot is not in docs/"
done

# The copyright file carries LICENSE's terms word for word.
terms=$(sed -n '/^Permission/,$p' "$source/LICENSE")
carried=$(sed -n '/^ Permission/,$p' "$usr/share/doc/corelyn/copyright" | sed 's/^ //; s/^\.$//')
[ "$terms" = "$carried" ] || fail "the copyright file's terms differ from LICENSE: $(diff <(echo "$terms") <(echo "$carried"))"

man_page=$(zcat "$usr/share/man/man1/corelyn.1.gz")
grep -q "\"${version}\"" <<< "$man_page" || fail "the man page is not of $version"
if command -v groff > /dev/null; then
  warnings=$(groff -man -ww -z <<< "$man_page" 2>&1)
  [ -z "$warnings" ] || fail "the man page: $warnings"
fi
# Dated by the release it describes, with every option of --help and every variable the app reads.
release_date=$(date -u -d "$(zcat "$usr/share/doc/corelyn/changelog.gz" | grep -m1 '^ -- ' | sed 's/.*>  //')" +%F)
grep -q "^\.TH CORELYN 1 \"$release_date\"" <<< "$man_page" || fail "the man page is not dated $release_date"
page_text=$(sed 's/\\-/-/g' <<< "$man_page")
for option in $("$usr/bin/corelyn" --help | grep -oE '^  (-h, )?--[a-z-]+' | sed 's/^  //; s/^-h, //'); do
  grep -q -- "$option" <<< "$page_text" || fail "the man page lacks $option"
done
environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH [^E]/p' <<< "$page_text")
for variable in HOME DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_AUDIODRIVER $(grep -rhoE 'getenv\("[A-Z_]+"\)' "$source/src" | cut -d'"' -f2); do
  grep -qE "^\.BR? (.*\<)?$variable\>" <<< "$environment" || fail "the man page's ENVIRONMENT lacks $variable"
done

grep -qx "ExecStart=$usr/bin/corelyn --deliver-reminders" "$units/corelyn-reminders.service" \
  || fail "the service does not run the installed app: $(grep ExecStart "$units/corelyn-reminders.service")"
# Each user enables the timer; a link installed beside it would enable it for all, past disabling.
links=$(find "$usr" -name '*.wants' -o -type l)
[ -z "$links" ] || fail "the install enables something by a link: $links"
if command -v systemd-analyze > /dev/null; then
  mkdir -m 700 "$root/runtime"
  verdict=$(XDG_RUNTIME_DIR="$root/runtime" systemd-analyze --user verify --man=no \
    "$units/corelyn-reminders.timer" "$units/corelyn-reminders.service" 2>&1) && [ -z "$verdict" ] \
    || fail "the units: $verdict"
fi

# Staged for a package under /usr/local, the units go where systemd reads packages' user units,
# and the service names the executable where it will be, not where it was staged.
if DESTDIR="$root/staged" cmake --install "$build" --prefix /usr/local > "$root/staged.log" 2>&1; then
  grep -qx "ExecStart=/usr/local/bin/corelyn --deliver-reminders" \
    "$root/staged/usr/local/lib/systemd/user/corelyn-reminders.service" \
    || fail "the staged service: $(cat "$root/staged/usr/local/lib/systemd/user/corelyn-reminders.service")"
else
  cat "$root/staged.log"
  fail "DESTDIR=... cmake --install --prefix /usr/local"
fi

# The installed tree moves whole and needs nothing of the build: it runs from its new place with
# the build's assets hidden.
mkdir "$root/elsewhere"
mv "$usr" "$root/elsewhere/tree"
moved=$root/elsewhere/tree
check_installed_app "$moved" "$build" "$source" "$root/run"

# refuses_window WHAT PATTERN: the copy in lone/ opens no window and says what PATTERN matches.
refuses_window() {
  if run_window "$build" "$root/lone/bin/corelyn" "$root/run/data" 2> "$root/lone.err"; then
    fail "$1 opened a window"
  elif ! grep -q "$2" "$root/lone.err"; then
    fail "$1 says: $(cat "$root/lone.err")"
  fi
}

# The executable alone cannot load the window, and says so, while its store commands still work.
mkdir -p "$root/lone/bin"
cp "$moved/bin/corelyn" "$root/lone/bin/corelyn"
refuses_window "the executable without its window module" "^corelyn: cannot load the window: .*corelyn-window.so"
"$root/lone/bin/corelyn" --data-dir "$root/run/data" --export - > /dev/null \
  || fail "the executable without its window module cannot export"
# With the module where it looks but without the shared tree, it finds no assets and says where
# they should be, unless CORELYN_ASSET_DIR points at some.
module_dir=${module#"$usr"/}
module_dir=${module_dir%/*}
mkdir -p "$root/lone/$module_dir"
cp "$moved/$module_dir/corelyn-window.so" "$root/lone/$module_dir/"
refuses_window "the executable alone" "^corelyn: cannot find image $root/lone/share/corelyn/images/"
run_window "$build" "$root/lone/bin/corelyn" "$root/run/data" CORELYN_ASSET_DIR="$moved/share/corelyn" \
  || fail "the executable alone with CORELYN_ASSET_DIR"

[ "$failures" -eq 0 ] && echo "installed and ran"
[ "$failures" -eq 0 ]
