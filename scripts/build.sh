#!/usr/bin/env bash
# Configures and builds into the given folder with any extra CMake arguments. CMake's own output
# is kept in BUILD_DIR/configure.log and shown in full when configuring fails (Qt 6 not found, for
# one), so that no failure goes unseen.
# usage: scripts/build.sh BUILD_DIR [cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
jobs="${ORV_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
mkdir -p "$dir"
if ! cmake -S . -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1; then
  cat "$dir/configure.log" >&2
  echo "build.sh: configuring $dir failed (see above)" >&2
  exit 1
fi
cmake --build "$dir" -j "$jobs"
