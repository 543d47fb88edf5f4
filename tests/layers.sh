#!/usr/bin/env bash
# The include arrows run one way: app -> tools and platforms -> screens -> shell -> store -> core.
# Each folder of src/ may include only the folders listed for it below; anything else is an arrow
# running back up, or sideways between two screens that never hand over to each other. The build
# refuses such an include too (each layer's library sees only the headers of those it links); this
# is the quick check that says which line is wrong.
set -uo pipefail
cd "$(dirname "$0")/../src"
failures=0

declare -A rules=(
  [core]="core"
  [store]="core store"
  [shell]="core store shell"
  # A screen folder: the shell and what it stands on, and the folders whose screens it creates.
  [outreach]="core store shell outreach"
  [training]="core store shell training outreach"
  [records]="core store shell records outreach"
  # The settings rewrite the progress code by the programme's own rules.
  [settings]="core store shell settings training"
  # The tools on the save store read the programme to work out each day's level.
  [backup]="core store training backup"
  [platform/common]="core platform/common"
  [platform/desktop]="core store platform/common platform/desktop"
  [platform/replay]="core store shell platform/common platform/desktop platform/replay"
  [platform/sdl]="core store shell platform/common platform/desktop platform/sdl"
  [platform/web]="core store shell platform/common platform/web"
  # The app's room table and tools need no platform; main hands the run to a tool, the reminder
  # delivery or the window module, and the module to the window or the replay.
  [app]="core store shell outreach training records settings backup app"
  [app/main.cpp]="core store backup platform/desktop app"
  [app/window_module.cpp]="core store shell platform/common platform/desktop platform/replay platform/sdl app"
  # The browser's entry points hand the run to the web page, or to the replay under Node.js.
  [app/web/page_main.cpp]="core store shell platform/common platform/web app"
  # The backups of the page's links, a module of their own that the page loads after its first frame.
  [app/web/backup_main.cpp]="core store backup"
  [app/web/replay_main.cpp]="core store shell platform/common platform/desktop platform/replay app"
)

# The rule a source file follows: its own where it has one, else its folder's (platform/X for
# the platforms, else the first folder).
folder_of() {
  if [ -n "${rules[$1]+set}" ]; then
    echo "$1"
    return
  fi
  case $1 in
    platform/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "${1%%/*}" ;;
  esac
}

while IFS= read -r file; do
  folder=$(folder_of "$file")
  if [ -z "${rules[$folder]+set}" ]; then
    echo "FAIL src/$file: the folder src/$folder has no rule in tests/layers.sh; add one"
    failures=$((failures + 1))
    continue
  fi
  while IFS= read -r hit; do
    line=${hit%%:*}
    target=${hit#*\"}
    target=${target%%\"*}
    ok=0
    case $target in
      */*) for allowed in ${rules[$folder]}; do
             case $target in "$allowed"/*) ok=1 ;; esac
           done ;;
    esac
    # A path that climbs out of its folder dodges every rule.
    case $target in *..*) ok=0 ;; esac
    if [ $ok -eq 0 ]; then
      echo "FAIL src/$file:$line includes \"$target\"; src/$folder may include only: ${rules[$folder]//$'\n'/ }"
      failures=$((failures + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

[ "$failures" -eq 0 ] && echo "every include runs down the layers"
[ "$failures" -eq 0 ]
