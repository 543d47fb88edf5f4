#!/usr/bin/env bash
# The build refuses a screen table with a fault and an include that runs up a layer. Each case of
# build_refuses/cases.cpp is compiled alone with the include directories that the shell's library
# sees; every case but the sound one must fail, and the compiler's message must name its fault.
set -uo pipefail
compiler=$1
layers=$2
cases=$(dirname "$0")/build_refuses/cases.cpp
flags=(-std=c++20 -fsyntax-only -I"$layers/corelyn_core" -I"$layers/corelyn_store" -I"$layers/corelyn_shell")
failures=0

for name in a_sound_table an_armed_band_on_a_screen_without_arming a_screen_armed_but_no_band_waits_for_it \
            two_bands_overlap an_image_reaches_outside_its_band No_such_file_or_directory; do
  output=$("$compiler" "${flags[@]}" "-DCASE_$name" "$cases" 2>&1)
  status=$?
  if [ "$name" = a_sound_table ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL $name does not compile:"; echo "$output"
      failures=$((failures + 1))
    else
      echo "ok   $name compiles"
    fi
  elif [ $status -eq 0 ] || ! grep -q "${name//_/ }\|$name" <<< "$output"; then
    echo "FAIL $name: the build did not refuse it by name:"; echo "$output" | head -20
    failures=$((failures + 1))
  else
    echo "ok   $name is refused: $(grep -m1 'error' <<< "$output" | sed 's/^.*error: //')"
  fi
done
[ "$failures" -eq 0 ]
