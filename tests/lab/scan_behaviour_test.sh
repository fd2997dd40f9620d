#!/usr/bin/env bash
# During a scan: the ZEBRIN and PRAXO queries go out in cycles 0, 3, 6 ... only; "IPREPLY" is
# answered; a datagram of 1024 bytes is read and one of 1025 dropped (8192 and 8193 on the
# multicast receiver).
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
    {"family": "ZEBRIN", "mac": "02DD00000001", "ip": "10.77.3.1", "padTo": 1024},
    {"family": "ZEBRIN", "mac": "02DD00000002", "ip": "10.77.3.2", "padTo": 1025},
    {"family": "HDS", "mac": "02DD00000003", "ip": "10.77.3.3", "hdsReplyToGroup": true, "padTo": 8192},
    {"family": "HDS", "mac": "02DD00000004", "ip": "10.77.3.4", "hdsReplyToGroup": true, "padTo": 8193},
    {"family": "TOLVENIX", "mac": "02DD00000005", "ip": "10.77.3.5"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120

# Four and a half seconds: the cycle at start, then ticks with the cycles 0, 1, 2 and 3.
lab_bg "$LAB_PC" "$cli" scan --format json --seconds 4.5 --verbose >"$work/first.json" 2>"$work/first.err"
scan_pid=$LAB_BG_PID
sleep 1.5
lab_dev "$devsim" --ipreply "$LAB_PC_IP:9999" --timeout-ms 1000 >"$work/ipreply.out" 2>&1 \
  || lab_fail "IPREPLY was not answered within a second: $(cat "$work/ipreply.out")"
grep -q '"answer":"IPREPLY10.77.0.2"' "$work/ipreply.out" || lab_fail "unexpected IPREPLY answer: $(cat "$work/ipreply.out")"
echo "ok: IPREPLY answered: $(cat "$work/ipreply.out")"
wait "$scan_pid" || lab_fail "scan failed"

lab_pc "$cli" scan --format json --seconds 1.5 >"$work/scan.json" 2>"$work/scan.err" || lab_fail "scan: $(cat "$work/scan.err")"
lab_stop_devsim

python3 - "$work/devsim.log" "$work/scan.json" <<'PY' || lab_fail "see above"
import json, sys
from collections import Counter
sent = Counter()
for line in open(sys.argv[1]):
    entry = json.loads(line)
    if "hex" in entry and entry.get("local_port") == 10000:
        sent[bytes.fromhex(entry["hex"]).decode("latin-1")] += 1
listed = {row["Mac"] for row in json.load(open(sys.argv[2]))}
problems = []
# First scan: cycles 0 (start), 0, 1, 2, 3; second scan: cycles 0 (start), 0.
if sent["ZEBRINQUERY,0"] != 3 + 2 or sent["PRAXOQUERY,0"] != 3 + 2:
    problems.append(f"ZEBRIN/PRAXO queries: {sent['ZEBRINQUERY,0']}/{sent['PRAXOQUERY,0']}, expected 5/5")
if sent["IPQUERY"] != 5 + 2 or sent["TOLVENIXQUERY,0"] != 5 + 2:
    problems.append(f"IPQUERY/TOLVENIX queries: {sent['IPQUERY']}/{sent['TOLVENIXQUERY,0']}, expected 7/7")
for mac, wanted in (("02DD00000001", True), ("02DD00000002", False), ("02DD00000003", True),
                    ("02DD00000004", False), ("02DD00000005", True)):
    if (mac in listed) != wanted:
        problems.append(f"{mac} {'missing' if wanted else 'listed although its answer is too long'}")
for p in problems:
    print(p)
print("queries:", dict(sent))
sys.exit(1 if problems else 0)
PY
echo "ok: comma queries every third cycle; 1024 and 8192 bytes read, 1025 and 8193 dropped"
