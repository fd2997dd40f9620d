#!/usr/bin/env bash
# The window under load, in the network lab (needs root): 10,000 simulated devices answer every
# search cycle. Prints the event loop's longest stall over ten seconds of cycles (sampled by a
# 5 ms timer: every answer is merged on that thread) and the memory per listed row (resident
# memory with the 10,000 rows, less the resident memory of the same window with none listed).
#
#   bench/window_load.sh [DEVICES]       default 10000
#
# IPCAM_WINDOW and IPCAM_DEVSIM name the programs; without them the Release build in
# build/release is made (only these two programs). Timings are reported, never asserted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-10000}
if [ -z "${IPCAM_WINDOW:-}" ] || [ -z "${IPCAM_DEVSIM:-}" ]; then
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIPCAM_TESTS=OFF -DIPCAM_BENCH=OFF >/dev/null
  cmake --build "$root/build/release" --target ipcamfinder ipcamfinder-devsim >&2
  IPCAM_WINDOW=$root/build/release/src/ipcamfinder
  IPCAM_DEVSIM=$root/build/release/tools/devsim/ipcamfinder-devsim
fi

source "$root/tests/lab/lab.sh"
lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT
mkdir -p "$work/config/ipcamfinder" "$work/run"
chmod 700 "$work/run"
printf '[Global]\r\nlan=en\r\n' >"$work/config/ipcamfinder/option.ini"

run_window() { # SCRIPT-LINES...
  printf '%s\n' "$@" >"$work/script.txt"
  lab_pc env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
    timeout 300 "$IPCAM_WINDOW" --script "$work/script.txt"
}

# The same window with nothing to list.
base=$(run_window "sleep 2000" "measure 5" | grep '^measure:')
echo "without devices: $base"

quarter=$((count / 4))
cat >"$work/devices.json" <<JSON
{
  "generate": [
    {"family": "ZEBRIN", "count": $quarter, "ipFrom": "10.77.10.1", "macFrom": "02D100000001", "template": {"subType": 2, "name": "cam"}},
    {"family": "TOLVENIX", "count": $quarter, "ipFrom": "10.77.60.1", "macFrom": "02D200000001"},
    {"family": "CTP", "count": $quarter, "ipFrom": "10.77.110.1", "macFrom": "02D300000001"},
    {"family": "HDS", "count": $((count - 3 * quarter)), "ipFrom": "10.77.160.1", "macFrom": "02D400000001"}
  ]
}
JSON
lab_start_devsim "$IPCAM_DEVSIM" "$work/devices.json" "$work/devsim.log" --seconds 280
loaded=$(run_window "wait-rows $count 60" "measure 10" | grep '^measure:')
echo "with $count devices: $loaded"

field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<"$2"; }
rows=$(field rows "$loaded")
extra=$(( $(field rss-kb "$loaded") - $(field rss-kb "$base") ))
echo "longest stall of the event loop during the cycles: $(field longest-stall-ms "$loaded") ms (goal <= 50 ms)"
if [ "${rows:-0}" -gt 0 ]; then
  echo "memory per listed row: $((extra * 1024 / rows)) bytes ($extra KiB for $rows rows)"
fi
