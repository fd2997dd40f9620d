#!/usr/bin/env bash
# ONVIF devices by WS-Discovery, as an option: off (the saved default, or --no-onvif) nothing
# reaches port 3702 and only the families are listed; on (--onvif, or Onvif=1 in option.ini)
# simulated ONVIF devices are listed beside them through each of the PC's adapters, a device
# that is also a camera of a family appears once per family, the MAC comes from the PC's
# neighbour table, a Bye removes its row, and malformed WS-Discovery messages list nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
cli=${IPCAM_CLI:?IPCAM_CLI names the command-line tool}

lab_require
lab_two_adapters
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/ipcamfinder"

cat >"$work/devices.json" <<'JSON'
{
  "devices": [
    {"family": "ZEBRIN", "mac": "02EE00000001", "ip": "10.77.5.1", "name": "zeb"},
    {"family": "ONVIF", "mac": "02EE00000001", "ip": "10.77.5.1", "name": "zeb onvif"},
    {"family": "ONVIF", "mac": "02EE00000002", "ip": "10.77.5.2", "httpPort": 8080, "name": "Yard Cam",
     "deviceModel": "IPC-9"},
    {"family": "ONVIF", "mac": "02EE00000003", "ip": "10.77.5.3", "deviceModel": "NVT 3"}
  ]
}
JSON
cat >"$work/net.json" <<'JSON'
{"devices": [{"family": "ONVIF", "mac": "02EE00000004", "ip": "10.99.0.2", "name": "far"}]}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120
lab_bg "$LAB_NET" "$devsim" --config "$work/net.json" --log "$work/net.log" --seconds 120 >"$work/net.out"
net_pid=$LAB_BG_PID
for i in $(seq 1 100); do
  grep -q '^devsim ready' "$work/net.out" && break
  sleep 0.1
done
grep -q '^devsim ready' "$work/net.out" || lab_fail "the second simulator was not ready"

scan() { lab_pc env XDG_CONFIG_HOME="$XDG_CONFIG_HOME" "$cli" scan --format json --seconds 2.5 "$@"; }
onvif_datagrams() { grep -c '"local_port":3702' "$1" || true; }

# Off by default and with --no-onvif (over a saved "on"): nothing to port 3702.
scan >"$work/default.json" 2>"$work/default.err" || lab_fail "scan: $(cat "$work/default.err")"
printf '[Global]\r\nOnvif=1\r\n' >"$XDG_CONFIG_HOME/ipcamfinder/option.ini"
scan --no-onvif >"$work/off.json" 2>"$work/off.err" || lab_fail "scan --no-onvif: $(cat "$work/off.err")"
[ "$(onvif_datagrams "$work/devsim.log")" = 0 ] && [ "$(onvif_datagrams "$work/net.log")" = 0 ] \
  || lab_fail "something reached port 3702 with the option off"
# On by the saved setting, then by --onvif over a saved "off".
scan >"$work/saved.json" 2>"$work/saved.err" || lab_fail "scan with Onvif=1: $(cat "$work/saved.err")"
printf '[Global]\r\nOnvif=0\r\n' >"$XDG_CONFIG_HOME/ipcamfinder/option.ini"
scan --onvif >"$work/on.json" 2>"$work/on.err" || lab_fail "scan --onvif: $(cat "$work/on.err")"
[ "$(onvif_datagrams "$work/devsim.log")" -gt 0 ] || lab_fail "no probe reached the devices with the option on"
lab_pc "$cli" scan --onvif --no-onvif >/dev/null 2>&1 && lab_fail "--onvif with --no-onvif was accepted"

dev_mac=$(ip -n "$LAB_DEV" -o link show "$LAB_DEV_IF" | grep -o 'link/ether [0-9a-f:]*' | cut -d' ' -f2)
net_mac=$(ip -n "$LAB_NET" -o link show "$LAB_NET_IF" | grep -o 'link/ether [0-9a-f:]*' | cut -d' ' -f2)
python3 - "$work" "$dev_mac" "$net_mac" "$LAB_PC_IP" "$LAB_PC_IP2" <<'PY' || lab_fail "see above"
import json, sys
work, dev_mac, net_mac, pc_ip, pc_ip2 = sys.argv[1:]
key = lambda mac: mac.replace(":", "").upper()
problems = []
for name in ("default", "off"):
    rows = json.load(open(f"{work}/{name}.json"))
    if [r["Family"] for r in rows] != ["M"]:
        problems.append(f"{name}: expected the ZEBRIN camera alone, got {rows}")
    if any("EndpointReference" in r or "Scopes" in r for r in rows):
        problems.append(f"{name}: ONVIF keys in a family's row")
