#!/usr/bin/env bash
# What a scan prints: on a terminal a progress line on stderr, cleared before the table; into
# files nothing but the list on stdout and the device count on stderr. The table shows every
# MAC as upper-case pairs joined by colons, whatever form the device sent; JSON keeps the
# device's text.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
cli=${IPCAM_CLI:?IPCAM_CLI names the command-line tool}
command -v script >/dev/null 2>&1 || lab_skip "script (util-linux) is not installed"

lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

cat >"$work/devices.json" <<'JSON'
{
  "devices": [
    {"family": "ZEBRIN", "mac": "02-ab-00-00-00-01", "ip": "10.77.1.1", "name": "dash"},
    {"family": "HDS", "mac": "02:AB:00:00:00:02", "ip": "10.77.1.2", "gateway": "10.77.0.1", "devId": "HD2"},
    {"family": "CTP", "mac": "02ab00000003", "ip": "10.77.1.3"},
    {"family": "SQ610", "mac": "02AB00000004", "ip": "10.77.1.4"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120

# Into files: the table on stdout, the count on stderr, nothing else.
lab_pc timeout 20 "$cli" scan --seconds 2 --lang en >"$work/table.txt" 2>"$work/table.err" \
  || lab_fail "scan: $(cat "$work/table.err")"
[ "$(cat "$work/table.err")" = "Count: 4" ] || lab_fail "stderr of a scan into files: $(cat -A "$work/table.err")"
for n in 1 2 3 4; do
  grep -q " 02:AB:00:00:00:0$n\$" "$work/table.txt" || lab_fail "MAC $n not in colon form: $(cat "$work/table.txt")"
done
echo "ok: table with MACs in one form; stderr holds only the count"

lab_pc timeout 20 "$cli" scan --seconds 2 --format json >"$work/scan.json" 2>/dev/null || lab_fail "scan --format json"
python3 - "$work/scan.json" <<'PY' || lab_fail "JSON changed the devices' MAC texts"
import json, sys
rows = {row["MacKey"]: row["Mac"] for row in json.load(open(sys.argv[1]))}
print("JSON MACs:", rows)
sys.exit(0 if rows.get("02AB00000001") == "02-ab-00-00-00-01" and len(rows) == 4 else 1)
PY

# On a terminal: the progress line, then a clear-line sequence before the table.
lab_pc timeout 20 script -qec "$cli scan --seconds 2.5 --lang en" /dev/null >"$work/tty.txt" \
  || lab_fail "scan on a terminal: $(cat -A "$work/tty.txt")"
grep -aq $'\rSearching: [0-9] s, [0-9] devices found\e\[K' "$work/tty.txt" \
  || lab_fail "no progress line on a terminal: $(cat -A "$work/tty.txt")"
grep -aq $'\r\e\[KMode ' "$work/tty.txt" || lab_fail "the progress line was not cleared: $(cat -A "$work/tty.txt")"
echo "ok: progress on a terminal, cleared before the table"
