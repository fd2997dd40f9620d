#!/usr/bin/env bash
# ipcamfinder-cli check-ddns and wifi end to end: the devices are found by the search, the DDNS
# server and the cameras' web pages are the test HTTP peer in the device namespace.
#
# check-ddns prints the window's message for every row of the DDNS server's answer table and
# exits 0 only for a device that is logged in; a device without an outer address, or with a
# port after its domain, or whose server does not answer, ends with exit 1. wifi shows a camera's
# settings with hidden keys, lists the access points it sees, changes its network name and WPA
# key (read first, channel 5) and sends nothing when the settings cannot be read.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
cli=${IPCAM_CLI:?IPCAM_CLI names the command-line tool}
peer=${IPCAM_HTTP_PEER:?IPCAM_HTTP_PEER names the test HTTP peer}

lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

# The outer address http://<account>.77.0.2 names the DDNS server 10.77.0.2 (the device
# namespace) with the first host label 10; 10.77.0.9 holds no server.
mkdir -p "$work/config/ipcamfinder"
printf '[Global]\nlan=en\nDdnsHostLabel=10\n' >"$work/config/ipcamfinder/option.ini"
export XDG_CONFIG_HOME="$work/config"

cat >"$work/devices.json" <<'JSON'
{
  "addressPool": ["10.77.0.9"],
  "devices": [
    {"family": "SERIES", "mac": "02C000000001", "ip": "10.77.1.1", "httpPort": 81, "ddnsUser": "logged", "ddnsServer": "77.0.2"},
    {"family": "SERIES", "mac": "02C000000002", "ip": "10.77.1.2", "httpPort": 81, "ddnsUser": "nouser", "ddnsServer": "77.0.2"},
    {"family": "SERIES", "mac": "02C000000003", "ip": "10.77.1.3", "ddnsUser": "offpw", "ddnsPassword": "pw3", "ddnsServer": "77.0.2"},
    {"family": "SERIES", "mac": "02C000000004", "ip": "10.77.1.4", "ddnsUser": "offnoid", "ddnsPassword": "pw4", "ddnsServer": "77.0.2"},
    {"family": "SERIES", "mac": "02C000000005", "ip": "10.77.1.5", "ddnsUser": "offnoauth", "ddnsPassword": "pw5", "ddnsServer": "77.0.2"},
    {"family": "SERIES", "mac": "02C000000006", "ip": "10.77.1.6", "ddnsUser": "offodd", "ddnsPassword": "pw6", "ddnsServer": "77.0.2"},
    {"family": "SERIES", "mac": "02C000000007", "ip": "10.77.1.7", "ddnsUser": "odd", "ddnsServer": "77.0.2"},
    {"family": "MO_I", "mac": "02C000000008", "ip": "10.77.1.8", "ddnsUser": "moi", "ddnsServer": "77.0.2"},
    {"family": "SERIES", "mac": "02C000000009", "ip": "10.77.1.9", "ddnsUser": "far", "ddnsServer": "77.0.9"},
    {"family": "ZEBRIN", "mac": "02C00000000A", "ip": "10.77.1.10", "subType": 2, "httpPort": 8080,
     "ddnsUser": "porty", "ddnsServer": "user.77.0.2:9000", "outerPortFlag": 1},
    {"family": "SERIES", "mac": "02C00000000B", "ip": "10.77.1.11"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 280

cat >"$work/script.json" <<'JSON'
{
  "answers": [
    {"target": "/func/getremote.asp?id=logged", "body": "1"},
    {"target": "/func/getremote.asp?id=nouser", "body": "0IDS_SERVER_NOID"},
    {"target": "/func/getremote.asp?id=offpw", "body": "0IDS_SERVER_OFFLINE"},
    {"target": "/func/getremote.asp?id=offnoid", "body": "0IDS_SERVER_OFFLINE"},
    {"target": "/func/getremote.asp?id=offnoauth", "body": "0IDS_SERVER_OFFLINE"},
    {"target": "/func/getremote.asp?id=offodd", "body": "0IDS_SERVER_OFFLINE"},
    {"target": "/func/getremote.asp?id=odd", "body": "0BUSY"},
    {"target": "/func/getremote.asp?id=moi", "body": "0IDS_SERVER_OFFLINE"},
    {"target": "/api/checkauth.asp?id=offpw&pwd=pw3", "body": "1"},
    {"target": "/api/checkauth.asp?id=offnoid&pwd=pw4", "body": "0ERRIDS_SERVER_NOID"},
    {"target": "/api/checkauth.asp?id=offnoauth&pwd=pw5", "body": "0ERRIDS_SERVER_NOAUTH"},
    {"target": "/api/checkauth.asp?id=offodd&pwd=pw6", "body": "0STRANGE"},
    {"path": "/get_params.cgi", "body": "var wifi_enable=1;\r\nvar wifi_ssid=\"old net\";\r\nvar wifi_mode=0;\r\nvar wifi_encrypt=4;\r\nvar wifi_authtype=2;\r\nvar wifi_defkey=0;\r\nvar wifi_keyformat=1;\r\nvar wifi_key1=\"wep-one\";\r\nvar wifi_key2=\"\";\r\nvar wifi_key3=\"\";\r\nvar wifi_key4=\"\";\r\nvar wifi_key1_bits=64;\r\nvar wifi_key2_bits=0;\r\nvar wifi_key3_bits=0;\r\nvar wifi_key4_bits=0;\r\nvar wifi_wpa_psk=\"old psk\";\r\n"},
    {"path": "/set_wifi.cgi", "body": "<html>rebootme</html>"},
    {"path": "/reboot.cgi", "body": "<html>reboot</html>"},
    {"path": "/wifi_scan.cgi", "body": "var result=\"ok\";"},
    {"path": "/get_wifi_scan_result.cgi", "body": "var ap_number=2;\r\nvar ap_ssid[0]=\"hall\";\r\nvar ap_mode[0]=0;\r\nvar ap_security[0]=3;\r\nvar ap_dbm0[0]='-42';\r\nvar ap_dbm1[0]='60';\r\nvar ap_mac[0]=\"00:11:22:33:44:01\";\r\nvar ap_ssid[1]=\"yard\";\r\nvar ap_security[1]=0;\r\nvar ap_dbm0[1]='-77';\r\nvar ap_mac[1]=\"00:11:22:33:44:02\";\r\n"}
  ]
}
JSON
# The second camera's parameters page answers without variables.
cat >"$work/busy.json" <<'JSON'
{"answers": [{"path": "/get_params.cgi", "body": "<html>busy</html>"}]}
JSON
lab_bg "$LAB_DEV" "$peer" --listen 10.77.0.2:808 --listen 10.77.1.1:81 --script "$work/script.json" \
  --log "$work/peer.log" --seconds 280 >"$work/peer.out"
lab_bg "$LAB_DEV" "$peer" --listen 10.77.1.2:81 --script "$work/busy.json" --log "$work/busy.log" --seconds 280 \
  >"$work/busy.out"
for _ in $(seq 1 100); do
  grep -q 'http-peer ready' "$work/peer.out" && grep -q 'http-peer ready' "$work/busy.out" && break
  sleep 0.1
done
grep -q 'http-peer ready' "$work/peer.out" || lab_fail "the HTTP peer did not start"

# run NAME CLI-ARGS...: the command-line tool in the PC namespace; its exit code in $code,
# stdout in NAME.out, stderr in NAME.err.
run() {
  local name=$1
  shift
  code=0
  lab_pc "$cli" "$@" >"$work/$name.out" 2>"$work/$name.err" || code=$?
}

# check MAC EXIT TEXT [LANG]: check-ddns exits with EXIT and prints TEXT (a line of its message).
check() {
  local mac=$1 expected=$2 text=$3 lang=${4:-en}
  run check check-ddns "$mac" --lang "$lang"
  [ "$code" -eq "$expected" ] || lab_fail "check-ddns $mac exited $code, expected $expected: $(cat "$work/check.out" "$work/check.err")"
  grep -qxF -- "$text" "$work/check.out" "$work/check.err" \
    || lab_fail "check-ddns $mac: expected \"$text\": $(cat "$work/check.out" "$work/check.err")"
  echo "ok: check-ddns $mac: $text"
}
check 02C000000001 0 "Check successfully."
check 02C000000001 0 "$(grep '^IDS_CHECKNORM=' "$here/../../src/ui/lang/packs/fr.ini" | cut -d= -f2-)" fr
check 02C000000002 1 "Error: no DDNS account setting."
check 02C000000003 1 "Error: IP camera have not log in DNS server."
check 02C000000004 1 "Error: no DDNS account setting."
check 02C000000005 1 "Error: DDNS password is incorrect"
check 02C000000006 1 "Error: unknown errorSTRANGE"
check 02C000000007 1 "Error: unknown errorBUSY"
check 02C000000008 1 "Error: IP camera have not log in DNS server."
check 02C000000009 1 "Error: could not connect the DDNS server"
check 02C00000000A 1 "Error: could not connect the DDNS server"
check 02C00000000B 1 "ipcamfinder-cli check-ddns: The device has no outer access address to check (no DDNS account or server)."

# The MO_I device was not asked for its password; the others only as far as their row goes.
grep -q 'checkauth.asp?id=moi' "$work/peer.log" && lab_fail "the MO_I device's password was checked"
grep -q 'checkauth.asp?id=nouser' "$work/peer.log" && lab_fail "a missing account's password was checked"
[ "$(grep -c 'checkauth.asp' "$work/peer.log")" -eq 4 ] || lab_fail "expected four password requests: $(cat "$work/peer.log")"
grep -q '"target":"/func/getremote.asp?id=porty' "$work/peer.log" && lab_fail "a server name with a port was asked"
grep '/func/getremote' "$work/peer.log" | grep -q '"User-Agent":"RoZA"' || lab_fail "the DDNS requests lack the user agent"

run show wifi 02C000000001 --lang en
[ "$code" -eq 0 ] || lab_fail "wifi exited $code: $(cat "$work/show.err")"
grep -qE '^ssid +old net$' "$work/show.out" || lab_fail "wifi shows no ssid: $(cat "$work/show.out")"
grep -qE '^wpa_psk +\*\*\*$' "$work/show.out" || lab_fail "the WPA key is not hidden: $(cat "$work/show.out")"
grep -q 'wep-one\|old psk' "$work/show.out" && lab_fail "a key was shown"
run secrets wifi 02C000000001 --lang en --show-secrets --format json
grep -qF '"wpa_psk": "old psk"' "$work/secrets.out" || lab_fail "--show-secrets: $(cat "$work/secrets.out")"
echo "ok: wifi shows the settings, keys hidden unless asked"

run scan wifi 02C000000001 --lang en --scan
[ "$code" -eq 0 ] || lab_fail "wifi --scan exited $code: $(cat "$work/scan.err")"
grep -qE '^hall +-42 +3 +00:11:22:33:44:01$' "$work/scan.out" || lab_fail "wifi --scan: $(cat "$work/scan.out")"
grep -qE '^yard +-77 +0 +00:11:22:33:44:02$' "$work/scan.out" || lab_fail "wifi --scan: $(cat "$work/scan.out")"
echo "ok: wifi --scan lists the access points"

: >"$work/peer.log"
run change wifi 02C000000001 --lang en --ssid "new net&x" --wpa-psk "k#1" --password "p w"
[ "$code" -eq 0 ] || lab_fail "wifi --ssid exited $code: $(cat "$work/change.err")"
grep -qF 'The camera took the Wi-Fi settings and restarts.' "$work/change.err" || lab_fail "wifi --ssid: $(cat "$work/change.err")"
grep -o '"target":"[^"]*"' "$work/peer.log" >"$work/targets"
expected_targets=$(cat <<'EOF'
"target":"/get_params.cgi?user=admin&pwd=p%20w"
"target":"/set_wifi.cgi?next_url=rebootme.htm&user=admin&pwd=p%20w&channel=5&enable=1&ssid=new%20net%26x&mode=0&encrypt=4&authtype=2&keyformat=1&defkey=0&key1=wep-one&key2=&key3=&key4=&key1_bits=64&key2_bits=0&key3_bits=0&key4_bits=0&wpa_psk=k%231"
"target":"/reboot.cgi?next_url=reboot.htm"
EOF
)
[ "$(cat "$work/targets")" = "$expected_targets" ] || lab_fail "wifi --ssid sent: $(cat "$work/targets")"
echo "ok: wifi --ssid reads, sends the settings back on channel 5 and restarts the camera"

run unreadable wifi 02C000000002 --lang en --ssid other
[ "$code" -eq 1 ] || lab_fail "wifi on an unreadable camera exited $code"
grep -qF "could not be read" "$work/unreadable.err" || lab_fail "wifi: $(cat "$work/unreadable.err")"
grep -q 'set_wifi' "$work/busy.log" && lab_fail "settings were sent to a camera whose settings could not be read"
echo "ok: nothing is sent when the settings cannot be read"

run notseries wifi 02C000000008 --lang en
[ "$code" -eq 2 ] || lab_fail "wifi on an MO_I device exited $code"
grep -qF "camera-series devices only" "$work/notseries.err" || lab_fail "wifi: $(cat "$work/notseries.err")"
echo "ok: wifi refuses other families"
