#!/usr/bin/env bash
# Builds IP Camera Finder (installing what is missing) and starts it. With arguments, runs the
# command-line tool with them instead: ./run.sh scan --seconds 5
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ipcam_install_missing

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIPCAM_TESTS=OFF -DIPCAM_BENCH=OFF >/dev/null
# Build messages go to stderr, so that the tool's own output stays clean for pipes.
cmake --build "$build" --parallel 2>&1 | { grep -v '^ninja: no work to do' || true; } >&2

if [ $# -gt 0 ]; then
  exec "$build/src/ipcamfinder-cli" "$@"
fi
if [ -x "$build/src/ipcamfinder" ]; then
  exec "$build/src/ipcamfinder"
fi
exec "$build/src/ipcamfinder-cli" --help
