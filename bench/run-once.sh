#!/usr/bin/env bash
# Runs one benchmark program once, as the tests do (bench/CMakeLists.txt): it passes when the
# program ends with status 0 and its last line is its machine-readable figures, name=number pairs
# beginning with the name given; how fast it was is not judged. Without the capture it reads it is
# skipped (status 77).
# usage: bench/run-once.sh FIRST_NAME CAPTURE|- PROGRAM [ARGS...]
set -uo pipefail
first="$1"
capture="$2"
shift 2
program=$(basename "$1")
if [ "$capture" != - ] && [ ! -f "$capture" ]; then
  # As GoogleTest words a skip, so that scripts/test.sh counts it with its reason.
  echo "run-once.sh: Skipped"
  echo "$program needs the capture $capture, which is not there"
  exit 77
fi
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then
  echo "run-once.sh: $program ended with status $status" >&2
  exit 1
fi
number='-?[0-9]+(\.[0-9]+)?'
if ! printf '%s\n' "$output" | tail -n 1 | grep -Eq "^$first=$number( [a-z_]+=$number)*\$"; then
  echo "run-once.sh: the last line of $program is not its figures ($first=...)" >&2
  exit 1
fi
