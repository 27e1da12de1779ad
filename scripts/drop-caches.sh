#!/usr/bin/env bash
# Empties the Linux file cache, so that a benchmark reads files from disk
# (audit_bench --drop-caches scripts/drop-caches.sh). Needs root.
set -euo pipefail
sync
echo 3 > /proc/sys/vm/drop_caches
