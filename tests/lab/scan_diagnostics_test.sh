#!/usr/bin/env bash
# scan --verbose ends with what the search did: per family the probes sent and the answers
# received, per listener its port and the datagrams it could not read, failed sends and the
# multicast join. When nothing answers although the PC has an address, one hint names the
# local ports a firewall must let in; when devices answer, there is no hint.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
cli=${IPCAM_CLI:?IPCAM_CLI names the command-line tool}

lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

# Nobody answers.
lab_pc timeout 20 "$cli" scan --verbose --seconds 2 --lang en >"$work/silent.out" 2>"$work/silent.err" \
  || lab_fail "scan: $(cat "$work/silent.err")"
cat "$work/silent.err"
has() { grep -qE -- "$2" "$work/$1" || lab_fail "$1 lacks \"$2\": $(cat "$work/$1")"; }
has silent.err '^ZEBRIN: [1-9][0-9]* probes sent, 0 answers received$'
has silent.err '^HDS: [1-9][0-9]* probes sent, 0 answers received$'
has silent.err '^IdUDPServer1: UDP port 9999 \(wanted 9999\), 0 datagrams not recognised$'
has silent.err '^IdUDPServer6: UDP port 8004 \(wanted 8004\), 0 datagrams not recognised$'
has silent.err '^Probes that could not be sent: 0$'
has silent.err '^Multicast group joined on pcdev0 10\.77\.0\.1$'
has silent.err '^No device answered although this PC has a network address\. A firewall may drop the answers: let UDP in on the local ports 3565, 6800, 7999, 8002, 8004, 9999, 10000, 10002\.$'
echo "ok: the silent network gives the counters and the firewall hint with eight ports"

cat >"$work/devices.json" <<'JSON'
{"devices": [
  {"family": "ZEBRIN", "mac": "02C400000001", "ip": "10.77.1.1"},
  {"family": "CTP", "mac": "02C400000002", "ip": "10.77.1.2"}
]}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 60
lab_bg "$LAB_PC" timeout 20 "$cli" scan --verbose --seconds 3 --lang en >"$work/busy.out" 2>"$work/busy.err"
scan=$LAB_BG_PID
sleep 1
# Datagrams no family's reader takes, from a device's address to the first listener.
for n in 1 2 3; do
  lab_dev "$devsim" --send 10.77.0.1:9999 --text "not an answer $n" --bind 10.77.1.1 --wait-ms 100 >/dev/null 2>&1 || true
done
wait "$scan" || lab_fail "scan: $(cat "$work/busy.err")"
cat "$work/busy.err"
has busy.err '^ZEBRIN: [1-9][0-9]* probes sent, [1-9][0-9]* answers received$'
has busy.err '^CTP: [1-9][0-9]* probes sent, [1-9][0-9]* answers received$'
has busy.err '^MO_I: [1-9][0-9]* probes sent, 0 answers received$'
has busy.err '^IdUDPServer1: UDP port 9999 \(wanted 9999\), 3 datagrams not recognised$'
has busy.err '^IdUDPServer2: UDP port 10000 \(wanted 10000\), 0 datagrams not recognised$'
if grep -q 'firewall' "$work/busy.err"; then lab_fail "a firewall hint although devices answered"; fi
echo "ok: answers and unread datagrams counted; the program's own probes are not counted; no hint"
