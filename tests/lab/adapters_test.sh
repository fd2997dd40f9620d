#!/usr/bin/env bash
# ipcamfinder-cli adapters in the PC namespace lists one record per address of its veth (the
# loopback left out) with the mask, the default gateway, both name servers of the namespace's
# resolver file, the veth's MAC, and the DHCP flag of an address the kernel holds for a while.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lab.sh"
cli=${IPCAM_CLI:?IPCAM_CLI names the command-line tool}

lab_require
lab_single
work=$(mktemp -d)
# `ip netns exec` puts /etc/netns/<namespace>/resolv.conf over /etc/resolv.conf.
netns_etc=/etc/netns
made_netns_etc=false
[ -d "$netns_etc" ] || made_netns_etc=true
resolv_dir="$netns_etc/$LAB_PC"
cleanup() {
  lab_cleanup
  rm -rf "$work" "$resolv_dir"
  if $made_netns_etc; then rmdir "$netns_etc" 2>/dev/null || true; fi
}
trap cleanup EXIT

mkdir -p "$resolv_dir"
cat >"$resolv_dir/resolv.conf" <<'CONF'
# the lab's name servers
nameserver 10.77.0.53
nameserver 10.77.0.54
search lab.example
CONF

# The default route of the PC goes through the device side, and a second address on the veth
# is one the kernel holds for a limited time, as a DHCP lease is.
ip -n "$LAB_PC" route replace default via "$LAB_DEV_IP" dev "$LAB_PC_IF"
ip -n "$LAB_PC" addr add 10.78.0.1/24 dev "$LAB_PC_IF" valid_lft 600 preferred_lft 600
mac=$(ip -n "$LAB_PC" -o link show "$LAB_PC_IF" | sed -n 's/.*link\/ether \([0-9a-f:]*\).*/\1/p' | tr 'a-f:' 'A-F-')
[ -n "$mac" ] || lab_fail "cannot read the veth's MAC"

lab_pc timeout 20 "$cli" adapters --format json >"$work/adapters.json" 2>"$work/adapters.err" \
  || lab_fail "adapters: $(cat "$work/adapters.err")"
python3 - "$work/adapters.json" "$LAB_PC_IF" "$mac" <<'PY' || lab_fail "the adapter list differs: $(cat "$work/adapters.json")"
import json, sys
cards = json.load(open(sys.argv[1]))
interface, mac = sys.argv[2], sys.argv[3]
# The keys of `scan --format json` for the same things.
keys = ["Description", "IP", "SubMask", "Gateway", "Dns1", "Dns2", "Mac", "ConnectionName", "DhcpEnabled"]
common = {"Description": interface + " (virtual)", "Gateway": "10.77.0.2", "Dns1": "10.77.0.53",
          "Dns2": "10.77.0.54", "Mac": mac, "ConnectionName": interface}
expected = {
    "10.77.0.1": dict(common, IP="10.77.0.1", SubMask="255.255.0.0", DhcpEnabled=False),
    "10.78.0.1": dict(common, IP="10.78.0.1", SubMask="255.255.255.0", DhcpEnabled=True),
}
ok = True
if sorted(c.get("IP") for c in cards) != sorted(expected):
    print("listed addresses:", [c.get("IP") for c in cards], file=sys.stderr)
    ok = False
for card in cards:
    if list(card) != keys:
        print("keys:", list(card), file=sys.stderr)
        ok = False
    want = expected.get(card.get("IP"))
    if want is not None and card != want:
        print("got     ", card, "\nexpected", want, file=sys.stderr)
        ok = False
sys.exit(0 if ok else 1)
PY

# The table shows the same record on one line.
lab_pc timeout 20 "$cli" adapters >"$work/adapters.txt" 2>"$work/adapters.err" \
  || lab_fail "adapters (table): $(cat "$work/adapters.err")"
grep -Eq "^$LAB_PC_IF \(virtual\) +10\.77\.0\.1 +255\.255\.0\.0 +10\.77\.0\.2 +10\.77\.0\.53 +10\.77\.0\.54 +$mac +$LAB_PC_IF +no$" \
  "$work/adapters.txt" || lab_fail "the table differs: $(cat "$work/adapters.txt")"
echo "ok: the veth's addresses listed with mask, gateway, both name servers, MAC and the DHCP flag"
