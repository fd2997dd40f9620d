#!/usr/bin/env bash
# Two adapters: the default route leads to another segment, the devices sit behind the second
# adapter. A broadcast to 255.255.255.255 leaves through the default route's adapter only, so
# the devices hear it only when it is sent from the second adapter's address.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
source "$here/probes.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}

lab_require
lab_two_adapters
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

echo '{"generate": {"family": "ZEBRIN", "count": 3, "ipFrom": "10.77.2.1", "macFrom": "02CC00000001"}}' \
  >"$work/devices.json"
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120

lab_pc "$devsim" --send 255.255.255.255:10000 "${PROBE_ZEBRIN[@]}" --expect-answers 0 --wait-ms 1000 \
  >"$work/default.out" 2>"$work/default.err" \
  || lab_fail "a broadcast through the default route reached the devices: $(cat "$work/default.err")"
echo "ok: the broadcast through the default route reached no device"

lab_pc "$devsim" --send 255.255.255.255:10000 "${PROBE_ZEBRIN[@]}" --bind "$LAB_PC_IP2" --expect-answers 3 \
  --wait-ms 3000 >"$work/bound.out" 2>"$work/bound.err" \
  || lab_fail "a broadcast from the devices' adapter: $(cat "$work/bound.err")"
echo "ok: the broadcast from $LAB_PC_IP2 reached the devices: $(cat "$work/bound.err")"

lab_stop_devsim
echo "PASSED"
