#!/usr/bin/env bash
# 1,000 devices answering in the same cycle are all listed within three ticks; a flood of random
# datagrams at the listener ports (15,000, a few thousand a second) neither crashes the scan
# nor keeps it from answering "IPREPLY" within a second, and loses no real device.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
cli=${IPCAM_CLI:?IPCAM_CLI names the command-line tool}

lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

cat >"$work/devices.json" <<'JSON'
{
  "generate": [
    {"family": "SQ610", "count": 250, "ipFrom": "10.77.10.1", "macFrom": "02A100000001"},
    {"family": "TOLVENIX", "count": 250, "ipFrom": "10.77.11.1", "macFrom": "02A200000001"},
    {"family": "CTP", "count": 250, "ipFrom": "10.77.12.1", "macFrom": "02A300000001"},
    {"family": "HDS", "count": 250, "ipFrom": "10.77.13.1", "macFrom": "02A400000001"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 200

# The cycle at start and the ticks at 1, 2 and 3 seconds.
lab_pc "$cli" scan --expect 1000 --seconds 3.5 --format tsv >"$work/thousand.tsv" 2>"$work/thousand.err" \
  || lab_fail "not every device was listed within three ticks: $(cat "$work/thousand.err")"
[ "$(wc -l <"$work/thousand.tsv")" -eq 1000 ] || lab_fail "listed $(wc -l <"$work/thousand.tsv") devices"
echo "ok: 1,000 devices listed within three ticks"

lab_bg "$LAB_PC" "$cli" scan --format tsv --seconds 10 >"$work/flooded.tsv" 2>"$work/flooded.err"
scan_pid=$LAB_BG_PID
sleep 1
lab_bg "$LAB_DEV" "$devsim" --flood "$LAB_PC_IP:9999-10002,7999,6800,8002" --count 15000 --interval-us 50 --seed 7 --bind 10.77.0.2 >"$work/flood.out" 2>&1
flood_pid=$LAB_BG_PID
sleep 0.5
lab_dev "$devsim" --ipreply "$LAB_PC_IP:9999" --timeout-ms 1000 >"$work/ipreply.out" 2>&1 \
  || lab_fail "IPREPLY was not answered within a second during the flood: $(cat "$work/ipreply.out")"
echo "ok: IPREPLY answered during the flood: $(cat "$work/ipreply.out")"
wait "$flood_pid" || true
kill -0 "$scan_pid" 2>/dev/null || lab_fail "the scan did not outlast the flood: $(cat "$work/flood.out")"
wait "$scan_pid" || lab_fail "the scan failed after the flood: $(cat "$work/flooded.err")"
# Random datagrams behind a family's prefix are answers by that family's rules, so the list may
# hold more rows; every simulated device must be among them.
real=$(tr -d '\r' <"$work/flooded.tsv" | awk -F'\t' '$6 ~ /^02A[1-4]/' | sort -u | wc -l)
[ "$real" -eq 1000 ] || lab_fail "the flooded scan listed $real of the 1,000 devices"
lab_pc "$cli" scan --expect 1000 --seconds 3.5 --format tsv >/dev/null 2>"$work/after.err" \
  || lab_fail "devices were lost after the flood: $(cat "$work/after.err")"
echo "ok: the flood crashed nothing and lost no device"
