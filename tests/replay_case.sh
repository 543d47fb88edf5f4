#!/usr/bin/env bash
# Runs one replay script and compares its trace with the expected one beside it.
set -euo pipefail
app=$1
script=$2
expected=${script%.script}.trace
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$app" --replay "$script" > "$actual"
diff -u "$expected" "$actual"
