#!/usr/bin/env bash
# The window during a firmware upload, in the network lab (needs root): a simulated MO_I camera,
# the test tree's HTTP peer at its address, and a 16 MiB file sent from the upgrade dialog by the
# window's test script. Prints the event loop's longest stall from the click on Upgrade until
# the dialog has closed (sampled by a 5 ms timer; the dialogs, the upload's progress and the
# search's answers all run on that thread), once at the link's full speed and once over a link
# slowed to 40 Mbit/s (about 3.5 s of sending), next to the longest stall of the idle window.
#
#   bench/window_upgrade.sh [MIB]        default 16
#
# IPCAM_WINDOW, IPCAM_DEVSIM and IPCAM_HTTP_PEER name the programs; without them those of
# build/test are used. Timings are reported, never asserted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mib=${1:-16}
IPCAM_WINDOW=${IPCAM_WINDOW:-$root/build/test/src/ipcamfinder}
IPCAM_DEVSIM=${IPCAM_DEVSIM:-$root/build/test/tools/devsim/ipcamfinder-devsim}
IPCAM_HTTP_PEER=${IPCAM_HTTP_PEER:-$root/build/test/tests/edge/ipcam-http-peer}
for program in "$IPCAM_WINDOW" "$IPCAM_DEVSIM" "$IPCAM_HTTP_PEER"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done

source "$root/tests/lab/lab.sh"
lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT
mkdir -p "$work/config/ipcamfinder" "$work/run"
chmod 700 "$work/run"
printf '[Global]\r\nlan=en\r\n' >"$work/config/ipcamfinder/option.ini"

cat >"$work/devices.json" <<'JSON'
{"devices": [{"family": "MO_I", "mac": "02C300000005", "ip": "10.77.1.5", "name": "dome"}]}
JSON
lab_start_devsim "$IPCAM_DEVSIM" "$work/devices.json" "$work/devsim.log" --seconds 280
printf 'BNEG' >"$work/system.bin"
head -c $((mib * 1024 * 1024)) /dev/urandom >>"$work/system.bin"
printf '{"fallback": {"body": "<html>reboot</html>"}}\n' >"$work/pages.json"
lab_bg "$LAB_DEV" "$IPCAM_HTTP_PEER" --listen 10.77.1.5:80 --script "$work/pages.json" --seconds 270 >"$work/pages.out"
for _ in $(seq 1 100); do grep -q 'http-peer ready' "$work/pages.out" && break; sleep 0.1; done

run_window() { # SCRIPT-LINES...
  printf '%s\n' "$@" >"$work/script.txt"
  lab_pc env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
    timeout 200 "$IPCAM_WINDOW" --script "$work/script.txt"
}
upgrade_lines=("wait-rows 1 15" "select 02C300000005" "tab 1" "upgrade $work/system.bin system")

idle=$(run_window "wait-rows 1 15" "measure 3" | grep '^measure:')
echo "idle window: $idle"
fast=$(run_window "${upgrade_lines[@]}" | grep '^upgrade:')
echo "$mib MiB at full speed: $fast"
ip netns exec "$LAB_PC" tc qdisc add dev "$LAB_PC_IF" root tbf rate 40mbit burst 64kb latency 500ms
slow=$(run_window "${upgrade_lines[@]}" | grep '^upgrade:')
echo "$mib MiB at 40 Mbit/s: $slow"
