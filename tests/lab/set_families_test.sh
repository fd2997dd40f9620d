#!/usr/bin/env bash
# ipcamfinder-cli set --verify changes address, mask, gateway, port, name (where the family
# carries it) and mode of a device of every configurable family, and the device is listed again
# with them; the simulator found nothing wrong in any command. A TOLVENIX name, which its command
# cannot carry, is refused. PRAXO devices, ZEBRIN devices of
# another sub-type and a refusing camera are not configured; an HDS device without a gateway is
# refused with the pack's text.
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
  "addressPool": ["10.77.2.1-10.77.2.40"],
  "devices": [
    {"family": "SQ610", "mac": "02B000000001", "ip": "10.77.1.1", "mode": "dhcp", "name": "sq"},
    {"family": "ZEBRIN", "mac": "02-b0-00-00-00-02", "ip": "10.77.1.2", "mode": "dhcp", "dnsAuto": true, "subType": 2},
    {"family": "TOLVENIX", "mac": "02B000000003", "ip": "10.77.1.3", "mode": "dhcp"},
    {"family": "MO_I", "mac": "02B000000004", "ip": "10.77.1.4", "name": "moi"},
    {"family": "uiv2", "mac": "02B000000005", "ip": "10.77.1.5", "mode": "dhcp", "authUser": "admin"},
    {"family": "CTP", "mac": "02B000000006", "ip": "10.77.1.6", "name": "ctp", "devId": "SN6"},
    {"family": "HDS", "mac": "02-B0-00-00-00-07", "ip": "10.77.1.7", "mode": "dhcp", "gateway": "10.77.0.1", "devId": "HD7"},
    {"family": "HDS_QV", "mac": "02B000000008", "ip": "10.77.1.8", "devId": "QV8"},
    {"family": "BIN6801", "mac": "02B000000009", "ip": "10.77.1.9", "mode": "dhcp", "version": "10.1"},
    {"family": "SERIES", "mac": "02B00000000A", "ip": "10.77.1.10", "mode": "dhcp", "devId": "S10"},
    {"family": "SERIES", "mac": "02B00000000B", "ip": "10.77.1.11", "seriesRefuse": true},
    {"family": "PRAXO", "mac": "02B00000000C", "ip": "10.77.1.12"},
    {"family": "ZEBRIN", "mac": "02B00000000D", "ip": "10.77.1.13", "subType": 0},
    {"family": "HDS", "mac": "02B00000000E", "ip": "10.77.1.14", "devId": "HD14"}
  ]
}
JSON
cat >"$work/library.json" <<'JSON'
[{"mac": "02B0000000C1", "name": "dvs", "ip": "10.77.1.15", "httpPort": 80, "dataPort": 5000, "mask": "255.255.0.0",
  "gateway": "10.77.0.1", "extra": "e", "dns": "10.77.0.53", "extraWord": 3, "dhcp": 1, "user": "admin", "password": "kepru"}]
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 280 --mismatches-fail
export IPCF_DVSNET_DEVICES="$work/library.json"

n=0
# configure MAC [OPTION...]: a fixed address from the pool, a new mask, gateway and port, and
# whatever options follow; --verify must see the device listed again with them.
configure() {
  local mac=$1
  shift
  n=$((n + 1))
  local ip="10.77.2.$n"
  if ! lab_pc "$cli" set "$mac" --ip "$ip" --mask 255.255.255.0 --gateway 10.77.0.254 --port $((8100 + n)) "$@" \
      --verify --seconds 6 --lang en >"$work/set$n.out" 2>&1; then
    lab_fail "set $mac: $(cat "$work/set$n.out")"
  fi
  echo "ok: $mac now at $ip: $(tail -1 "$work/set$n.out")"
}
configure 02B000000001 --mode fixed --name sq-new --dns 10.77.0.53,10.77.0.54
configure 02B000000002 --mode fixed --name zebrin-new
configure 02B000000003 --mode fixed
configure 02B000000004 --dns 10.77.0.53
configure 02B000000005 --mode fixed --dns 10.77.0.53,10.77.0.54
configure 02B000000006 --name ctp-new
configure 02B000000007 --mode fixed --name hds-new
configure 02B000000008 --name qv-new
configure 02B000000009 --mode fixed --name bin-new
configure 02B00000000A --mode fixed --name series-new
configure 02B0000000C1 --mode fixed --name dvs-new --user admin --password kepru

# refused MAC EXIT TEXT OPTION...: set fails with EXIT and says TEXT; nothing reaches the device.
refused() {
  local mac=$1 code=$2 text=$3
  shift 3
  local got=0
  lab_pc "$cli" set "$mac" --seconds 4 "$@" >"$work/refused.out" 2>&1 || got=$?
  [ "$got" -eq "$code" ] || lab_fail "set $mac exited $got, expected $code: $(cat "$work/refused.out")"
  grep -qF -- "$text" "$work/refused.out" || lab_fail "set $mac: expected \"$text\": $(cat "$work/refused.out")"
  echo "ok: $mac refused: $(tail -1 "$work/refused.out")"
}
refused 02B00000000C 1 "Devices of this family cannot be configured." --lang en --name praxo
refused 02B00000000D 1 "sub-type cannot be configured." --lang en --name zebrin-0
refused 02B00000000E 1 "Please fill Gateway." --lang en --mode fixed --gateway 0.0.0.0
refused 02B00000000E 1 "$(grep '^IDS_NOGAGEWAY=' "$here/../../src/ui/lang/packs/fr.ini" | cut -d= -f2-)" --lang fr \
  --mode fixed --gateway 0.0.0.0
refused 02B00000000B 1 "did not accept the settings" --lang en --name refusing
grep -qF 'The account "admin" was tried.' "$work/refused.out" || lab_fail "the refusal names no account: $(cat "$work/refused.out")"
refused 02B000000004 2 "--name" --lang en --name moi-new
refused 02B000000003 2 "--name: the settings command of family \"NAS\" carries no name" --lang en --name tolvenix
refused 02B000000007 2 "--mode" --lang en --mode pppoe

lab_stop_devsim
lab_expect_no_mismatch "$work/devsim.log"
[ "$LAB_DEVSIM_STATUS" = 0 ] || lab_fail "the simulator ended with $LAB_DEVSIM_STATUS"
echo "ok: eleven families configured and verified, the simulator logged no mismatch"
