#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs the demultiplexer benchmark: a real
# capture repeated to 1 GiB in a temporary folder, scanned, and compared with a plain read.
# usage: scripts/bench.sh [--capture FILE] [--size-mib N] [--dir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_BUILD_DESKTOP=OFF >/dev/null
exec build-bench/bench/bench_demux "$@"
