#!/usr/bin/env bash
# A second running copy is detected: while one scan runs in the PC namespace, a second scan and
# a set exit 1 with a message naming port 8002 and send nothing, and the first copy lists every
# device, the HDS devices included. Once the first has ended, a scan runs again.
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
    {"family": "SQ610", "mac": "02F000000001", "ip": "10.77.1.1"},
    {"family": "ZEBRIN", "mac": "02F000000002", "ip": "10.77.1.2", "subType": 2},
    {"family": "PRAXO", "mac": "02F000000003", "ip": "10.77.1.3"},
    {"family": "TOLVENIX", "mac": "02F000000004", "ip": "10.77.1.4"},
    {"family": "MO_I", "mac": "02F000000005", "ip": "10.77.1.5"},
    {"family": "uiv2", "mac": "02F000000006", "ip": "10.77.1.6"},
    {"family": "CTP", "mac": "02F000000007", "ip": "10.77.1.7"},
    {"family": "HDS", "mac": "02F000000008", "ip": "10.77.1.8", "gateway": "10.77.0.1", "devId": "HD8"},
    {"family": "HDS", "mac": "02F000000009", "ip": "10.77.1.9", "gateway": "10.77.0.1", "devId": "HD9"},
    {"family": "HDS_QV", "mac": "02F00000000A", "ip": "10.77.1.10", "devId": "QV10"},
    {"family": "BIN6801", "mac": "02F00000000B", "ip": "10.77.1.11", "version": "10.1"},
    {"family": "SERIES", "mac": "02F00000000C", "ip": "10.77.1.12"},
    {"family": "SERIES", "mac": "02F00000000D", "ip": "10.77.1.13"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120

lab_bg "$LAB_PC" "$cli" scan --format json --seconds 6 --verbose >"$work/first.json" 2>"$work/first.err"
first_pid=$LAB_BG_PID
for _ in $(seq 1 100); do
  grep -q '^IdIPMCastClient: ' "$work/first.err" && break
  kill -0 "$first_pid" 2>/dev/null || lab_fail "the first scan ended early: $(cat "$work/first.err")"
  sleep 0.1
done
grep -q '^IdIPMCastClient: .*:8002,' "$work/first.err" || lab_fail "the first scan did not bind 8002: $(cat "$work/first.err")"

# second EXPECTED-TEXT ARGS...: the second copy exits 1 naming the port, printing no list.
second() {
  local got=0
  lab_pc timeout 20 "$cli" "$@" --lang en >"$work/second.out" 2>"$work/second.err" || got=$?
  [ "$got" -eq 1 ] || lab_fail "second copy: $* exited $got: $(cat "$work/second.err")"
  grep -q "UDP port 8002 is in use" "$work/second.err" || lab_fail "second copy: $*: $(cat "$work/second.err")"
  [ ! -s "$work/second.out" ] || lab_fail "second copy: $* printed $(cat "$work/second.out")"
  echo "ok: a second $1 stops: $(cat "$work/second.err")"
}
second scan --seconds 2
second set 02F000000008 --name second --seconds 2
wait "$first_pid" || lab_fail "the first scan failed: $(cat "$work/first.err")"

python3 - "$work/first.json" <<'PY' || lab_fail "the first copy's list is not complete"
import json, sys
macs = sorted(row["MacKey"] for row in json.load(open(sys.argv[1])))
wanted = ["02F0000000%02X" % n for n in range(1, 14)]
missing = [m for m in wanted if m not in macs]
print(f"listed {len(macs)} devices" + (f"; missing {missing}" if missing else ""))
sys.exit(1 if missing else 0)
PY

lab_pc timeout 20 "$cli" scan --expect 13 --seconds 5 --format tsv >"$work/again.tsv" 2>"$work/again.err" \
  || lab_fail "a scan after the first copy ended: $(cat "$work/again.err")"
lab_stop_devsim
# The set of the second copy sent no settings command.
python3 - "$work/devsim.log" <<'PY' || lab_fail "the second copy sent a settings command"
import json, sys
for line in open(sys.argv[1]):
    entry = json.loads(line)
    if "hex" in entry and b"dnameset" in bytes.fromhex(entry["hex"]):
        print("settings command:", entry)
        sys.exit(1)
PY
echo "ok: one copy at a time; the first listed all 13 devices"
