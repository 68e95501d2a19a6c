#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then runs the suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails when the desktop's tests were not built,
# and says how many tests were skipped and why.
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

echo "== Build and test (Release)"
./scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_DESKTOP=ON
desktop_tests=$(cd build && ctest -N | grep -c ' tests_desktop_' || true)
if [ "$desktop_tests" -eq 0 ]; then
  echo "test.sh: the desktop's tests were not built (is Qt 6 installed? see ./scripts/deps.sh)" >&2
  exit 1
fi
status=0
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs") || status=$?
report_skipped build
[ "$status" -eq 0 ] || exit "$status"

# The desktop's tests run in the first pass; the sanitizer pass covers the engine, where all
# stream parsing happens, so that the whole run stays short on a two-core machine. Line tables
# (-g1) are all a sanitizer report needs for file and line, and compile in half the time of -g.
echo "== Build and test under ASan+UBSan"
./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF -DORV_BUILD_DESKTOP=OFF
status=0
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   ctest --output-on-failure -j "$jobs") || status=$?
report_skipped build-asan
exit "$status"
