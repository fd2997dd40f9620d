#!/usr/bin/env bash
# Pictures of the window for review: a network lab (tests/lab/lab.sh, needs root) with simulated
# devices of several families (one in another subnet, two on one address), the window under Xvfb
# in the PC namespace after a change of name (the status line follows the device), one picture
# per language of each tab with a device selected.
#
#   tools/screenshots.sh [OUTDIR]        default OUTDIR: build/screenshots
#
# IPCAM_WINDOW and IPCAM_DEVSIM name the programs; without them the Release build in
# build/release is made (only these two programs). docs/window.png is the English picture of
# the first tab, made with this script. With the test tree's HTTP peer (IPCAM_HTTP_PEER, else
# build/test's when it is there) the upgrade dialog is pictured too, in English and Simplified
# Chinese, halfway through sending 16 MiB to a MO_I camera over a link slowed to 40 Mbit/s.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots}")
source "$root/scripts/deps.sh"
ipcam_install_missing

if [ -z "${IPCAM_WINDOW:-}" ] || [ -z "${IPCAM_DEVSIM:-}" ]; then
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIPCAM_TESTS=OFF -DIPCAM_BENCH=OFF >/dev/null
  cmake --build "$root/build/release" --target ipcamfinder ipcamfinder-devsim >&2
  IPCAM_WINDOW=$root/build/release/src/ipcamfinder
  IPCAM_DEVSIM=$root/build/release/tools/devsim/ipcamfinder-devsim
fi

source "$root/tests/lab/lab.sh"
lab_require
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT
mkdir -p "$out"

cat >"$work/devices.json" <<'JSON'
{
  "devices": [
    {"family": "ZEBRIN", "mac": "02C000000001", "ip": "10.77.1.21", "mode": "fixed", "subType": 2, "name": "Gate east",
     "httpPort": 8080, "version": "3.4.5", "gateway": "10.77.0.1", "dns1": "10.77.0.53", "dns2": "10.77.0.54",
     "ddnsEnabled": true, "ddnsUser": "gate7", "ddnsPassword": "s3cret", "ddnsServer": "ddns.example.net"},
    {"family": "HDS", "mac": "02-C0-00-00-00-02", "ip": "10.77.1.2", "gateway": "10.77.0.1", "devId": "HD2", "name": "Lobby"},
    {"family": "CTP", "mac": "02C000000003", "ip": "10.77.1.3", "devId": "SN3", "name": "Parking"},
    {"family": "SQ610", "mac": "02C000000004", "ip": "10.77.1.4", "name": "Store"},
    {"family": "MO_I", "mac": "02C000000005", "ip": "10.77.1.5", "name": "Dome"},
    {"family": "SERIES", "mac": "02C000000006", "ip": "10.77.1.6", "devId": "S6", "name": "Entrance"},
    {"family": "uiv2", "mac": "02C000000007", "ip": "10.77.1.7", "mode": "dhcp"},
    {"family": "BIN6801", "mac": "02C000000008", "ip": "10.77.1.8", "version": "10.1", "name": "Hall"},
    {"family": "TOLVENIX", "mac": "02C000000009", "ip": "10.77.1.9", "name": "nas"},
    {"family": "CTP", "mac": "02C00000000A", "ip": "192.168.77.10", "mask": "255.255.255.0", "name": "Other subnet"},
    {"family": "ZEBRIN", "mac": "02C00000000B", "ip": "10.77.1.2", "name": "Lobby twin"},
    {"family": "ONVIF", "mac": "02C00000000C", "ip": "10.77.1.12", "name": "Back door", "deviceModel": "NVT-10"}
  ]
}
JSON
lab_start_devsim "$IPCAM_DEVSIM" "$work/devices.json" "$work/devsim.log" --seconds 280

httppeer=${IPCAM_HTTP_PEER:-$root/build/test/tests/edge/ipcam-http-peer}
upgrade_pictures=no
if [ -x "$httppeer" ]; then
  head -c 4 <<<"BNEG" >"$work/system.bin"
  head -c $((16 * 1024 * 1024)) /dev/urandom >>"$work/system.bin"
  printf '{"fallback": {"body": "<html>reboot</html>"}}\n' >"$work/pages.json"
  lab_bg "$LAB_DEV" "$httppeer" --listen 10.77.1.5:80 --script "$work/pages.json" --seconds 250 >"$work/pages.out"
  for _ in $(seq 1 100); do grep -q 'http-peer ready' "$work/pages.out" && break; sleep 0.1; done
  # The PC's side of the link slowed, so that the sending lasts a few seconds.
  ip netns exec "$LAB_PC" tc qdisc add dev "$LAB_PC_IF" root tbf rate 40mbit burst 64kb latency 500ms
  upgrade_pictures=yes
else
  echo "no HTTP peer at $httppeer: the upgrade dialog is not pictured" >&2
fi

{
  echo "wait-rows 12 15"
  # A change of name, so that the status line shows the follow-up.
  echo "select 02C000000004"
  echo "text edName Store 2"
  echo "click btnApply"
  echo "wait-status 15"
  echo "select 02C000000001"
  for lang in en cn ru jp; do
    echo "lang $lang"
    echo "sleep 300"
    echo "grab $out/window-$lang.png"
    echo "tab 1"
    echo "grab $out/window-$lang-others.png"
    echo "tab 0"
  done
  echo "select onvif:urn:uuid:6e766f6e-7669-4600-8000-02c00000000c"
  for lang in en jp; do
    echo "lang $lang"
    echo "sleep 300"
    echo "grab $out/window-$lang-onvif.png"
  done
  if [ "$upgrade_pictures" = yes ]; then
    for lang in en cn; do
      echo "lang $lang"
      echo "select 02C000000005 15"
      echo "tab 1"
      echo "upgrade $work/system.bin system $out/upgrade-$lang.png"
      echo "tab 0"
    done
  fi
  echo "lang en"
  # The filter box holding an address that two devices share.
  echo "filter 10.77.1.2"
  echo "sleep 300"
  echo "grab $out/window-en-filter.png"
  echo "filter"
} >"$work/script.txt"

mkdir -p "$work/config/ipcamfinder" "$work/run"
chmod 700 "$work/run"
printf '[Global]\r\nlan=en\r\nDdnsDomainSuffix=.ddns.example.net\r\nOnvif=1\r\n' >"$work/config/ipcamfinder/option.ini"
lab_pc env XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
  xvfb-run -a -s "-screen 0 1280x900x24 -dpi 96" timeout 120 "$IPCAM_WINDOW" --script "$work/script.txt"
ls -1 "$out"/window-*.png "$out"/upgrade-*.png 2>/dev/null
