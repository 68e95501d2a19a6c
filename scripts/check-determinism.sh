#!/usr/bin/env bash
# Scans every capture of ../shared/streams three times with every analysis switched on and compares
# each later scan with the first: every output file byte for byte, every list's rows in order (the
# violation list's too, whose rows also come from the stream handlers' threads). CI runs the same
# test on a few small captures only.
# usage: scripts/check-determinism.sh [BUILD_DIR]   (default: build, configured in Release if new)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  ./scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_DESKTOP=OFF >/dev/null
fi
cmake --build "$dir" -j "${ORV_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target tests_app
ORV_SAME_OUTPUTS_ALL=1 "$dir/tests/tests_app" --gtest_filter='*SameOutputs*' --gtest_brief=1
