#!/usr/bin/env bash
# A device that stops answering leaves the list after ten ticks without an answer: the
# recording of the scan, replayed up to the ninth tick after its last answer, still lists it,
# and up to the tenth no longer does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
cli=${IPCAM_CLI:?IPCAM_CLI names the command-line tool}

lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

echo '{"devices": [{"family": "SQ610", "mac": "02EE00000001", "ip": "10.77.4.1"}]}' >"$work/devices.json"
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 3
lab_pc "$cli" scan --format json --seconds 14 --record "$work/run.rec" >"$work/scan.json" 2>"$work/scan.err" \
  || lab_fail "scan: $(cat "$work/scan.err")"
[ "$(cat "$work/scan.json")" = "[]" ] || lab_fail "the silent device is still listed: $(cat "$work/scan.json")"

# Cut the recording after the n-th tick that follows the device's last answer.
cut_after_ticks() {
  python3 - "$work/run.rec" "$1" <<'PY'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
last = max(i for i, l in enumerate(lines) if json.loads(l).get("sender") == "10.77.4.1")
ticks = 0
for i, l in enumerate(lines):
    print(l)
    if i > last and '"tick"' in l:
        ticks += 1
        if ticks == int(sys.argv[2]):
            break
PY
}
cut_after_ticks 9 >"$work/nine.rec"
cut_after_ticks 10 >"$work/ten.rec"
lab_pc "$cli" scan --replay "$work/nine.rec" --format tsv >"$work/nine.tsv"
lab_pc "$cli" scan --replay "$work/ten.rec" --format tsv >"$work/ten.tsv"
grep -q 02EE00000001 "$work/nine.tsv" || lab_fail "the device left before its tenth silent tick"
[ ! -s "$work/ten.tsv" ] || lab_fail "the device is still listed after ten silent ticks"
echo "ok: the silent device left the list after exactly ten ticks"
