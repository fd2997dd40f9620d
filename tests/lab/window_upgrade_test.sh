#!/usr/bin/env bash
# An upgrade from the window, end to end: a simulated MO_I camera is found by broadcast, the
# window's Upgrade button opens the account dialog and the upgrade dialog, the firmware goes to
# the camera's page (the test tree's HTTP peer at the device's address) while the window goes on,
# the success closes the dialog, the device leaves the list and the new search lists it again.
# A camera whose page cannot be reached gives the failure message and stays listed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
window=${IPCAM_WINDOW:?IPCAM_WINDOW names the window program}
httppeer=${IPCAM_HTTP_PEER:?IPCAM_HTTP_PEER names the test HTTP peer}

lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

cat >"$work/devices.json" <<'JSON'
{
  "devices": [
    {"family": "MO_I", "mac": "02C200000004", "ip": "10.77.1.4", "name": "dome"},
    {"family": "MO_I", "mac": "02C200000005", "ip": "10.77.1.5", "name": "broken"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 200 --mismatches-fail

python3 - "$work" <<'PY'
import sys
open(sys.argv[1] + "/system.bin", "wb").write(b"BNEG" + bytes((i * 7 + i // 256) & 0xFF for i in range(300000)))
PY
cat >"$work/pages.json" <<'JSON'
{"answers": [{"target": "/upgrade_firmware.cgi?user=admin&pwd=&next_url=reboot.htm", "body": "<html>reboot</html>"}],
 "fallback": {"status": 500, "body": "flash error"}}
JSON
lab_bg "$LAB_DEV" "$httppeer" --listen 10.77.1.4:80 --script "$work/pages.json" \
  --log "$work/pages.log" --seconds 150 >"$work/pages.out"
pages=$LAB_BG_PID
for _ in $(seq 1 100); do grep -q 'http-peer ready' "$work/pages.out" && break; sleep 0.1; done
grep -q 'http-peer ready' "$work/pages.out" || lab_fail "the HTTP peer did not start"

# Nothing listens on the second camera's HTTP port: the upgrade fails, the script closes the
# dialog and the device stays listed.
cat >"$work/script.txt" <<EOS
wait-rows 2 15
select 02C200000005
tab 1
print btnUpgrade
EOS
cat >"$work/broken.txt" <<EOS
upgrade $work/system.bin system
EOS
cat >"$work/good.txt" <<EOS
print-rows
select 02C200000004
upgrade $work/system.bin system
select 02C200000004 15
print-rows
EOS

mkdir -p "$work/config/ipcamfinder" "$work/run"
chmod 700 "$work/run"
printf '[Global]\r\nlan=en\r\n' >"$work/config/ipcamfinder/option.ini"
run_window() { # SCRIPT OUT
  local status=0
  lab_pc env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
    timeout 120 "$window" --script "$1" >"$2" 2>"$2.err" || status=$?
  cat "$2"
  return $status
}

status=0
cat "$work/script.txt" "$work/broken.txt" >"$work/run1.txt"
run_window "$work/run1.txt" "$work/window1.out" || status=$?
[ "$status" -eq 1 ] || lab_fail "a refused upgrade should fail the script, it ended with $status"
grep -q '^upgrade: failure ' "$work/window1.out" || lab_fail "the refused upgrade was not reported as a failure"
grep -qF 'message: Upgrade failed!' "$work/window1.out" || lab_fail "no failure message was shown"
grep -q 'rows-after=2$' "$work/window1.out" || lab_fail "a failed upgrade changed the list"
echo "ok: a camera whose page cannot be reached gives the failure message and stays listed"

status=0
{ head -n 2 "$work/script.txt"; echo "tab 1"; cat "$work/good.txt"; } >"$work/run2.txt"
run_window "$work/run2.txt" "$work/window2.out" || status=$?
[ "$status" -eq 0 ] || lab_fail "the window's script ended with $status: $(tail -5 "$work/window2.out.err")"
grep -q '^script: done' "$work/window2.out" || lab_fail "the script did not finish"
grep -q 'dialog: account admin' "$work/window2.out" || lab_fail "the account dialog was not shown first"
grep -qF 'message: Upgrade success!' "$work/window2.out" || lab_fail "no success message"
grep -q '^upgrade: success .* rows-after=0$' "$work/window2.out" || lab_fail "the list was not cleared for the new search"
[ "$(grep -c $'^row\t.*\t10.77.1.4\t' "$work/window2.out")" -eq 2 ] \
  || lab_fail "the camera was not listed before and again after the upgrade"
kill -TERM "$pages"
wait "$pages" || true
python3 - "$work/pages.log" "$work/system.bin" <<'PY' || lab_fail "the upload is not what was expected: $(tail -n 3 "$work/pages.log")"
import json, sys
posts = [r for r in map(json.loads, open(sys.argv[1])) if r["method"] == "POST" and r["listen"] == "10.77.1.4:80"]
assert len(posts) == 1, posts
r = posts[0]
assert r["target"] == "/upgrade_firmware.cgi?user=admin&pwd=&next_url=reboot.htm", r["target"]
assert "Authorization" not in r["headers"], r["headers"]
assert r["bodySize"] > 300004, r["bodySize"]
PY
echo "ok: the firmware went to the camera's page; the success dropped the device, which the new search listed again"

lab_stop_devsim
lab_expect_no_mismatch "$work/devsim.log"
[ "$LAB_DEVSIM_STATUS" = 0 ] || lab_fail "the simulator ended with $LAB_DEVSIM_STATUS"
echo "ok: the simulator logged no mismatch"
