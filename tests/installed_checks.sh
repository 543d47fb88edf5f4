# Checks that the install test and the package test share, sourced by both: the installed app
# runs, from wherever its tree now is, with the build's own assets out of its sight.
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# A development setting would point the app at assets the install does not hold.
unset CORELYN_ASSET_DIR

# without_build_assets BUILD COMMAND...: runs COMMAND where the build's assets/ looks empty, in a
# mount namespace of its own, so that an app that still read them fails. Without namespaces
# (no privilege for them) COMMAND runs with them in sight.
without_build_assets() {
  local build=$1
  shift
  local empty
  empty=$(mktemp -d)
  local hide='mount --bind "$1" "$2" && shift 2 && exec "$@"'
  if unshare --mount true 2> /dev/null; then
    unshare --mount sh -c "$hide" sh "$empty" "$build/assets" "$@"
  elif unshare --mount --map-root-user true 2> /dev/null; then
    unshare --mount --map-root-user sh -c "$hide" sh "$empty" "$build/assets" "$@"
  else
    echo "note: no mount namespace, so the build's assets stay in sight"
    "$@"
  fi
  local status=$?
  rmdir "$empty"
  return $status
}

# run_window BUILD APP DATA-DIR [NAME=VALUE...]: the window app on SDL's dummy drivers, with the
# build's assets hidden and the variables given, for two seconds, then asked to quit as a window
# close would; it fails at once if it cannot find its images or fonts.
run_window() {
  local build=$1 app=$2 data=$3
  shift 3
  without_build_assets "$build" env "$@" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout --preserve-status -s INT 2 "$app" --data-dir "$data"
}

# check_installed_app USR BUILD SOURCE SCRATCH: the app installed under USR prints the build's
# version, backs up an empty store to standard output, replays as the build does and opens its
# window without the build's assets.
check_installed_app() {
  local usr=$1 build=$2 source=$3 scratch=$4
  local app=$usr/bin/corelyn
  local version
  version=$("$app" --version) || fail "--version"
  [ "$version" = "$("$build/corelyn" --version)" ] || fail "the installed app is $version"

  mkdir -p "$scratch/data"
  "$app" --export - --data-dir "$scratch/data" > "$scratch/backup.json" || fail "--export -"
  grep -q '"format": "corelyn-backup"' "$scratch/backup.json" || fail "--export - wrote: $(cat "$scratch/backup.json")"

  local script=$source/tests/replay/main_menu.script
  if ! "$app" --replay "$script" > "$scratch/trace"; then
    fail "the installed app cannot replay"
  elif ! diff -u "${script%.script}.trace" "$scratch/trace"; then
    fail "the installed app replays differently"
  fi

  run_window "$build" "$app" "$scratch/data" || fail "the installed window app"
}
