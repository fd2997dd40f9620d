#!/usr/bin/env bash
# The window's tools with simulated devices: a device in another subnet carries the mark and the
# tooltip that say so, two devices on one address are highlighted; the filter shows only the
# matching rows; the context menu copies the page's address and the row; after Apply the status
# line follows the device until it is listed again with its new settings; an address in use is
# sent only once the user said yes; the export writes CSV and JSON by the file's type; the
# diagnostics show the counters.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
window=${IPCAM_WINDOW:?IPCAM_WINDOW names the window program}

lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

cat >"$work/devices.json" <<'JSON'
{
  "addressPool": ["10.77.3.1-10.77.3.20"],
  "devices": [
    {"family": "ZEBRIN", "mac": "02C500000001", "ip": "10.77.1.1", "subType": 2, "name": "gate"},
    {"family": "CTP", "mac": "02C500000002", "ip": "192.168.77.10", "mask": "255.255.255.0", "name": "outside"},
    {"family": "ZEBRIN", "mac": "02C500000003", "ip": "10.77.1.5", "subType": 2, "name": "twin-a"},
    {"family": "ZEBRIN", "mac": "02C500000004", "ip": "10.77.1.5", "subType": 2, "name": "twin-b"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 280 --mismatches-fail

# The script's commands: see src/ui/qt/window_script.h.
cat >"$work/script.txt" <<EOF2
wait-rows 4 15
sleep 500
print-view
tooltip 02C500000002
tooltip 02C500000003
filter twin
print-view
filter 02:c5:00:00:00:01
print-view
select 02C500000001
menu copy-url
print-clipboard
menu copy-row
print-clipboard
filter
# Apply, then the status line follows the device.
mode 2
text edIP 10.77.3.1
click btnApply
wait-status 20
# An address the first device now has: asked, and sent on yes.
select 02C500000003
mode 2
text edIP 10.77.3.1
click btnApply
wait-status 20
wait-rows 4 15
export $work/list.csv
export $work/list.json
diagnostics
EOF2

mkdir -p "$work/config/ipcamfinder" "$work/run"
chmod 700 "$work/run"
printf '[Global]\r\nlan=en\r\n' >"$work/config/ipcamfinder/option.ini"
status=0
lab_pc env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
  timeout 200 "$window" --script "$work/script.txt" >"$work/window.out" 2>"$work/window.err" || status=$?
cat "$work/window.out"
[ "$status" -eq 0 ] || lab_fail "the window's script ended with $status: $(tail -5 "$work/window.err")"
out() { grep -qF -- "$1" "$work/window.out" || lab_fail "the window did not print \"$1\""; }

out $'view\tE\toutside\t192.168.77.10\t80\t02C500000002\tunreachable'
out $'view\tM\ttwin-a\t10.77.1.5\t80\t02C500000003\tclash'
out $'view\tM\ttwin-b\t10.77.1.5\t80\t02C500000004\tclash'
out $'view\tM\tgate\t10.77.1.1\t80\t02C500000001\t'
out "tooltip: 02C500000002 | This device is in another subnet (192.168.77.0/24) that no adapter of this PC reaches."
out "tooltip: 02C500000003 | The address 10.77.1.5 is also used by 02:C5:00:00:00:04."
echo "ok: the unreachable device and the shared address are marked, with tooltips"

# The filtered views: between the first "filter" and the "select", two rows, then one.
views=$(awk '/^view/ {n++} /^clipboard=/ {exit} END {print n}' "$work/window.out")
[ "$views" = 7 ] || lab_fail "the views held $views rows in all, expected 4 + 2 + 1"
out "clipboard=http://10.77.1.1"
out $'clipboard=M\tgate\t10.77.1.1\t80\t02C500000001'
echo "ok: the filter showed the two twins, then the MAC typed with colons; the menu copied the URL and the row"

out "status: 02:C5:00:00:00:01 (gate) is listed again with its new settings after"
out "message: The address 10.77.3.1 is already used by the device 02:C5:00:00:00:01 (gate). Send the settings anyway?"
out "status: 02:C5:00:00:00:03 (twin-a) is listed again with its new settings after"
echo "ok: the status line followed both devices; the address in use was asked for and then sent"

head -1 "$work/list.csv" | grep -q '^Family,DevType,SubType,Mac,.*,SeenOn,Reachable,FirstSeen,LastSeen' \
  || lab_fail "CSV header: $(head -1 "$work/list.csv")"
python3 - "$work/list.csv" "$work/list.json" <<'PY' || lab_fail "the exports differ from what was listed"
import csv, json, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8")))
devices = json.load(open(sys.argv[2]))
assert [r["MacKey"] for r in rows] == [d["MacKey"] for d in devices], "one order, the list's"
by_mac = {d["MacKey"]: d for d in devices}
assert by_mac["02C500000002"]["Reachable"] is False and by_mac["02C500000001"]["Reachable"] is True
assert by_mac["02C500000001"]["IP"] == "10.77.3.1"
assert all(d["FirstSeen"] <= d["LastSeen"] for d in devices)
print(f"ok: CSV and JSON exports of {len(devices)} devices, in the list's order")
PY

grep -qE '^diagnostics: ZEBRIN: [1-9][0-9]* probes sent, [1-9][0-9]* answers received$' "$work/window.out" \
  || lab_fail "no ZEBRIN counters in the diagnostics"
out "diagnostics: Multicast group joined on pcdev0 10.77.0.1"
out "diagnostics: IdUDPServer1: 0.0.0.0:9999, receive buffer"
echo "ok: the diagnostics show the counters and the sockets"

lab_stop_devsim
lab_expect_no_mismatch "$work/devsim.log"
[ "$LAB_DEVSIM_STATUS" = 0 ] || lab_fail "the simulator ended with $LAB_DEVSIM_STATUS"
echo "ok: the simulator logged no mismatch"
