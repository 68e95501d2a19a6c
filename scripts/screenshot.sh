#!/usr/bin/env bash
# Builds the desktop program, scans a real capture under a virtual display, presses
# Done and saves a picture of the window for a person to look at.
# usage: scripts/screenshot.sh [STREAM] [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
stream="${1:-../shared/streams/test-108.ts}"
out="${2:-build/screenshots/orvanedesk.png}"
build="${ORV_BUILD_DIR:-build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target OrvaneDesk -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
if [ ! -x "$build/desktop/OrvaneDesk" ]; then
  echo "OrvaneDesk was not built (Qt 6 missing?)" >&2
  exit 1
fi
if [ ! -f "$stream" ]; then
  echo "no capture at $stream" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
# The program's output folders go to a documents folder of its own, not the user's.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents"
export HOME="$home" XDG_DOCUMENTS_DIR="$home/Documents"
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/desktop/OrvaneDesk" --scan "$(realpath "$stream")" --screenshot "$(realpath -m "$out")"
echo "saved $out"
