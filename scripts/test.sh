#!/usr/bin/env bash
# Sets everything up, starts a Firebird server on loopback (unless one already
# answers), runs every test with ctest and stops the server it started.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

"$here/scripts/setup.sh"

export ISC_USER="${ISC_USER:-SYSDBA}"
export ISC_PASSWORD="${ISC_PASSWORD:-verixatest}"
# Database tests fail, instead of skipping, when the server is missing.
export VERIXA_REQUIRE_DB=1
export QT_QPA_PLATFORM=offscreen

started=0
if ! "$here/scripts/firebird.sh" status >/dev/null 2>&1; then
  "$here/scripts/firebird.sh" start
  started=1
fi
stop_server() { [ "$started" -eq 0 ] || "$here/scripts/firebird.sh" stop; }
trap stop_server EXIT

build="${VERIXA_BUILD_DIR:-$here/build}"
ctest --test-dir "$build" --output-on-failure -j 2 "$@"
