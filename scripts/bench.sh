#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench or $ORV_BENCH_BUILD) and runs one of them on a real
# capture repeated to 1 GiB in a temporary folder, compared with a plain read of the same file:
#   demux (default)  bench_demux: file source, packet ring, demultiplexer, section assembly
#   si               bench_si: the whole engine, every SI table delivered to a counting listener
#   handlers         bench_handlers: the subtitle (or, with --handlers teletext, teletext and VBI;
#                    with --handlers audio, audio) handlers of a capture, each on its PES filter and
#                    worker, writing their files
#   carousel         bench_carousel: one DSM-CC carousel handler (test-206.1.ts, PID 0x1C21, MHEG-5)
#   extract          bench_extract: the whole engine with hidden PIDs dumped and a program extracted
#   full             bench_road: the whole engine with every analysis switched on, writing its files;
#                    without options it runs test-108.ts and then the handler-rich test-206.1.ts
#   hostile          bench_hostile: the hostile streams of the tests' helper, every analysis on; the
#                    bytes, files, peak RSS, scan time and the time from an abort to the scan's end,
#                    checked against the engine's bounds (exits 1 past one)
# usage: scripts/bench.sh [demux|si|handlers|carousel|extract|full] [--capture FILE] [--size-mib N] [--dir DIR]
#                         [--input FILE] [--rounds N] [--handlers subtitles|teletext|audio] [--pid N --mode N]
#                         [--program N]
#        scripts/bench.sh hostile [--dir DIR] [--only NAME] [--abort-after SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
program=bench_demux
case "${1:-}" in
  demux) shift ;;
  si) program=bench_si; shift ;;
  handlers) program=bench_handlers; shift ;;
  carousel) program=bench_carousel; shift ;;
  extract) program=bench_extract; shift ;;
  full) program=bench_road; shift ;;
  hostile) program=bench_hostile; shift ;;
esac
dir="${ORV_BENCH_BUILD:-build-bench}"
./scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_BUILD_DESKTOP=OFF >/dev/null
if [ "$program" = bench_road ] && [ $# -eq 0 ]; then
  # The plain multiplex, then a capture rich in handler work (subtitles, audio, an MHEG-5 carousel).
  streams="$(pwd)/../shared/streams"
  for capture in test-108.ts test-206.1.ts; do
    echo "== $capture"
    "$dir/bench/$program" --capture "$streams/$capture"
  done
  exit 0
fi
exec "$dir/bench/$program" "$@"
