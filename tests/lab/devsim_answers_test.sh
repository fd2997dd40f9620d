#!/usr/bin/env bash
# The simulator in the device namespace answers each family's broadcast probe from the PC
# namespace, every device from its own address; 1,001 ZEBRIN devices all answer one probe; an
# HDS device answers the multicast search to the group.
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
  "devices": [
    {"family": "SQ610",    "mac": "02AA00000001", "ip": "10.77.1.1"},
    {"family": "ZEBRIN",   "mac": "02AA00000002", "ip": "10.77.1.2"},
    {"family": "PRAXO",    "mac": "02AA00000003", "ip": "10.77.1.3"},
    {"family": "TOLVENIX", "mac": "02AA00000004", "ip": "10.77.1.4"},
    {"family": "MO_I",     "mac": "02AA00000005", "ip": "10.77.1.5"},
    {"family": "uiv2",     "mac": "02AA00000006", "ip": "10.77.1.6"},
    {"family": "CTP",      "mac": "02AA00000007", "ip": "10.77.1.7"},
    {"family": "HDS",      "mac": "02AA00000008", "ip": "10.77.1.8"},
    {"family": "HDS_QV",   "mac": "02AA00000009", "ip": "10.77.1.9", "hdsReplyToGroup": true},
    {"family": "BIN6801",  "mac": "02AA0000000A", "ip": "10.77.1.10"},
    {"family": "SERIES",   "mac": "02AA0000000B", "ip": "10.77.1.11"}
  ],
  "generate": {"family": "ZEBRIN", "count": 1000, "ipFrom": "10.77.10.1", "macFrom": "02BB00000001"},
  "answerSpreadMs": 400
}
JSON

lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 240
grep -q "devsim ready: 1011 devices" "$LAB_DEVSIM_OUT" || lab_fail "unexpected ready line: $(cat "$LAB_DEVSIM_OUT")"

# probe NAME PORT EXPECTED-SENDERS... : broadcast the probe from the PC namespace; exactly the
# listed senders answer, one answer each.
probe() {
  local name=$1 port=$2
  shift 2
  local -n args="PROBE_$name"
  local want
  want=$(printf '%s\n' "$@" | sort)
  lab_pc "$devsim" --send "255.255.255.255:$port" "${args[@]}" --expect-answers $# --wait-ms 5000 \
    >"$work/$name.out" 2>"$work/$name.err" || lab_fail "$name: $(cat "$work/$name.err")"
  local got
  got=$(grep -o '"sender":"[^"]*"' "$work/$name.out" | cut -d'"' -f4 | sort)
  [ "$got" = "$want" ] || lab_fail "$name: answered from $(echo $got), expected $(echo $want)"
  echo "ok: $name answered from $(echo "$got" | head -3 | tr '\n' ' ')$( [ $# -gt 3 ] && echo "... ($# devices)")"
}

probe SQ610 4000 10.77.1.1
probe PRAXO 10000 10.77.1.3
probe TOLVENIX 10000 10.77.1.4
probe MOI 10000 10.77.1.5
probe UIV2 10139 10.77.1.6
probe CTP 7999 10.77.1.7
probe BIN6801 6801 10.77.1.10
probe SERIES 8600 10.77.1.11
# The broadcast HDS search reaches both HDS families; the QV device answers to the group, which
# this unjoined socket does not hear.
probe HDS 8002 10.77.1.8

# The generated devices' addresses are the last 1000 the simulator lists.
mapfile -t generated < <("$devsim" --config "$work/devices.json" --list-addresses | tail -n 1000)
[ "${#generated[@]}" -eq 1000 ] || lab_fail "the simulator lists ${#generated[@]} generated addresses"
probe ZEBRIN 10000 10.77.1.2 "${generated[@]}"

# The multicast search: a socket on port 8002 joined to the group hears the QV device's answer
# to the group and the other HDS device's answer to itself.
lab_pc "$devsim" --send 239.255.255.250:8002 "${PROBE_HDS[@]}" --from 8002 --join 239.255.255.250 \
  --expect-answers 2 --wait-ms 3000 >"$work/group.out" 2>"$work/group.err" \
  || lab_fail "multicast search: $(cat "$work/group.err")"
senders=$(grep -o '"sender":"[^"]*"' "$work/group.out" | cut -d'"' -f4 | sort | tr '\n' ' ')
[ "$senders" = "10.77.1.8 10.77.1.9 " ] || lab_fail "multicast search answered from $senders"
echo "ok: multicast search answered from $senders"

lab_stop_devsim
grep -q '"kind":"ZEBRIN search"' "$work/devsim.log" || lab_fail "the simulator's log has no ZEBRIN search"
echo "PASSED"
