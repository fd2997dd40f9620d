#!/usr/bin/env bash
# Two adapters, the default route on the first and the devices only behind the second: a device
# behind the second adapter is configured (the settings broadcast leaves through the adapter it
# was seen on) and listed again with its new settings.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
cli=${IPCAM_CLI:?IPCAM_CLI names the command-line tool}

lab_require
lab_two_adapters
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

cat >"$work/devices.json" <<'JSON'
{
  "addressPool": ["10.77.2.1-10.77.2.5"],
  "devices": [
    {"family": "ZEBRIN", "mac": "02C000000001", "ip": "10.77.1.1", "subType": 2},
    {"family": "HDS", "mac": "02C000000002", "ip": "10.77.1.2", "gateway": "10.77.0.1", "devId": "HD2"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120 --mismatches-fail
lab_pc "$cli" set 02C000000001 --ip 10.77.2.1 --port 8081 --name behind-nic2 --verify --lang en >"$work/zebrin.out" 2>&1 \
  || lab_fail "the ZEBRIN device behind the second adapter: $(cat "$work/zebrin.out")"
lab_pc "$cli" set 02C000000002 --ip 10.77.2.2 --name hds-nic2 --verify --lang en >"$work/hds.out" 2>&1 \
  || lab_fail "the HDS device behind the second adapter: $(cat "$work/hds.out")"
lab_pc "$cli" scan --format json --seconds 1.5 >"$work/scan.json"
grep -q '"IP": "10.77.2.1"' "$work/scan.json" || lab_fail "not listed at its new address: $(cat "$work/scan.json")"
lab_stop_devsim
lab_expect_no_mismatch "$work/devsim.log"
echo "ok: devices behind the second adapter configured by broadcast and by multicast"
