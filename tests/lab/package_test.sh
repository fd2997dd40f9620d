#!/usr/bin/env bash
# The Debian package made by ./package.sh, unpacked with dpkg -x into a clean folder: it holds
# the two stripped programs in /usr/bin, the menu entry, the icons and the manual pages; its
# ipcamfinder-cli prints the project's version and, in the PC namespace, finds simulated devices
# of several families; the menu entry's command starts the unpacked window, which lists them too.
# test.sh makes the package before the tests run (IPCAM_DEB names it, else build/package/*.deb).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
devsim=${IPCAM_DEVSIM:?IPCAM_DEVSIM names the simulator}
root=$(cd "$here/../.." && pwd)

lab_require
deb=${IPCAM_DEB:-}
if [ -z "$deb" ]; then
  deb=$(ls "$root"/build/package/ipcamfinder_*.deb 2>/dev/null | head -1 || true)
fi
[ -n "$deb" ] && [ -f "$deb" ] || lab_skip "no package to test: run ./package.sh first"
lab_single
work=$(mktemp -d)
trap 'lab_cleanup; rm -rf "$work"' EXIT

unpacked="$work/unpacked"
mkdir "$unpacked"
dpkg -x "$deb" "$unpacked"
for file in usr/bin/ipcamfinder usr/bin/ipcamfinder-cli usr/share/applications/ipcamfinder.desktop \
            usr/share/icons/hicolor/scalable/apps/ipcamfinder.svg usr/share/icons/hicolor/48x48/apps/ipcamfinder.png \
            usr/share/man/man1/ipcamfinder-cli.1.gz usr/share/man/man1/ipcamfinder.1.gz \
            usr/share/doc/ipcamfinder/copyright usr/share/doc/ipcamfinder/changelog.Debian.gz; do
  [ -f "$unpacked/$file" ] || lab_fail "the package lacks /$file"
done
for program in ipcamfinder ipcamfinder-cli; do
  file "$unpacked/usr/bin/$program" | grep -q 'stripped' || lab_fail "$program is no program"
  file "$unpacked/usr/bin/$program" | grep -q 'not stripped' && lab_fail "$program is not stripped"
done
version=$(dpkg-deb --field "$deb" Version)
dpkg-deb --field "$deb" Depends | grep -q 'libqt6network6' || lab_fail "the dependencies lack Qt's network library"
zcat "$unpacked/usr/share/man/man1/ipcamfinder-cli.1.gz" | grep -q '^\.SS scan' || lab_fail "the manual page lacks scan"
echo "ok: the package $(basename "$deb") holds the stripped programs, the menu entry, the icons and the manual pages"

cli="$unpacked/usr/bin/ipcamfinder-cli"
lab_pc "$cli" --version >"$work/version.out"
[ "$(cat "$work/version.out")" = "ipcamfinder-cli ${version%-*}" ] \
  || lab_fail "the version printed is \"$(cat "$work/version.out")\", the package's ${version%-*}"
lab_pc "$unpacked/usr/bin/ipcamfinder" --version | grep -qx "ipcamfinder ${version%-*}" \
  || lab_fail "the window does not print its version"

cat >"$work/devices.json" <<'JSON'
{
  "devices": [
    {"family": "ZEBRIN", "mac": "02D000000001", "ip": "10.77.3.1", "subType": 2, "httpPort": 80, "name": "zebrin"},
    {"family": "HDS", "mac": "02D000000002", "ip": "10.77.3.2", "gateway": "10.77.0.1", "devId": "HD2", "name": "hds"},
    {"family": "CTP", "mac": "02D000000003", "ip": "10.77.3.3", "httpPort": 8087, "name": "ctp"},
    {"family": "SERIES", "mac": "02D000000004", "ip": "10.77.3.4", "httpPort": 8091, "name": "series"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120
mkdir -p "$work/config/ipcamfinder" "$work/run"
chmod 700 "$work/run"
printf '[Global]\r\nlan=en\r\n' >"$work/config/ipcamfinder/option.ini"
lab_pc env XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
  "$cli" scan --expect 4 --seconds 10 --format json >"$work/scan.json" 2>"$work/scan.err" \
  || lab_fail "the unpacked CLI's scan: $(cat "$work/scan.err")"
for ip in 10.77.3.1 10.77.3.2 10.77.3.3 10.77.3.4; do
  grep -q "\"$ip\"" "$work/scan.json" || lab_fail "the unpacked CLI did not find $ip: $(cat "$work/scan.json")"
done
echo "ok: the unpacked ipcamfinder-cli $version found the four simulated devices"

# The menu entry's command, found on the search path as the desktop finds it.
desktop="$unpacked/usr/share/applications/ipcamfinder.desktop"
desktop-file-validate "$desktop" || lab_fail "the menu entry does not validate"
command=$(sed -n 's/^Exec=//p' "$desktop")
[ "$command" = "ipcamfinder" ] || lab_fail "the menu entry runs \"$command\""
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$unpacked/usr/share/icons/hicolor/256x256/apps/$icon.png" ] || lab_fail "no icon named $icon"
printf 'wait-rows 4 20\nprint frmMain\nquit\n' >"$work/script.txt"
status=0
lab_pc env PATH="$unpacked/usr/bin:$PATH" QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR="$work/run" timeout 60 $command --script "$work/script.txt" >"$work/window.out" \
  2>"$work/window.err" || status=$?
[ "$status" -eq 0 ] || lab_fail "the window from the menu entry ended with $status: $(tail -5 "$work/window.err")"
grep -q '^frmMain=IP Camera Finder' "$work/window.out" || lab_fail "the window shows no title: $(cat "$work/window.out")"
echo "ok: the menu entry's command started the unpacked window, which listed the devices"

lab_stop_devsim
lab_expect_no_mismatch "$work/devsim.log"
