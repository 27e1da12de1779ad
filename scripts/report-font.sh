#!/usr/bin/env bash
# Makes src/report/fonts/VerixaSans.ttf, the typeface the audit report is set
# in, from DejaVu Sans (Debian's fonts-dejavu-core) with fontTools (Debian's
# fonttools): the Latin characters a Portuguese report uses, the hinting
# instructions left out (a PDF gets outlines only) and no layout tables, so
# that the PDF writer embeds it quickly; renamed "Verixa Sans", as the
# font's licence asks of a changed copy and so that it never stands for the
# system's own DejaVu Sans. The result is kept in the repository: run this
# only to make it again.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source=${1:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}
out="$here/src/report/fonts/VerixaSans.ttf"
command -v pyftsubset >/dev/null || { echo "report-font: needs pyftsubset (apt-get install fonttools)" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Basic Latin, Latin-1, Latin Extended-A, dashes, quotes, bullet, ellipsis,
# per mille, angle quotes, euro, trade mark, replacement character.
pyftsubset "$source" --output-file="$tmp/subset.ttf" --no-hinting --layout-features='' \
  --name-IDs='*' --notdef-outline --drop-tables+=GSUB,GPOS,GDEF,MATH,FFTM \
  --unicodes='U+0020-007E,U+00A0-017F,U+2010-2027,U+2030,U+2039-203A,U+20AC,U+2122,U+FFFD'
/usr/bin/python3 - "$tmp/subset.ttf" "$out" <<'PY'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], recalcTimestamp=False)
names = {1: "Verixa Sans", 3: "Verixa Sans", 4: "Verixa Sans", 6: "VerixaSans", 16: "Verixa Sans"}
for record in font["name"].names:
    if record.nameID in names:
        record.string = names[record.nameID]
font.save(sys.argv[2])
PY
echo "report-font: wrote $out ($(stat -c %s "$out") bytes)"
