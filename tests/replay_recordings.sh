#!/usr/bin/env bash
# Recordings of lab runs, replayed through the command-line tool, give the lists that were
# printed when they were recorded.
set -euo pipefail
cli=${1:?the command-line tool}
dir=${2:?the recordings folder}
for rec in "$dir"/*.rec; do
  expected=${rec%.rec}.json
  "$cli" scan --replay "$rec" --format json --show-secrets | diff -u "$expected" - \
    || { echo "FAILED: $(basename "$rec") replays to another list"; exit 1; }
  echo "ok: $(basename "$rec")"
done