ref = lambda mac: "urn:uuid:6e766f6e-7669-4600-8000-" + mac.lower()
expected = {
    ref("02ee00000001"): ("zeb onvif", "10.77.5.1", 80, key(dev_mac), pc_ip2),
    ref("02ee00000002"): ("Yard Cam", "10.77.5.2", 8080, key(dev_mac), pc_ip2),
    ref("02ee00000003"): ("NVT 3", "10.77.5.3", 80, key(dev_mac), pc_ip2),
    ref("02ee00000004"): ("far", "10.99.0.2", 80, key(net_mac), pc_ip),
}
for name in ("saved", "on"):
    rows = json.load(open(f"{work}/{name}.json"))
    families = sorted(r["Family"] for r in rows)
    if families != ["M", "ONVIF", "ONVIF", "ONVIF", "ONVIF"]:
        problems.append(f"{name}: families {families}")
    for r in rows:
        if r["Family"] != "ONVIF":
            if r["Mac"] != "02EE00000001" or r["IP"] != "10.77.5.1":
                problems.append(f"{name}: unexpected row {r}")
            continue
        want = expected.get(r.get("EndpointReference"))
        if want is None:
            problems.append(f"{name}: unexpected ONVIF row {r}")
            continue
        got = (r["Name"], r["IP"], r["HttpPort"], r["MacKey"], r["SeenOn"])
        if got != want:
            problems.append(f"{name}: {r['EndpointReference']}: got {got}, expected {want}")
        if r["Mac"] != "onvif:" + r["EndpointReference"] or r["Version"] != "":
            problems.append(f"{name}: key or version wrong in {r}")
        if not any(s.startswith("onvif://www.onvif.org/hardware/") for s in r["Scopes"]):
            problems.append(f"{name}: scopes missing in {r}")
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "ok: off sends nothing to 3702; on lists the ONVIF devices of both adapters beside the family's camera"

# Malformed or cut messages to the PC's WS-Discovery port list nothing; a Bye removes its row.
lab_bg "$LAB_PC" env XDG_CONFIG_HOME="$XDG_CONFIG_HOME" "$cli" scan --onvif --format json --seconds 4 \
  >"$work/bye.json" 2>"$work/bye.err"
scan_pid=$LAB_BG_PID
sleep 1
match='<?xml version="1.0"?><e:Envelope xmlns:e="http://www.w3.org/2003/05/soap-envelope" xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing" xmlns:d="http://schemas.xmlsoap.org/ws/2005/04/discovery"><e:Body><d:ProbeMatches><d:ProbeMatch><a:EndpointReference><a:Address>urn:uuid:bad</a:Address></a:EndpointReference><d:XAddrs>http://10.77.5.9/</d:XAddrs></d:ProbeMatch>'
for text in "$match</d:ProbeMatches></e:Body>" "$match</d:ProbeMatches></e:Body></e:Envelope><x/>" \
    "<!DOCTYPE e>$match</d:ProbeMatches></e:Body></e:Envelope>" "not xml at all"; do
  lab_dev "$devsim" --send "$LAB_PC_IP2:3702" --text "$text" --wait-ms 100 >/dev/null 2>&1 \
    || lab_fail "could not send a malformed message"
done
wait "$scan_pid" || lab_fail "scan --onvif: $(cat "$work/bye.err")"
grep -q 'urn:uuid:bad' "$work/bye.json" && lab_fail "a malformed message was listed"
# The far device says Bye when it stops; it is gone from a scan that saw it before.
lab_bg "$LAB_PC" env XDG_CONFIG_HOME="$XDG_CONFIG_HOME" "$cli" scan --onvif --format json --seconds 4 \
  >"$work/gone.json" 2>"$work/gone.err"
scan_pid=$LAB_BG_PID
sleep 1.5
kill -TERM "$net_pid" 2>/dev/null || true
wait "$scan_pid" || lab_fail "scan --onvif: $(cat "$work/gone.err")"
grep -q '"Family": "M"' "$work/gone.json" || lab_fail "the family's camera is missing after the Bye"
[ "$(grep -c '"Family": "ONVIF"' "$work/gone.json")" = 3 ] || lab_fail "the other ONVIF devices are not all listed"
grep -q '10.99.0.2' "$work/gone.json" && lab_fail "the device that said Bye is still listed"
echo "ok: malformed messages list nothing; a Bye removes its row"
