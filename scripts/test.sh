#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then runs the suite once more
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

echo "== Build and test (Release)"
./scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

# The desktop's tests run in the first pass; the sanitizer pass covers the engine, where all
# stream parsing happens, so that the whole run stays short on a two-core machine.
echo "== Build and test under ASan+UBSan"
./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF -DORV_BUILD_DESKTOP=OFF
(cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j "$jobs")
