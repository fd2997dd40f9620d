#!/usr/bin/env bash
# The window in the PC namespace (offscreen), driven by its test script, with simulated devices
# of six families in the device namespace: it lists them all; Apply reaches a ZEBRIN, an HDS and
# a camera-series device (the last through its off-thread exchange) and One Key a CTP device,
# each listed again with its new settings; the export holds the list; a change of language
# re-texts the window and is stored. The simulator found nothing wrong in any command.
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
  "addressPool": ["10.77.2.1-10.77.2.40", "10.77.0.3"],
  "devices": [
    {"family": "ZEBRIN", "mac": "02C000000001", "ip": "10.77.1.1", "mode": "dhcp", "subType": 2, "name": "zebrin"},
    {"family": "HDS", "mac": "02-C0-00-00-00-02", "ip": "10.77.1.2", "gateway": "10.77.0.1", "devId": "HD2", "name": "hds"},
    {"family": "CTP", "mac": "02C000000003", "ip": "10.77.1.3", "devId": "SN3", "name": "ctp"},
    {"family": "SQ610", "mac": "02C000000004", "ip": "10.77.1.4", "name": "sq"},
    {"family": "MO_I", "mac": "02C000000005", "ip": "10.77.1.5", "name": "moi"},
    {"family": "SERIES", "mac": "02C000000006", "ip": "10.77.1.6", "devId": "S6", "name": "series"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 280 --mismatches-fail

# The script's commands: see src/ui/qt/window_script.h.
{
  echo "wait-rows 6 15"
  echo "print-rows"
  echo "# Apply: a fixed address from the pool, a new mask and name."
  echo "select 02C000000001"
  echo "mode 2"
  echo "text edIP 10.77.2.11"
  echo "text edSubMask 255.255.255.0"
  echo "text edName zebrin-new"
  echo "click btnApply"
  echo "wait-ip 02C000000001 10.77.2.11 15"
  echo "select 02-C0-00-00-00-02"
  echo "mode 2"
  echo "text edIP 10.77.2.12"
  echo "click btnApply"
  echo "wait-ip 02-C0-00-00-00-02 10.77.2.12 15"
  echo "select 02C000000006"
  echo "mode 2"
  echo "text edIP 10.77.2.16"
  echo "text edName series-new"
  echo "click btnApply"
  echo "wait-ip 02C000000006 10.77.2.16 15"
  echo "# One key: the PC's first three numbers (10.77.0.1/16) and the device's last."
  echo "select 02C000000003"
  echo "mode 2"
  echo "click btnFill"
  echo "wait-ip 02C000000003 10.77.0.3 15"
  echo "wait-rows 6 15"
  echo "export $work/list.txt"
  echo "lang ru"
  echo "expect frmMain Поиск IP-камер"
  echo "expect btnApply &Применить"
} >"$work/script.txt"

mkdir -p "$work/config/ipcamfinder" "$work/run"
chmod 700 "$work/run"
printf '[Global]\r\nlan=en\r\n' >"$work/config/ipcamfinder/option.ini"
status=0
lab_pc env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
  timeout 200 "$window" --script "$work/script.txt" >"$work/window.out" 2>"$work/window.err" || status=$?
cat "$work/window.out"
[ "$status" -eq 0 ] || lab_fail "the window's script ended with $status: $(tail -5 "$work/window.err")"
grep -q '^script: done' "$work/window.out" || lab_fail "the script did not finish"

families=$(awk -F'\t' '$1 == "row" {print $2}' "$work/window.out" | head -6 | sort | tr '\n' ' ')
[ "$families" = "E E F M T V " ] || lab_fail "the first listing shows the families $families"
echo "ok: the window listed six devices of six families ($families)"

grep -q "dialog: account admin" "$work/window.out" || lab_fail "no account dialog was answered"
for line in "M	zebrin-new	10.77.2.11	80	02C000000001" "V	hds	10.77.2.12	80	02C000000002" \
            "T	series-new	10.77.2.16	80	02:C0:00:00:00:06" "E	ctp	10.77.0.3	80	02C000000003"; do
  grep -qF "$line" "$work/list.txt" || lab_fail "the export lacks \"$line\": $(cat "$work/list.txt")"
done
[ "$(wc -l <"$work/list.txt")" -eq 6 ] || lab_fail "the export holds $(wc -l <"$work/list.txt") lines"
[ "$(grep -c $'\r$' "$work/list.txt")" -eq 6 ] || lab_fail "the export's lines do not end with CR LF"
echo "ok: apply reached ZEBRIN, HDS and camera-series devices, one key a CTP device; the export holds all six"
grep -q '^lan=ru' "$work/config/ipcamfinder/option.ini" || lab_fail "the language was not stored"
echo "ok: the window took the Russian texts and stored the choice"

lab_stop_devsim
lab_expect_no_mismatch "$work/devsim.log"
[ "$LAB_DEVSIM_STATUS" = 0 ] || lab_fail "the simulator ended with $LAB_DEVSIM_STATUS"
echo "ok: the simulator logged no mismatch"
