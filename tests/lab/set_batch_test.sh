#!/usr/bin/env bash
# Several devices in one run of set: from a CSV file and from MACs with --ip-range. Every line is
# checked against the devices first found and nothing is sent while one is refused; --dry-run
# prints what would be sent and sends nothing; then each device is found again, configured and
# verified, one result line each. An address another listed device has is refused, by one set
# as by a batch, unless --force.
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
  "addressPool": ["10.77.3.1-10.77.3.20"],
  "devices": [
    {"family": "ZEBRIN", "mac": "02C300000001", "ip": "10.77.1.1", "subType": 2, "name": "a"},
    {"family": "CTP", "mac": "02C300000002", "ip": "10.77.1.2", "devId": "SN2", "name": "b"},
    {"family": "ZEBRIN", "mac": "02C300000003", "ip": "10.77.1.3", "subType": 2, "name": "c"},
    {"family": "HDS", "mac": "02C300000004", "ip": "10.77.1.4", "gateway": "10.77.0.1", "devId": "HD4", "name": "d"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 280 --mismatches-fail

# run EXIT ARGS...: set exits with EXIT; stdout in $work/out, stderr in $work/err.
run() {
  local code=$1
  shift
  local got=0
  lab_pc timeout 90 "$cli" set "$@" --lang en >"$work/out" 2>"$work/err" || got=$?
  [ "$got" -eq "$code" ] || lab_fail "set $*: exit $got, expected $code: $(cat "$work/out" "$work/err")"
}
says() { grep -qF -- "$1" "$work/out" "$work/err" || lab_fail "expected \"$1\": $(cat "$work/out" "$work/err")"; }
# The devices that took a command (a family may log several commands per device: CTP's setip...).
taken() { grep -o ': taken by [^"]*' "$work/devsim.log" | sort -u | wc -l; }
# Every settings command a device read, taken or not.
settings_seen() { grep -cE ': (not )?taken by |: mismatch' "$work/devsim.log" || true; }

# One device: another device's address is refused unless --force.
run 1 02C300000001 --mode fixed --ip 10.77.1.2 --seconds 4
says "The address 10.77.1.2 is already used by the device 02:C3:00:00:00:02 (b); nothing was sent (--force sends it anyway)."
[ "$(settings_seen)" = 0 ] || lab_fail "a settings command was sent: $(grep settings "$work/devsim.log")"
echo "ok: $(cat "$work/err")"

# Usage errors before anything is searched.
printf 'mac,password\r\n02C300000001,x\r\n' >"$work/secret.csv"
run 2 --from-csv "$work/secret.csv"
says "the column \"password\" is not taken"
run 2 02C300000001 02C300000003 --ip 10.77.3.9 --mode fixed
says "--ip would give one address to several devices"
run 2 02C300000001 --from-csv "$work/secret.csv"
echo "ok: usage errors before the search"

# A batch with one refused line sends nothing at all.
cat >"$work/refused.csv" <<'CSV'
mac,ip,mode,name
02C300000001,10.77.3.1,fixed,one
02C300000002,10.77.3.2,fixed,two
02C300000003,10.77.1.4,fixed,three
CSV
run 1 --from-csv "$work/refused.csv" --seconds 4
says "4 (02C300000003): The address 10.77.1.4 is already used by the device 02:C3:00:00:00:04 (d)"
says "Nothing was sent: 1 of 3 devices were refused."
[ "$(settings_seen)" = 0 ] || lab_fail "a settings command was sent"
echo "ok: one refused line, nothing sent"

# The dry run prints what would be sent, and sends nothing.
cat >"$work/batch.csv" <<'CSV'
mac,ip,mode,name
02C300000001,10.77.3.1,fixed,one
02-c3-00-00-00-02,10.77.3.2,fixed,"two"
02C300000003,,,three
CSV
run 0 --from-csv "$work/batch.csv" --dry-run --seconds 4
[ "$(grep -c '^Would send to ' "$work/out")" = 3 ] || lab_fail "dry run: $(cat "$work/out")"
says "Would send to 02:C3:00:00:00:01: --name one --ip 10.77.3.1"
says "Would send to 02:C3:00:00:00:03: --name three"
[ "$(settings_seen)" = 0 ] || lab_fail "the dry run sent a settings command"
echo "ok: the dry run printed three devices and sent nothing"

# The batch itself, verified: one result line per device, in the file's order.
run 0 --from-csv "$work/batch.csv" --verify --seconds 8
cat "$work/out"
[ "$(wc -l <"$work/out")" = 3 ] || lab_fail "expected three result lines: $(cat "$work/out")"
[ "$(sed -n 1p "$work/out")" = "02:C3:00:00:00:01: The device is listed again with the new settings." ] || lab_fail "line 1"
[ "$(sed -n 2p "$work/out")" = "02:C3:00:00:00:02: The device is listed again with the new settings." ] || lab_fail "line 2"
[ "$(sed -n 3p "$work/out")" = "02:C3:00:00:00:03: The device is listed again with the new settings." ] || lab_fail "line 3"
says "Done: 3 of 3 devices."
[ "$(taken)" = 3 ] || lab_fail "$(taken) devices took settings"
echo "ok: three devices configured one after the other and verified"

# Consecutive addresses, in the order the MACs are given.
run 0 02C300000003 02C300000001 --ip-range 10.77.3.10 --mode fixed --verify --seconds 8
says "02:C3:00:00:00:03: The device is listed again with the new settings."
lab_pc timeout 20 "$cli" scan --format json --seconds 2 >"$work/scan.json" 2>/dev/null || lab_fail "scan"
python3 - "$work/scan.json" <<'PY' || lab_fail "the devices are not where the batches put them: $(cat "$work/scan.json")"
import json, sys
ips = {r["MacKey"]: (r["IP"], r["Name"]) for r in json.load(open(sys.argv[1]))}
assert ips["02C300000003"] == ("10.77.3.10", "three"), ips
assert ips["02C300000001"] == ("10.77.3.11", "one"), ips
assert ips["02C300000002"] == ("10.77.3.2", "two"), ips
print("ok: --ip-range gave 10.77.3.10 and .11 in the order given; the file's settings stayed")
PY

# --force sends an address in use, exactly as set would send any other.
run 0 02C300000004 --mode fixed --ip 10.77.3.2 --force --seconds 4
says "Settings sent to "
echo "ok: --force sent an address another device has"

lab_stop_devsim
lab_expect_no_mismatch "$work/devsim.log"
[ "$LAB_DEVSIM_STATUS" = 0 ] || lab_fail "the simulator ended with $LAB_DEVSIM_STATUS"
echo "ok: the simulator logged no mismatch"
