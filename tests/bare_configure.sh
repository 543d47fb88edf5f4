#!/usr/bin/env bash
# The installing commands of the README on a machine without the test libraries: a build
# configured with BUILD_TESTING=OFF, and the benchmarks left at their default, must not look for
# GoogleTest or Google Benchmark at all.
set -uo pipefail
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! cmake -S "$source" -B "$scratch" -DBUILD_TESTING=OFF \
     -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON > "$scratch/log" 2>&1; then
  cat "$scratch/log"
  echo "FAIL the app does not configure without the test libraries"
  exit 1
fi
echo "configured without the test libraries"
