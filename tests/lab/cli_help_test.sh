#!/usr/bin/env bash
# ipcamfinder-cli's help never acts: --help, -h, --help-all and "help COMMAND" print the help of
# every command the usage lists and exit 0, also among options that would change a device or
# search. What set and scan can check without the network (a malformed MAC, no change at all,
# addresses no device can take, values out of range) is a usage error before any search. The
# simulated devices see no datagram at all.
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
  "devices": [
    {"family": "ZEBRIN", "mac": "02E000000001", "ip": "10.77.1.1", "subType": 2, "httpPort": 80},
    {"family": "HDS", "mac": "02E000000002", "ip": "10.77.1.2", "gateway": "10.77.0.1", "devId": "HD2"}
  ]
}
JSON
lab_start_devsim "$devsim" "$work/devices.json" "$work/devsim.log" --seconds 120

# help WHAT ARGS...: exit 0 with the command's usage line on stdout.
help() {
  local what=$1
  shift
  local got=0
  lab_pc timeout 20 "$cli" "$@" >"$work/help.out" 2>"$work/help.err" || got=$?
  [ "$got" -eq 0 ] || lab_fail "$*: exit $got: $(cat "$work/help.err")"
  grep -q "^Usage: ipcamfinder-cli $what" "$work/help.out" || lab_fail "$*: no help for $what: $(cat "$work/help.out")"
}

help "" --help
help "" help
commands=$(awk '/^Commands:/ { listed = 1; next } listed && /^  [a-z]/ { print $1 } listed && /^$/ { exit }' \
  "$work/help.out")
[ -n "$commands" ] || lab_fail "the usage lists no command: $(cat "$work/help.out")"
# Every command the usage lists exists and has its help in every form.
for command in $commands; do
  help "$command" "$command" --help
  help "$command" "$command" -h
  help "$command" "$command" --help-all
  help "$command" help "$command"
  help "$command" --lang fr "$command" --help-all
done
echo "ok: help of $(echo $commands | tr ' ' ',') in every form"

# Help wins over options that would act, wherever it stands.
help "set" set 02E000000001 --port 8123 --help-all
help "set" set 02E000000001 --mode fixed --ip 10.77.2.1 -h --verify
help "set" set 02E000000001 --name --help
help "scan" scan --help-all
help "scan" scan --seconds 30 --bogus --help
echo "ok: help wins over the options that would change a device or search"

# usage TEXT ARGS...: exit 2 at once, saying TEXT.
usage() {
  local text=$1
  shift
  local got=0
  lab_pc timeout 20 "$cli" "$@" >"$work/usage.out" 2>"$work/usage.err" || got=$?
  [ "$got" -eq 2 ] || lab_fail "$*: exit $got, expected 2: $(cat "$work/usage.err")"
  grep -qF -- "$text" "$work/usage.err" || lab_fail "$*: expected \"$text\": $(cat "$work/usage.err")"
}
usage "is not a MAC address" set 02E00000001 --name x --seconds 30
usage "is not a MAC address" set 02:E0:00:00:00:0G --name x --seconds 30
usage "give at least one setting" set 02E000000001 --seconds 30 --user admin
usage "--ip: \"10.77.2.1.5\" is not an IPv4 address" set 02E000000001 --mode fixed --ip 10.77.2.1.5 --seconds 30
usage "--ip: \"10.77.2.1.\" is not an IPv4 address" set 02E000000001 --mode fixed --ip 10.77.2.1. --seconds 30
usage "--gateway: \"10.077.0.1\"" set 02E000000001 --mode fixed --gateway 10.077.0.1 --seconds 30
usage "--mask: \"255.0.255.0\" is not a subnet mask" set 02E000000001 --mode fixed --mask 255.0.255.0 --seconds 30
usage "--dns:" set 02E000000001 --dns 10.77.0.53,10.77.0.054 --seconds 30
usage "is the gateway's address" set 02E000000001 --mode fixed --ip 10.77.2.1 --mask 255.255.0.0 \
  --gateway 10.77.2.1 --seconds 30
usage "broadcast address" set 02E000000001 --mode fixed --ip 10.77.255.255 --mask 255.255.0.0 \
  --gateway 10.77.0.1 --seconds 30
usage "--seconds must be a number of seconds from 1" set 02E000000001 --name x --seconds 0.5
usage "--seconds must be a number of seconds from 1" scan --seconds 0
usage "--expect must be a number of devices from 1" scan --expect 0
usage "unknown language" scan --lang xx
usage "unknown command" frobnicate
echo "ok: usage errors at once"

lab_stop_devsim
if grep -q '"hex"' "$work/devsim.log"; then
  head -5 "$work/devsim.log" >&2
  lab_fail "the simulated devices received datagrams"
fi
echo "ok: the simulated devices received nothing"
