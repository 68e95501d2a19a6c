#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, runs the tests that read the developers'
# captures once more without them (each must skip), then runs the suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails when the desktop's tests were not built or
# a test left anything in the temporary folder, and says how many tests were skipped and why.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

# Says how many tests of the last run in BUILD_DIR were skipped, and why: GoogleTest prints the
# reason on the line after "<file>:<line>: Skipped"; paths in it are shown as <path>, so that one
# missing folder reads as one reason.
report_skipped() {
  local dir="$1" log="$1/Testing/Temporary/LastTest.log" reasons
  [ -f "$log" ] || return 0
  reasons=$(grep -E -A1 ': Skipped$' "$log" | grep -v -E ': Skipped$|^--$' \
              | sed -E 's#[^ ]*/[^ ]*#<path>#g' || true)
  if [ -z "$reasons" ]; then
    echo "== $dir: no test was skipped"
    return 0
  fi
  echo "== $dir: $(printf '%s\n' "$reasons" | wc -l) tests were skipped; why:"
  printf '%s\n' "$reasons" | sort | uniq -c | sort -rn | sed 's/^ */   /'
  if [ ! -d ../shared/streams ]; then
    echo "   (the real captures are read from ../shared/streams, which this clone does not have)"
  fi
}

# Runs every test of BUILD_DIR with the given environment, in a temporary folder of the run's own
# (TMPDIR), and fails when a test left anything there: each test keeps what it writes inside a
# temporary folder of its own and removes it.
run_tests() {
  local dir="$1" tmp status=0 left
  shift
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/orv-test-run.XXXXXX")
  (cd "$dir" && env TMPDIR="$tmp" "$@" ctest --output-on-failure -j "$jobs") || status=$?
  report_skipped "$dir"
  left=$(cd "$tmp" && find . -mindepth 1 -maxdepth 3 | sort)
  rm -rf "$tmp"
  if [ -n "$left" ]; then
    echo "test.sh: the tests of $dir left this in the temporary folder:" >&2
    printf '%s\n' "$left" | head -20 | sed 's/^/   /' >&2
    [ "$status" -ne 0 ] || status=1
  fi
  return "$status"
}

# Runs one test program with ORV_STREAMS_DIR naming a folder that does not exist; prints
# "<skipped> <program>" when it passed, its output's end when it failed.
run_without_captures_one() {
  local program="$1" log
  log="$TMPDIR/$(basename "$program").log"
  if (cd "$(dirname "$program")" && "$program" >"$log" 2>&1); then
    # GoogleTest: "[  SKIPPED ] N tests, listed below:"; Qt Test: "Totals: a passed, b failed, c skipped".
    echo "$(sed -n -E 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:.*/\1/p; s/^Totals: .* ([0-9]+) skipped.*/\1/p' "$log" |
            head -1 | grep . || echo 0) $program"
    rm -f "$log"
  else
    echo "test.sh: $program failed without the captures; the end of its output:" >&2
    tail -30 "$log" | sed 's/^/   /' >&2
    rm -f "$log"
    return 1
  fi
}
export -f run_without_captures_one

# A clone without the developers' captures passes too: every test program that reads them runs once
# more with ORV_STREAMS_DIR naming a folder that does not exist, each test of a capture then skips
# saying why, and the run fails when one fails instead, or leaves anything in the temporary folder.
run_without_captures() {
  local dir="$1" tmp status=0 results left skipped
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/orv-no-captures.XXXXXX")
  results=$(grep . "$dir/capture-test-programs.txt" |
            env TMPDIR="$tmp" ORV_STREAMS_DIR="$tmp/no-captures-here" QT_QPA_PLATFORM=offscreen \
                XDG_RUNTIME_DIR="$PWD/$dir/desktop/test-runtime" \
                xargs -P "$jobs" -I{} bash -c 'run_without_captures_one "$1"' _ {}) || status=1
  skipped=$(printf '%s\n' "$results" | awk '{ n += $1 } END { print n + 0 }')
  echo "== $dir, the programs that read captures, without them: $(printf '%s\n' "$results" | grep -c .) passed," \
       "$skipped tests skipped"
  left=$(cd "$tmp" && find . -mindepth 1 -maxdepth 3 | sort)
  rm -rf "$tmp"
  if [ -n "$left" ]; then
    echo "test.sh: the tests of $dir left this in the temporary folder without the captures:" >&2
    printf '%s\n' "$left" | head -20 | sed 's/^/   /' >&2
    status=1
  fi
  if [ "$status" -eq 0 ] && [ "$skipped" -eq 0 ]; then
    echo "test.sh: no test of $dir skipped without the captures: capture-test-programs.txt lists none" >&2
    status=1
  fi
  return "$status"
}

echo "== Build and test (Release)"
./scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_DESKTOP=ON
desktop_tests=$(cd build && ctest -N | grep -c ' tests_desktop_' || true)
if [ "$desktop_tests" -eq 0 ]; then
  echo "test.sh: the desktop's tests were not built (is Qt 6 installed? see ./scripts/deps.sh)" >&2
  exit 1
fi
release_status=0
run_tests build QT_QPA_PLATFORM=offscreen || release_status=$?
run_without_captures build || release_status=1
[ "$release_status" -eq 0 ] || exit "$release_status"

# The desktop's tests run in the first pass; the sanitizer pass covers the engine, where all
# stream parsing happens, so that the whole run stays short on a two-core machine. Line tables
# (-g1) are all a sanitizer report needs for file and line, and compile in half the time of -g.
# The engine is optimised (-O1, which keeps the reports exact): the tests run twice as fast, and
# their own code, left unoptimised, compiles faster than the time that would save.
echo "== Build and test under ASan+UBSan"
./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  -DORV_ENGINE_OPTIONS=-O1 -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF -DORV_BUILD_DESKTOP=OFF
run_tests build-asan ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
