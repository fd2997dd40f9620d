#!/usr/bin/env bash
# What set refuses itself reads as its own refusal, names the option and sends nothing: a name
# the TOLVENIX command cannot carry, a password longer than the family's field or than one
# datagram, a name longer than the SQ610 field or holding a control character. A name's limit
# of 15 counts characters. --verify lists what the device's answer cannot show (the CTP mode)
# as sent, not checked, and succeeds on the rest; a gateway outside the subnet is sent with a
# warning; a device's refusal names the account that was tried.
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
  "addressPool": ["10.77.2.1-10.77.2.10"],
  "devices": [
    {"family": "TOLVENIX", "mac": "02D100000001", "ip": "10.77.1.1", "mode": "dhcp"},
    {"family": "ZEBRIN", "mac": "02D100000002", "ip": "10.77.1.2", "subType": 2},
    {"family": "MO_I", "mac": "02D100000003", "ip": "10.77.1.3"},
    {"family": "SQ610", "mac": "02D100000004", "ip": "10.77.1.4", "name": "sq"},
    {"family": "CTP", "mac": "02D100000005", "ip": "10.77.1.5", "devId": "SN5"},
    {"family": "SERIES", "mac": "02D100000006", "ip": "10.77.1.6", "seriesRefuse": true}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 200 --mismatches-fail

# run EXIT ARGS...: set exits with EXIT; its output is in $work/out.
run() {
  local code=$1
  shift
  local got=0
  lab_pc timeout 30 "$cli" set "$@" --seconds 4 --lang en >"$work/out" 2>&1 || got=$?
  [ "$got" -eq "$code" ] || lab_fail "set $*: exit $got, expected $code: $(cat "$work/out")"
}
says() { grep -qF -- "$1" "$work/out" || lab_fail "expected \"$1\": $(cat "$work/out")"; }
# settings_sent PREFIX-HEX: how many datagrams beginning with these bytes the devices received.
settings_sent() { grep -c "\"hex\":\"$1" "$work/devsim.log" || true; }

zh5=$'\u4e2d\u6587\u540d\u5b57\u7532' # five Chinese characters, 15 bytes
zh7=$'\u95e8\u53e3\u6444\u50cf\u673a\u4e00\u53f7' # seven Chinese characters, 21 bytes

run 2 02D100000001 --name cannot
says "--name: the settings command of family \"NAS\" carries no name"
run 2 02D100000002 --port 8081 --password "$(head -c 100000 /dev/zero | tr '\0' p)"
says "--password: the settings command of family \"M\" holds at most 65507 bytes of the password"
run 2 02D100000003 --port 8080 --password fourteen-bytes
says "--password: the settings command of family \"F\" holds at most 13 bytes of the password"
run 2 02D100000004 --name "$zh7"
says "--name: the settings command of family \"E\" holds at most 16 bytes of the name; this one has 21"
run 2 02D100000002 --name $'door\t2'
says "--name: a name cannot hold a control character"
run 2 02D100000002 --name "sixteen chars ab"
says "--name: a name has at most 15 characters"
run 2 02D100000002 --port 8081 --password "a,b"
says "--password: The text must not contain a comma (,)."
[ "$(settings_sent 544f4c56454e495851554552592c312c)" = 0 ] || lab_fail "a TOLVENIX settings command was sent"
[ "$(settings_sent 5a454252494e51554552592c312c)" = 0 ] || lab_fail "a ZEBRIN settings command was sent"
[ "$(settings_sent 4d4f5f490200)" = 0 ] || lab_fail "a MO_I settings command was sent"
echo "ok: refusals of set itself name their option and send nothing"

# A Chinese name of seven characters is taken (15 counts characters); five fit the SQ610 field.
run 0 02D100000002 --name "$zh7" --verify
says "The device is listed again with the new settings."
run 0 02D100000004 --name "$zh5" --verify
echo "ok: names of seven and five Chinese characters configured"

# The CTP answer reports no mode: sent, not checked; the name is checked.
run 0 02D100000005 --mode dhcp --name yard --verify
says "--mode: sent, not checked"
says "The device is listed again with the new settings."
echo "ok: $(grep -F -- '--mode' "$work/out")"

# A gateway outside the new subnet is sent, with a warning.
run 0 02D100000002 --mode fixed --ip 10.77.2.2 --mask 255.255.255.0 --gateway 10.77.0.1 --verify
says "The gateway 10.77.0.1 is outside the subnet of 10.77.2.2 with mask 255.255.255.0"
echo "ok: gateway outside the subnet sent with a warning"

# The camera refuses: its refusal names the account that was tried.
run 1 02D100000006 --name refused --user installer
says "The device did not accept the settings."
says "The account \"installer\" was tried."
echo "ok: $(tail -1 "$work/out")"

lab_stop_devsim
lab_expect_no_mismatch "$work/devsim.log"
[ "$LAB_DEVSIM_STATUS" = 0 ] || lab_fail "the simulator ended with $LAB_DEVSIM_STATUS"
echo "ok: the simulator logged no mismatch"
