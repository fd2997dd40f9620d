#!/usr/bin/env bash
# The upload of a 16 MiB file to the test HTTP peer on loopback, timed beside curl -F to the same
# peer in the same run. It runs in a network namespace of its own with only loopback up, so
# nothing leaves this machine's own network. With --rate, that loopback is shaped to the rate
# of a camera's link (tc's tbf, e.g. --rate 100mbit).
#
#   bench/upload_bench.sh [BENCH_PROGRAM] [--rate RATE] [--rounds N] [--megabytes M]
#
# Build the program first, in release:
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DIPCAM_TESTS=OFF
#   cmake --build build/bench --target ipcam_upload_bench
set -euo pipefail
cd "$(dirname "$0")/.."
program=build/bench/bench/ipcam_upload_bench
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  program=$1
  shift
fi
rate=""
if [ "${1:-}" = "--rate" ] && [ $# -ge 2 ]; then
  rate=$2
  shift 2
fi
[ -x "$program" ] || { echo "build $program first (see the top of this script)" >&2; exit 2; }
command -v curl >/dev/null 2>&1 || { echo "curl is needed: apt-get install curl" >&2; exit 2; }
command -v unshare >/dev/null 2>&1 || { echo "unshare (util-linux) is needed" >&2; exit 2; }
for name in http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY; do
  unset "$name"
done
shape=true
if [ -n "$rate" ]; then
  shape="ip link set lo mtu 1500 && tc qdisc add dev lo root tbf rate $rate burst 32kb latency 50ms"
  echo "loopback shaped to $rate, MTU 1500"
fi
exec unshare -n sh -c 'ip link set lo up && '"$shape"' && exec "$@"' sh "$program" --curl "$(command -v curl)" "$@"
