#!/usr/bin/env bash
# Sets everything up, makes demo data and opens the Verixa window on it.
#
#   scripts/demo.sh [--registry] [--sales N]
#
# The demo lives in .verixa-demo/ (VERIXA_DEMO_DIR): C/ stands for drive C:
# (VERIXA_ROOT), data/ holds a back-office and a point-of-sale Firebird
# database, opened embedded by plain path, so no server is needed. The NFC-e
# files are in C/ZARUDOVEVUV/XMLs and Conf.ini already names them and the
# audit period, so "Comparar BD x XML" can be pressed straight away. Purchase
# NF-e files for "Carregar XML" (and verixa-cli import) are in
# C/ZARUDOVEVUV/NFe, the folder its file dialog opens; the back-office
# database has the rows the import needs.
# --registry also creates the company registry (C/Program Files/BRUMO/
# multiemp.db) with two companies, so the program starts with the chooser;
# that mode starts the Firebird server on loopback (the registry names hosts).
# Without a display the window opens under xvfb-run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
registry=0
sales=300
while [ $# -gt 0 ]; do
  case "$1" in
    --registry) registry=1 ;;
    --sales) sales="$2"; shift ;;
    *) echo "usage: scripts/demo.sh [--registry] [--sales N]" >&2; exit 2 ;;
  esac
  shift
done

"$here/scripts/setup.sh"

bin="${VERIXA_BUILD_DIR:-$here/build}/bin"
demo="${VERIXA_DEMO_DIR:-$here/.verixa-demo}"
export VERIXA_ROOT="$demo/C"
export ISC_USER="${ISC_USER:-SYSDBA}"
rm -rf "$demo"
mkdir -p "$VERIXA_ROOT/Windows" "$VERIXA_ROOT/ZARUDOVEVUV/XMLs" "$VERIXA_ROOT/ZARUDOVEVUV/NFe" "$demo/data"
data="$demo/data"
xmls="$VERIXA_ROOT/ZARUDOVEVUV/XMLs"
purchases="$VERIXA_ROOT/ZARUDOVEVUV/NFe"

# Embedded databases: the engine runs inside each program, by plain path.
create_db() {
  echo "create database '$1' page_size 16384 default character set WIN1252;" | isql-fb -q -user SYSDBA
  isql-fb -q -bail -ch UTF8 -user SYSDBA "$1" -i "$2"
}
create_db "$data/DADOS.FDB" "$here/db/schema/backoffice.sql"
create_db "$data/PDV01.FDB" "$here/db/schema/pos.sql"

"$bin/verixa-gendemo" --xml "$xmls" --pos "$data/PDV01.FDB" --backoffice "$data/DADOS.FDB" \
  --purchases "$purchases" --sales "$sales" --month 11/2026 | tee "$demo/discrepancies.txt"

cat > "$VERIXA_ROOT/Windows/Conf.ini" <<INI
[DADOS]
Caminho_Dados=$data/DADOS.FDB

[NFE]
CAMINHOIMP_NFCe=$xmls/
CAMINHOIMP_XML=$purchases/
DATA_INI=01/11/2026
DATA_FIN=30/11/2026
INI

if [ "$registry" -eq 1 ]; then
  # A registry names the back-office database as host:path, so this mode
  # needs the Firebird server on loopback; it stays running after the demo
  # (scripts/firebird.sh stop ends it).
  export ISC_PASSWORD="${ISC_PASSWORD:-verixatest}"
  chown -R firebird:firebird "$data" 2>/dev/null || chmod -R a+rwX "$demo"
  "$here/scripts/firebird.sh" start
  mkdir -p "$VERIXA_ROOT/Program Files/BRUMO"
  "$bin/verixa-cli" registry demo 'C:\Program Files\BRUMO\multiemp.db' localhost "$data/DADOS.FDB"
fi

echo "demo: settings in $VERIXA_ROOT/Windows/Conf.ini, NFC-e files in $xmls, purchase NF-e files in $purchases"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/verixa"
else
  echo "demo: no display; running the window under xvfb-run"
  exec xvfb-run -a "$bin/verixa"
fi
