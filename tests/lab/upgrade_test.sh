#!/usr/bin/env bash
# ipcamfinder-cli upgrade finds each upgradable family's device by broadcast and, with --dry-run,
# checks the file and names the route and the address without connecting anywhere; a family
# without a route is a usage error; an unusable file fails. The HTTP routes upload for real to
# the devices' pages (the test tree's HTTP peer at each simulated device's address and HTTP
# port): MO_I with the account in the query, 6801 with HTTP credentials, uiv2 through the
# camera-series client to port 8600 after its status page; a camera's error status fails, and
# Ctrl+C while the camera is silent cancels. A CTP device (the test tree's TCP peer beside the
# simulated one) takes a whole package with the device's pauses shortened, and Ctrl+C during the
# transfer cancels it cleanly.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
cli=${IPCAM_CLI:?IPCAM_CLI names the command-line tool}
peer=${IPCAM_CTP_PEER:?IPCAM_CTP_PEER names the CTP peer}
httppeer=${IPCAM_HTTP_PEER:?IPCAM_HTTP_PEER names the test HTTP peer}

lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

cat >"$work/devices.json" <<'JSON'
{
  "devices": [
    {"family": "ZEBRIN", "mac": "02C100000002", "ip": "10.77.1.2", "subType": 2},
    {"family": "MO_I", "mac": "02C100000004", "ip": "10.77.1.4"},
    {"family": "uiv2", "mac": "02C100000005", "ip": "10.77.1.5", "httpPort": 8080},
    {"family": "CTP", "mac": "02C100000006", "ip": "10.77.1.6", "httpPort": 8081},
    {"family": "BIN6801", "mac": "02C100000009", "ip": "10.77.1.9", "version": "10.1"},
    {"family": "SERIES", "mac": "02C10000000A", "ip": "10.77.1.10", "devId": "S10"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 280 --mismatches-fail

# The files: system and web-interface firmware for MO_I, and pk2 packages for CTP.
python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
open(work + "/system.bin", "wb").write(b"BNEG" + bytes((i * 7 + i // 256) & 0xFF for i in range(40000)))
open(work + "/web.bin", "wb").write(bytes([0xBD, 0x9A, 0x0C, 0x44]) + b"html\r\n--" * 3000)
def entry(tag, size): return tag + bytes(16) + struct.pack("<I", size)
def file(name, data): return entry(b"FILE", 0) + struct.pack("<i", len(name)) + name + struct.pack("<i", len(data)) + data
def command(text): return entry(b"CMD ", len(text)) + text
kernel = bytes((i * 31 + 7) & 0xFF for i in range(5000))
rootfs = bytes((i * 17 + 3) & 0xFF for i in range(1401))
package = b"PK2\0" + bytes(20) + struct.pack("<i", 4) + file(b"kernel.img", kernel) + entry(b"NOTE", 4) + b"note" \
    + file(b"rootfs.img", rootfs) + command(b"reboot")
open(work + "/fw.pk2", "wb").write(package)
open(work + "/cut.pk2", "wb").write(package[:2000])
import hashlib
open(work + "/md5s", "w").write(hashlib.md5(kernel).hexdigest() + " " + hashlib.md5(rootfs).hexdigest() + "\n")
PY

# Listeners on the addresses and ports an upload would reach: any connection during the dry runs
# is a failure.
lab_bg "$LAB_DEV" "$peer" --bind 0.0.0.0 --port 80 --log "$work/catch80.json" >"$work/catch80.out"
catch80=$LAB_BG_PID
lab_bg "$LAB_DEV" "$peer" --bind 0.0.0.0 --port 8080 --log "$work/catch8080.json" >"$work/catch8080.out"
catch8080=$LAB_BG_PID
lab_bg "$LAB_DEV" "$peer" --bind 0.0.0.0 --port 8600 --log "$work/catch8600.json" >"$work/catch8600.out"
catch8600=$LAB_BG_PID
lab_bg "$LAB_DEV" "$peer" --bind 10.77.1.6 --port 8081 --log "$work/catchctp.json" >"$work/catchctp.out"
catchctp=$LAB_BG_PID
for out in catch80 catch8080 catch8600 catchctp; do
  for _ in $(seq 1 100); do
    grep -q '^ctp peer ready' "$work/$out.out" && break
    sleep 0.1
  done
  grep -q '^ctp peer ready' "$work/$out.out" || lab_fail "the listener $out did not start"
done

n=0
# upgrade EXIT MAC [OPTION...]: runs upgrade in the PC namespace and expects the exit code.
upgrade() {
  local code=$1
  shift
  n=$((n + 1))
  local got=0
  lab_pc "$cli" upgrade "$@" --lang en >"$work/up$n.out" 2>"$work/up$n.err" || got=$?
  [ "$got" -eq "$code" ] || lab_fail "upgrade $* exited $got, expected $code: $(cat "$work/up$n.out" "$work/up$n.err")"
}
expect_out() { grep -qxF -- "$1" "$work/up$n.out" || lab_fail "expected the line \"$1\" in: $(cat "$work/up$n.out")"; }
expect_err() { grep -qF -- "$1" "$work/up$n.err" || lab_fail "expected \"$1\" in: $(cat "$work/up$n.err")"; }

upgrade 0 02C100000004 --file "$work/system.bin" --dry-run --password "s&cr et"
expect_out "route: UploadDirect"
expect_out "target: http://10.77.1.4/upgrade_firmware.cgi?user=admin&pwd=***&next_url=reboot.htm"
expect_err "Dry run: nothing was sent to the device."
! grep -qe 's&cr' -e 's%26cr' "$work/up$n.out" || lab_fail "the password is shown: $(cat "$work/up$n.out")"
upgrade 0 02-c1-00-00-00-04 --file "$work/web.bin" --web --dry-run --user 'ad min'
expect_out "target: http://10.77.1.4/upgrade_htmls.cgi?user=ad%20min&pwd=***&next_url=reboot.htm"
upgrade 1 02C100000004 --file "$work/system.bin" --web --dry-run
expect_err "The selected file is incorrect."
upgrade 0 02C100000005 --file "$work/web.bin" --web --dry-run
expect_out "route: UploadBySeries"
expect_out "target: http://10.77.1.5:8080 (camera-series client: /upgrade_htmls.cgi; port 8600 from firmware 48.2.0.121 on)"
upgrade 0 02C10000000A --file "$work/fw.pk2" --dry-run
expect_out "route: UploadBySeries"
upgrade 0 02C100000009 --file "$work/system.bin" --dry-run
expect_out "route: UploadCgiBin"
expect_out "target: http://10.77.1.9/cgi-bin/upgrade_firmware.cgi?next_url=reboot.htm (HTTP authentication)"
upgrade 0 02C100000006 --file "$work/fw.pk2" --dry-run
expect_out "route: UploadBySocket"
expect_out "target: 10.77.1.6:8081 (TCP)"
expect_out "package: 4 entries: 2 files, 1 commands, 1 passed over; 6401 data bytes"
upgrade 1 02C100000006 --file "$work/cut.pk2" --dry-run
expect_err "The firmware package is incomplete"
upgrade 1 02C100000006 --file "$work/system.bin" --dry-run
expect_err "The selected file is incorrect."
# Without --dry-run a package that cannot be sent whole fails before the first connection.
upgrade 1 02C100000006 --file "$work/cut.pk2"
expect_err "Upgrade failed! The firmware package is incomplete"
upgrade 2 02C100000002 --file "$work/system.bin" --dry-run
expect_err "Devices of this family cannot be upgraded."
upgrade 1 02C100000004 --file "$work/none.bin" --dry-run
expect_err "Cannot read the file"
echo "ok: dry runs name every family's route and address; unusable files and families are refused"

for pid in $catch80 $catch8080 $catch8600 $catchctp; do
  kill -TERM "$pid"
  wait "$pid" || true
done
for log in catch80 catch8080 catch8600 catchctp; do
  grep -q '"roles":\[\]' "$work/$log.json" || lab_fail "$log saw a connection: $(cat "$work/$log.json")"
done
echo "ok: no upgrade traffic was sent"

# The HTTP routes for real: the devices' pages at their addresses and HTTP ports. The uiv2
# camera's status page names firmware that takes uploads on port 8600.
cat >"$work/pages.json" <<'JSON'
{
  "answers": [
    {"path": "/get_status.cgi", "body": "var sys_ver=\"48.2.0.125\";\r\n"},
    {"target": "/cgi-bin/upgrade_firmware.cgi?next_url=reboot.htm", "status": 500, "body": "flash error"},
    {"path": "/upgrade_htmls.cgi", "behaviour": "silent"}
  ],
  "fallback": {"body": "<html>reboot</html>"}
}
JSON
lab_bg "$LAB_DEV" "$httppeer" --listen 10.77.1.4:80 --listen 10.77.1.9:80 --listen 10.77.1.5:8080 \
  --listen 10.77.1.5:8600 --script "$work/pages.json" --log "$work/pages.log" --seconds 200 >"$work/pages.out"
pages=$LAB_BG_PID
for _ in $(seq 1 100); do grep -q 'http-peer ready' "$work/pages.out" && break; sleep 0.1; done
grep -q 'http-peer ready' "$work/pages.out" || lab_fail "the HTTP peer did not start"

# uploaded LISTEN TARGET FILE AUTHORIZATION PARTTYPE: the peer's last request at LISTEN was a POST
# of FILE to TARGET as one part "file" of PARTTYPE, with that Authorization header ("" for none).
uploaded() {
  python3 - "$work/pages.log" "$@" <<'PY' || lab_fail "the upload to $1 is not what was expected: $(tail -n 3 "$work/pages.log")"
import json, sys
log, listen, target, path, authorization, part_type = sys.argv[1:7]
posts = [r for r in map(json.loads, open(log)) if r["listen"] == listen and r["method"] == "POST"]
assert posts, "no POST at " + listen
r = posts[-1]
assert r["target"] == target, r["target"]
assert r["headers"].get("Authorization", "") == authorization, r["headers"]
body = r["body"].encode("latin-1")
content_type = r["headers"]["Content-Type"]
boundary = content_type.split("boundary=")[1].strip('"').encode()
parts = body.split(b"--" + boundary)
assert parts[0] == b"" and parts[-1].startswith(b"--") and len(parts) == 3, "not one part"
head, content = parts[1][2:].split(b"\r\n\r\n", 1)
assert content.endswith(b"\r\n")
assert content[:-2] == open(path, "rb").read(), "the part is not the file"
head = head.decode("latin-1").lower()
assert 'name="file"' in head, head
assert "content-type: " + part_type in head, head
PY
}

upgrade 0 02C100000004 --file "$work/system.bin" --password "s&cr et"
expect_err "Preparing the camera..."
expect_err "Sending the firmware..."
expect_err "Waiting for the camera's answer..."
expect_err "Upgrade success!"
uploaded 10.77.1.4:80 "/upgrade_firmware.cgi?user=admin&pwd=s%26cr%20et&next_url=reboot.htm" "$work/system.bin" "" \
  application/octet-stream
echo "ok: MO_I: the firmware went to the device's page, the account only in the query"

upgrade 0 02C100000009 --file "$work/web.bin" --web --user root --password pw
uploaded 10.77.1.9:80 "/cgi-bin/upgrade_htmls.cgi?next_url=reboot.htm" "$work/web.bin" "Basic $(printf root:pw | base64)" \
  application/x-zip-compressed
upgrade 1 02C100000009 --file "$work/system.bin" --password pw
expect_err "Upgrade failed! The camera answered with HTTP status 500."
echo "ok: 6801: the firmware went under /cgi-bin/ with HTTP credentials; an error status fails"

upgrade 0 02C100000005 --file "$work/system.bin" --password "p w"
grep -qF '"listen":"10.77.1.5:8080","method":"GET","target":"/get_status.cgi?user=admin&pwd=p%20w"' "$work/pages.log" \
  || lab_fail "uiv2: no status page read: $(cat "$work/pages.log")"
uploaded 10.77.1.5:8600 "/upgrade_firmware.cgi?loginuse=admin&loginpas=p%20w" "$work/system.bin" \
  "Basic $(printf 'admin:p w' | base64)" application/x-zip-compressed
echo "ok: uiv2: the status page named later firmware, so the firmware went to port 8600"

# Ctrl+C while the camera takes its time to answer: the upload stops and fails.
lab_bg "$LAB_PC" "$cli" upgrade 02C100000004 --file "$work/web.bin" --web --lang en >"$work/hcancel.out" 2>"$work/hcancel.err"
upgrading=$LAB_BG_PID
for _ in $(seq 1 200); do grep -q "Waiting for the camera's answer" "$work/hcancel.err" && break; sleep 0.05; done
grep -q "Waiting for the camera's answer" "$work/hcancel.err" || lab_fail "the upload did not get under way: $(cat "$work/hcancel.err")"
start=$(date +%s%N)
kill -INT "$upgrading"
code=0
wait "$upgrading" || code=$?
took_ms=$((($(date +%s%N) - start) / 1000000))
[ "$code" -eq 1 ] || lab_fail "cancelled HTTP upgrade exited $code: $(cat "$work/hcancel.err")"
grep -qF "Upgrade failed! The upgrade was cancelled." "$work/hcancel.err" || lab_fail "no cancel message: $(cat "$work/hcancel.err")"
[ "$took_ms" -lt 3000 ] || lab_fail "the cancel took $took_ms ms"
echo "ok: Ctrl+C ended the HTTP upload in $took_ms ms"
kill -TERM "$pages"
wait "$pages" || true

# The TCP route end to end: the device's pauses at 1 %, the connect and answer waits as they are.
lab_bg "$LAB_DEV" "$peer" --bind 10.77.1.6 --port 8081 --continue-at 2 --log "$work/ctp.json" >"$work/ctp.out"
ctp=$LAB_BG_PID
for _ in $(seq 1 100); do grep -q '^ctp peer ready' "$work/ctp.out" && break; sleep 0.1; done
export IPCF_UPGRADE_PAUSE_PERCENT=1
upgrade 0 02C100000006 --file "$work/fw.pk2"
expect_err "Preparing the camera..."
expect_err "Sending the firmware..."
expect_err "Waiting for the camera to restart..."
expect_err "Upgrade success!"
kill -TERM "$ctp"
wait "$ctp" || true
python3 - "$work/ctp.json" "$work/md5s" <<'PY' || lab_fail "the device did not take the package: $(cat "$work/ctp.json")"
import json, sys
log = json.load(open(sys.argv[1]))
md5s = open(sys.argv[2]).read().split()
assert log["roles"] == ["control", "transfer", "empty"], log["roles"]
assert log["user"] == "admin", log["user"]
assert [f["name"] for f in log["files"]] == ["kernel.img", "rootfs.img"], log["files"]
assert [f["md5"] for f in log["files"]] == md5s, log["files"]
assert all(f["digestMatched"] and f["received"] == f["length"] for f in log["files"]), log["files"]
assert log["commands"] == ["reboot"], log["commands"]
assert log["mismatches"] == [], log["mismatches"]
PY
echo "ok: the CTP device took every file and command of the package and was back afterwards"

# Ctrl+C while the device is silent: the CLI closes the connection and fails at once.
lab_bg "$LAB_DEV" "$peer" --bind 10.77.1.6 --port 8081 --silent-at 1 --log "$work/silent.json" >"$work/silent.out"
silent=$LAB_BG_PID
for _ in $(seq 1 100); do grep -q '^ctp peer ready' "$work/silent.out" && break; sleep 0.1; done
lab_bg "$LAB_PC" "$cli" upgrade 02C100000006 --file "$work/fw.pk2" --lang en >"$work/cancel.out" 2>"$work/cancel.err"
upgrading=$LAB_BG_PID
for _ in $(seq 1 200); do grep -q "Sending the firmware" "$work/cancel.err" && break; sleep 0.05; done
sleep 1.5 # the transfer connection is open and the file header unanswered
start=$(date +%s%N)
kill -INT "$upgrading"
code=0
wait "$upgrading" || code=$?
took_ms=$((($(date +%s%N) - start) / 1000000))
[ "$code" -eq 1 ] || lab_fail "cancelled upgrade exited $code: $(cat "$work/cancel.err")"
grep -qF "The upgrade was cancelled." "$work/cancel.err" || lab_fail "no cancel message: $(cat "$work/cancel.err")"
[ "$took_ms" -lt 3000 ] || lab_fail "the cancel took $took_ms ms"
kill -TERM "$silent"
wait "$silent" || true
grep -q '"roles":\["control","transfer"\]' "$work/silent.json" || lab_fail "peer saw: $(cat "$work/silent.json")"
echo "ok: Ctrl+C ended the upgrade in $took_ms ms"

# Standard error carries the tool's own lines only, no warnings of the libraries below it.
if grep -l 'QFSFileEngine\|QFile::\|QObject::' "$work"/*.err; then
  lab_fail "a library warned on standard error"
fi

lab_stop_devsim
lab_expect_no_mismatch "$work/devsim.log"
[ "$LAB_DEVSIM_STATUS" = 0 ] || lab_fail "the simulator ended with $LAB_DEVSIM_STATUS"
