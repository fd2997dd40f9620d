#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# makes the Debian package (for the lab test that unpacks it), runs every test (core, edge, lab),
# cross-builds the core and the Windows platform layer with mingw-w64 and runs their tests under
# wine without network, and gives each fuzz target a short run when clang is there.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ipcam_install_missing

jobs=$(nproc 2>/dev/null || echo 2)
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIPCAM_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel "$jobs"
# The package is made first: lab_package unpacks it and runs its programs.
./package.sh
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600

# Windows: the pure core and the platform layer, cross-built; their tests run under wine in a
# network namespace of their own (tests/windows/run_under_wine.sh).
cmake --preset windows-core-cross >/dev/null
cmake --build --preset windows-core-cross --parallel "$jobs"
ctest --preset windows-core-cross
# Wine's server ends by itself a few seconds after its last program; wait for it.
tests/windows/run_under_wine.sh build/windows/wineprefix --wait-server || true

if command -v clang++ >/dev/null 2>&1; then
  fuzz=build/fuzz
  cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIPCAM_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$fuzz" --parallel "$jobs"
  for target in "$fuzz"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    echo "== $name: a short run from the committed seeds"
    corpus=$(mktemp -d)
    "$target" -max_total_time="${IPCAM_FUZZ_SECONDS:-20}" -max_len=2048 -print_final_stats=1 \
      "$corpus" "fuzz/seeds/${name#fuzz_}" 2>&1 | tail -n 12
    rm -rf "$corpus"
  done
else
  echo "== clang++ not found: the fuzz targets were not run"
fi
echo "== all tests passed"
