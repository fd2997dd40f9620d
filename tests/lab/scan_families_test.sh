#!/usr/bin/env bash
# ipcamfinder-cli scan in the PC namespace lists simulated devices of all twelve families (the
# video-server library through its test double) with every field as the family reports it, each
# seen on the PC's adapter; a recording of the run replays to the same list.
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
    {"family": "SQ610", "mac": "02AA00000001", "ip": "10.77.1.1", "mask": "255.255.0.0", "gateway": "10.77.0.1",
     "dns1": "10.77.0.53", "dns2": "10.77.0.54", "httpPort": 8081, "name": "sq-door", "version": "v2.1",
     "mode": "dhcp", "ddnsUser": "squ", "ddnsPassword": "sqp", "ddnsServer": "sq.example", "outerPortFlag": 1},
    {"family": "ZEBRIN", "mac": "02-aa-00-00-00-02", "ip": "10.77.1.2", "mask": "255.255.0.0", "gateway": "10.77.0.1",
     "httpPort": 8082, "name": "zeb-gate", "version": "3.4.5", "mode": "pppoe", "dnsAuto": true,
     "ddnsUser": "zu", "ddnsPassword": "zp", "ddnsServer": "z.example", "subType": 2, "outerPortFlag": 1},
    {"family": "PRAXO", "mac": "02AA00000003", "ip": "10.77.1.3", "gateway": "10.77.0.1", "dns1": "10.77.0.53",
     "httpPort": 8083, "name": "praxo", "version": "1.2.3", "mode": "fixed", "subType": 5},
    {"family": "TOLVENIX", "mac": "02AA00000004", "ip": "10.77.1.4", "gateway": "10.77.0.1", "dns1": "10.77.0.53",
     "dns2": "10.77.0.54", "httpPort": 8084, "name": "nas", "version": "V7", "mode": "dhcp", "dnsAuto": true},
    {"family": "MO_I", "mac": "02AA00000005", "ip": "10.77.1.5", "gateway": "10.77.0.1", "dns1": "10.77.0.53",
     "httpPort": 8085, "name": "moi-hall", "version": "1.2.3.4:5.6.7.8", "mode": "dhcp",
     "ddnsServer": "moi.example", "ddnsUser": "mu"},
    {"family": "uiv2", "mac": "02AA00000006", "ip": "10.77.1.6", "gateway": "10.77.0.1", "dns1": "10.77.0.53",
     "dns2": "10.77.0.54", "httpPort": 8086, "version": "1A-2B", "mode": "pppoe", "authUser": "admin",
     "authPassword": "uipw", "ddnsServer": "ui.example", "ddnsUser": "uu", "ddnsPassword": "up"},
    {"family": "CTP", "mac": "02AA00000007", "ip": "10.77.1.7", "gateway": "10.77.0.1", "dns1": "10.77.0.53",
     "dns2": "10.77.0.54", "httpPort": 8087, "name": "ctp-yard", "devId": "SN-7", "version": "4.0",
     "ddnsServer": "c.example", "ddnsUser": "cu", "ddnsPassword": "cp"},
    {"family": "HDS", "mac": "02-AA-00-00-00-08", "ip": "10.77.1.8", "gateway": "10.77.0.1", "dns1": "10.77.0.53",
     "dns2": "10.77.0.54", "httpPort": 8088, "name": "hds-lobby", "devId": "HD8", "version": "V8", "mode": "dhcp",
     "dnsAuto": true, "ddnsEnabled": true, "ddnsUser": "hu", "ddnsPassword": "hp", "ddnsServer": "h.example",
     "ddnsPort": 8080},
    {"family": "HDS_QV", "mac": "02AA00000009", "ip": "10.77.1.9", "gateway": "10.77.0.1", "httpPort": 8089,
     "name": "qv", "devId": "QV9", "version": "Q1", "hdsReplyToGroup": true},
    {"family": "BIN6801", "mac": "02AA0000000A", "ip": "10.77.1.10", "gateway": "10.77.0.1", "dns1": "10.77.0.53",
     "dns2": "10.77.0.54", "httpPort": 8090, "dataPort": 5010, "name": "bin-6801", "version": "10.3.1",
     "mode": "dhcp", "ddnsServer": "b.example", "ddnsUser": "bu", "ddnsPassword": "bp"},
    {"family": "SERIES", "mac": "02AA0000000B", "ip": "10.77.1.11", "gateway": "10.77.0.1", "dns1": "10.77.0.53",
     "dns2": "10.77.0.54", "httpPort": 8091, "name": "series-cam", "devId": "SER-0B", "version": "2.2.0",
     "mode": "dhcp", "authUser": "admin", "authPassword": "secret", "ddnsServer": "s.example", "ddnsUser": "su",
     "ddnsPassword": "sp"},
    {"family": "SERIES", "mac": "02AA0000000C", "ip": "10.77.1.12", "seriesIgnore": true}
  ]
}
JSON
cat >"$work/library.json" <<'JSON'
[{"mac": "02AA000000C1", "name": "dvs-1", "ip": "10.77.1.13", "httpPort": 8092, "dataPort": 5012,
  "mask": "255.255.0.0", "gateway": "10.77.0.1", "extra": "x", "dns": "10.77.0.53", "extraWord": 7, "dhcp": 1,
  "user": "admin", "password": "kepru"}]
JSON

lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120
lab_pc env IPCF_DVSNET_DEVICES="$work/library.json" "$cli" scan --format json --show-secrets --with-library \
  --seconds 3 --record "$work/run.rec" >"$work/scan.json" 2>"$work/scan.err" || lab_fail "scan: $(cat "$work/scan.err")"
python3 "$here/check_scan.py" "$work/devices.json" "$work/library.json" "$work/scan.json" "$LAB_PC_IP" \
  || lab_fail "the listed devices differ from the simulated ones"

# The recording replays to the same list, with no network at all.
lab_pc "$cli" scan --replay "$work/run.rec" --format json --show-secrets >"$work/replay.json" 2>"$work/replay.err" \
  || lab_fail "replay: $(cat "$work/replay.err")"
diff "$work/scan.json" "$work/replay.json" >&2 || lab_fail "the replayed list differs from the scanned one"
grep -q '"tick": 0' "$work/run.rec" || lab_fail "the recording has no search tick"
grep -q '"library": ' "$work/run.rec" || lab_fail "the recording has no library record"
echo "ok: twelve families listed with every field; the recording replays to the same list"
