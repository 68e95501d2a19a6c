#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program
# (under a virtual display when there is none).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
if [ ! -x build/desktop/OrvaneDesk ]; then
  echo "The engine library is built (build/engine/liborvLib.so); the desktop program is not part of this build yet."
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a build/desktop/OrvaneDesk "$@"
fi
exec build/desktop/OrvaneDesk "$@"
