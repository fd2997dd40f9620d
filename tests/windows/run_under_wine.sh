#!/usr/bin/env bash
# Runs a cross-built Windows test program under wine with no network: in a network namespace
# of its own (unshare -n) that has only the loopback, with a wine prefix kept in the build
# folder, and with the .NET and HTML add-ons switched off so that wine asks for no download.
#
#   run_under_wine.sh PREFIX PROGRAM [ARGUMENTS...]
#   run_under_wine.sh PREFIX --wait-server    waits (at most a minute) until the prefix's wine
#                                             server has ended, as it does a few seconds after
#                                             its last program
set -euo pipefail
prefix=$1
shift
command -v wine >/dev/null 2>&1 || { echo "wine is not installed" >&2; exit 1; }
mkdir -p "$prefix"
export WINEPREFIX
WINEPREFIX=$(cd "$prefix" && pwd)
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win64
# Wine keeps its server's folder below TMPDIR (the prefix's file "wineserver" names it): it stays
# in the build folder too.
export TMPDIR="$WINEPREFIX/unix-tmp"
mkdir -p "$TMPDIR"
chmod 700 "$TMPDIR"
if [ "${1:-}" = "--wait-server" ]; then
  # Only waits; it starts no server and no program.
  exec timeout 60 wineserver -w
fi
unshare_args=(-n)
[ "$(id -u)" -eq 0 ] || unshare_args=(-r -n)
# The loopback comes up inside the new namespace; nothing else is there.
exec unshare "${unshare_args[@]}" bash -c 'ip link set lo up 2>/dev/null || true; exec wine "$@"' run_under_wine "$@"
