#!/usr/bin/env bash
# What a scan tells about addresses: JSON and CSV say whether this PC reaches each device (one
# in the lab's subnet, one in a subnet of its own), and stderr warns once about two devices
# sharing an address, about a device that claims the PC's address and about a MAC that answers
# with two addresses; CSV has the JSON's keys as its header and quotes as RFC 4180 does.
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
  "devices": [
    {"family": "CTP", "mac": "02C200000001", "ip": "10.77.1.1", "name": "inside, \"east\""},
    {"family": "CTP", "mac": "02C200000002", "ip": "192.168.77.10", "mask": "255.255.255.0", "name": "outside"},
    {"family": "ZEBRIN", "mac": "02C200000003", "ip": "10.77.1.5", "name": "twin-a"},
    {"family": "ZEBRIN", "mac": "02C200000004", "ip": "10.77.1.5", "name": "twin-b"},
    {"family": "ZEBRIN", "mac": "02C200000005", "ip": "10.77.0.1", "name": "pc-address"},
    {"family": "CTP", "mac": "02C200000006", "ip": "10.77.1.6", "name": "clone"},
    {"family": "CTP", "mac": "02C200000006", "ip": "10.77.1.7", "name": "clone"}
  ]
}
JSON
# The device claiming the PC's address answers from the namespace's own address: the device
# namespace must not hold 10.77.0.1, or its answers would never leave it.
"$devsim" --config "$work/devices.json" --list-addresses | grep -vx -e "$LAB_DEV_IP" -e 10.77.0.1 >"$work/addresses"
lab_add_addresses "$LAB_DEV" "$LAB_DEV_IF" "$work/addresses"
lab_bg "$LAB_DEV" "$devsim" --config "$work/devices.json" --log "$work/devsim.log" --seconds 100 >"$work/devsim.out" 2>&1
for _ in $(seq 1 200); do grep -q '^devsim ready' "$work/devsim.out" && break; sleep 0.1; done
grep -q '^devsim ready' "$work/devsim.out" || lab_fail "the simulator was not ready: $(cat "$work/devsim.out")"

lab_pc timeout 30 "$cli" scan --format json --seconds 3 --lang en >"$work/scan.json" 2>"$work/scan.err" \
  || lab_fail "scan: $(cat "$work/scan.err")"
cat "$work/scan.err"
python3 - "$work/scan.json" <<'PY' || lab_fail "Reachable or the seen times are wrong: $(cat "$work/scan.json")"
import json, sys, time
rows = {r["MacKey"]: r for r in json.load(open(sys.argv[1]))}
assert rows["02C200000001"]["Reachable"] is True
assert rows["02C200000002"]["Reachable"] is False, "a device in 192.168.77.0/24 is out of reach of 10.77.0.1/16"
for r in rows.values():
    assert list(r)[-3:] == ["Reachable", "FirstSeen", "LastSeen"], list(r)
    assert time.time() - 60 < r["FirstSeen"] <= r["LastSeen"] <= time.time() + 1, r
print("ok: Reachable true inside the lab's subnet, false outside; FirstSeen <= LastSeen, both just now")
PY

warn() { grep -qF -- "$1" "$work/scan.err" || lab_fail "no warning \"$1\": $(cat "$work/scan.err")"; }
warn "02:C2:00:00:00:02: This device is in another subnet (192.168.77.0/24) that no adapter of this PC reaches."
warn "02:C2:00:00:00:03: The address 10.77.1.5 is also used by 02:C2:00:00:00:04."
if grep -qF "02:C2:00:00:00:04: The address 10.77.1.5" "$work/scan.err"; then lab_fail "a shared address was named twice"; fi
warn "02:C2:00:00:00:05: The address 10.77.0.1 is also this PC's address (pcdev0"
grep -qE "02:C2:00:00:00:06: The MAC address 02:C2:00:00:00:06 answered with the addresses 10\.77\.1\.[67], 10\.77\.1\.[67] within one second\." \
  "$work/scan.err" || lab_fail "no warning about the MAC with two addresses: $(cat "$work/scan.err")"
echo "ok: warnings name the unreachable device, the shared address once, the PC's address and the MAC with two addresses"

lab_pc timeout 30 "$cli" scan --format csv --seconds 2 >"$work/scan.csv" 2>/dev/null || lab_fail "scan --format csv"
header=$(head -1 "$work/scan.csv")
[ "$header" = $'Family,DevType,SubType,Mac,MacKey,DevId,Name,Version,IP,SubMask,Gateway,DnsAuto,Dns1,Dns2,HttpPort,DataPort,IPMode,DdnsEnabled,DdnsUser,DdnsServer,DdnsPort,OuterPortFlag,AuthUser,SeenOn,Reachable,FirstSeen,LastSeen\r' ] \
  || lab_fail "CSV header: $header"
grep -q '^E,5,0,02C200000001,02C200000001,,"inside, ""east""",' "$work/scan.csv" || lab_fail "CSV quoting: $(cat "$work/scan.csv")"
python3 - "$work/scan.csv" <<'PY' || lab_fail "the CSV does not read back"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8")))
assert {r["MacKey"]: r["Reachable"] for r in rows}["02C200000002"] == "false"
assert not open(sys.argv[1], "rb").read().startswith(b"\xef\xbb\xbf"), "no byte-order mark"
print(f"ok: CSV of {len(rows)} devices reads back with Python's csv module")
PY
