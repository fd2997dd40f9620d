#!/usr/bin/env bash
# Settings commands reach the simulated devices the way the finder sends them: a ZEBRIN command
# broadcast to port 10000, an HDS command multicast to 239.255.255.250:8002 and a camera-series
# request broadcast from port 8600, which is answered to that port. Each device then answers the
# search from its new address with its new settings, and the simulator logs no mismatch.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
source "$here/probes.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}

lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

cat >"$work/devices.json" <<'JSON'
{
  "addressPool": ["10.77.2.1-10.77.2.20"],
  "devices": [
    {"family": "ZEBRIN", "mac": "02AA00000002", "ip": "10.77.1.2", "gateway": "10.77.0.1", "subType": 2},
    {"family": "HDS", "mac": "02AA00000008", "ip": "10.77.1.8", "gateway": "10.77.0.1", "devId": "HD8"},
    {"family": "SERIES", "mac": "02AA0000000B", "ip": "10.77.1.11", "version": "2.2.0"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120 --mismatches-fail

# send NAME ARGS... : run the simulator's client in the PC namespace; its answers go to NAME.out.
send() {
  local name=$1
  shift
  lab_pc "$devsim" --send "$@" >"$work/$name.out" 2>"$work/$name.err" || lab_fail "$name: $(cat "$work/$name.err")"
}
# answered_from NAME ADDRESS TEXT: exactly one answer, from ADDRESS, holding TEXT (as hex).
answered_from() {
  local name=$1 address=$2 text=$3
  grep -q "\"sender\":\"$address\"" "$work/$name.out" || lab_fail "$name: no answer from $address: $(cat "$work/$name.out")"
  grep -q "$(printf '%s' "$text" | od -An -tx1 | tr -d ' \n')" "$work/$name.out" \
    || lab_fail "$name: the answer does not carry \"$text\""
  echo "ok: $name answered from $address"
}

send zebrin-set 255.255.255.255:10000 --text "ZEBRINQUERY,1,02AA00000002,02AA00000002,10.77.2.2,8082,255.255.0.0,10.77.0.1,zeb-new,,,,0,0,0,10.77.0.53,0.0.0.0,admin," \
  --wait-ms 300
send zebrin-search 255.255.255.255:10000 "${PROBE_ZEBRIN[@]}" --expect-answers 1 --wait-ms 3000
answered_from zebrin-search 10.77.2.2 ",10.77.2.2,8082,255.255.0.0,10.77.0.1,zeb-new,"

hds_body="netconf set -ipaddr 10.77.2.8 -netmask 255.255.0.0 -gateway 10.77.0.1 -dhcp off -fdnsip 0.0.0.0 -sdnsip 0.0.0.0 -dnsstat 0 -hwaddr 02AA00000008"
send hds-set 239.255.255.250:8002 --text "CMD * HDS/1.0\r\nCSeq:2\r\nClient-ID:0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\r\nAccept-Type:text/HDP\r\nAuthorization:Basic admin:kepru\r\nDevice-ID:HD8\r\nContent-Length:${#hds_body}\r\n\r\n$hds_body\r\n\r\n" \
  --wait-ms 300
send hds-search 255.255.255.255:8002 "${PROBE_HDS[@]}" --expect-answers 1 --wait-ms 3000
answered_from hds-search 10.77.2.8 "IP=10.77.2.8"

# The request: "DH" 02 01, the addresses as texts, the MAC, port 8091, the name, the version, the
# account "admin" with an empty password, fixed mode; 324 bytes.
series_request=$(python3 - <<'PY'
request = bytearray(324)
def put(at, data):
    request[at:at + len(data)] = data
put(0, b"DH\x02\x01")
for at, text in ((4, b"10.77.2.11"), (20, b"255.255.0.0"), (36, b"10.77.0.1"), (52, b"0.0.0.0"), (68, b"0.0.0.0")):
    put(at, text)
put(84, bytes.fromhex("02AA0000000B"))
put(90, (8091).to_bytes(2, "little"))
put(124, b"series-new")
put(204, b"2.2.0")
put(236, b"admin")
print(request.hex())
PY
)
send series-set 255.255.255.255:8600 --hex "$series_request" --from 8600 --expect-answers 1 --wait-ms 3000
grep -q '"size":328' "$work/series-set.out" || lab_fail "series-set: no 328-byte answer: $(cat "$work/series-set.out")"
grep -q '00800000"' "$work/series-set.out" || lab_fail "series-set: the answer is no success: $(cat "$work/series-set.out")"
echo "ok: the camera-series request was answered with success"
send series-search 255.255.255.255:8600 "${PROBE_SERIES[@]}" --expect-answers 1 --wait-ms 3000
answered_from series-search 10.77.2.11 "10.77.2.11"

lab_stop_devsim
lab_expect_no_mismatch "$work/devsim.log"
[ "$LAB_DEVSIM_STATUS" -eq 0 ] || lab_fail "the simulator ended with $LAB_DEVSIM_STATUS"
echo "PASSED"
