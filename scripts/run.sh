#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program OrvaneDesk. Without a display
# it starts the window on a virtual display (Xvfb) and says so; it exits non-zero, with the reason,
# when the program cannot be built or started.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_DESKTOP=ON
program=build/desktop/OrvaneDesk
if [ ! -x "$program" ]; then
  echo "run.sh: $program was not built; see the build output above." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "run.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are unset) and xvfb-run is missing." >&2
    exit 1
  fi
  echo "run.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are unset): starting OrvaneDesk on a"
  echo "virtual display (Xvfb). Its window cannot be seen from here; the command returns when the"
  echo "program ends (Ctrl+C ends it). Scans write into ~/Documents/OrvaneDesk."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
