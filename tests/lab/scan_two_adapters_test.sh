#!/usr/bin/env bash
# Two adapters, the default route on the first and the devices only behind the second: the scan
# lists every device, each seen on the second adapter.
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
  "devices": [
    {"family": "SQ610", "mac": "02FF00000001", "ip": "10.77.5.1"},
    {"family": "ZEBRIN", "mac": "02FF00000002", "ip": "10.77.5.2"},
    {"family": "MO_I", "mac": "02FF00000003", "ip": "10.77.5.3"},
    {"family": "uiv2", "mac": "02FF00000004", "ip": "10.77.5.4"},
    {"family": "CTP", "mac": "02FF00000005", "ip": "10.77.5.5"},
    {"family": "HDS", "mac": "02FF00000006", "ip": "10.77.5.6"},
    {"family": "HDS_QV", "mac": "02FF00000007", "ip": "10.77.5.7", "hdsReplyToGroup": true},
    {"family": "BIN6801", "mac": "02FF00000008", "ip": "10.77.5.8", "version": "0.9"},
    {"family": "SERIES", "mac": "02FF00000009", "ip": "10.77.5.9"},
    {"family": "TOLVENIX", "mac": "02FF0000000A", "ip": "10.77.5.10"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120
lab_pc "$cli" scan --format json --expect 10 --seconds 5 >"$work/scan.json" 2>"$work/scan.err" \
  || lab_fail "not every device behind the second adapter was listed: $(cat "$work/scan.err"; cat "$work/scan.json")"
python3 - "$work/scan.json" "$LAB_PC_IP2" <<'PY' || lab_fail "wrong SeenOn"
import json, sys
rows = json.load(open(sys.argv[1]))
bad = [r["IP"] + " seen on " + r["SeenOn"] for r in rows if r["SeenOn"] != sys.argv[2]]
print("\n".join(bad))
sys.exit(1 if bad or len(rows) != 10 else 0)
PY
echo "ok: ten families listed through the second adapter, each seen on $LAB_PC_IP2"
