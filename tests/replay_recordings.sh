#!/usr/bin/env bash
# Recordings of lab runs, replayed through the command-line tool, give the lists that were
# printed when they were recorded.
set -euo pipefail
cli=${1:?the command-line tool}
dir=${2:?the recordings folder}
# A replay sends nothing, but it runs without any network all the same: in a namespace of its own.
if unshare -n true 2>/dev/null; then isolate=(unshare -n)
elif unshare -rn true 2>/dev/null; then isolate=(unshare -rn)
else echo "SKIPPED: no network namespace can be made here (unshare -n)"; exit 77
fi
for rec in "$dir"/*.rec; do
  expected=${rec%.rec}.json
  "${isolate[@]}" "$cli" scan --replay "$rec" --format json --show-secrets | diff -u "$expected" - \
    || { echo "FAILED: $(basename "$rec") replays to another list"; exit 1; }
  echo "ok: $(basename "$rec")"
done
