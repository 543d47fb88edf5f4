#!/usr/bin/env bash
# The include arrows run one way: app -> platforms -> screens -> store -> core. Each folder may
# include only the folders listed for it; anything else is an arrow running back up.
set -uo pipefail
cd "$(dirname "$0")/../src"
failures=0

# allowed FOLDER PREFIXES...: every '#include "X/..."' in FOLDER must start with one of PREFIXES.
allowed() {
  local folder=$1
  shift
  while IFS= read -r hit; do
    local file=${hit%%:*}
    local target=${hit#*\"}
    target=${target%%\"*}
    local ok=0
    for prefix in "$@"; do
      case $target in "$prefix"/*) ok=1 ;; esac
    done
    if [ $ok -eq 0 ]; then
      echo "FAIL $file includes $target"
      failures=$((failures + 1))
    fi
  done < <(grep -rn '#include "' "$folder" 2>/dev/null)
}

screens=(core store shell training records settings outreach)
allowed core core
allowed store core store
for folder in shell training records settings outreach; do
  allowed "$folder" "${screens[@]}"
done
allowed platform/desktop core store training platform/desktop
allowed platform/replay "${screens[@]}" platform/desktop platform/replay
allowed platform/sdl "${screens[@]}" platform/desktop platform/sdl

[ "$failures" -eq 0 ] && echo "every include runs down the layers"
[ "$failures" -eq 0 ]
