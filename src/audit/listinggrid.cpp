/*
 * Turns parsed NFC-e documents into text cells of the listing grid, resets both grids to their
 * headers and exports the listing as CSV. FillRow formats one document through the local helpers
 * and returns its CFOP sums, which the audit adds to its totals. The text forms matter beyond
 * display: the comparison later reads these cells back, matching numbers and amounts as text.
 */
#include "listinggrid.h"

#include "base/brformat.h"
#include "base/cp1252.h"
#include "base/texthelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace ListingGrid {

const QStringList& Headers()
{
    static const QStringList headers = {
        QStringLiteral("Data Aut."), QStringLiteral("  NFCe"), QStringLiteral("Tot Produto"),
        QStringLiteral("  Desconto"), QStringLiteral("  Vr XML"), QStringLiteral("Chave"),
        QStringLiteral("Conf."), QStringLiteral("Vr BD"), QStringLiteral("Vr Dif"),
        QStringLiteral("     5102"), QStringLiteral("vr 5102"), QStringLiteral("5405"),
        QStringLiteral("vr 5405"),
    };
    return headers;
}

const QStringList& ComparisonHeaders()
{
    // The order fixes the column numbers used elsewhere: 0 to 7 hold the book's side, 9 to 15 the
    // file's, 16 the discount difference and 17 the row mark.
    static const QStringList headers = {
        QStringLiteral("NFCe BD"), QStringLiteral("5102"), QStringLiteral("Vr 5102"),
        QStringLiteral("5405"), QStringLiteral("Vr 5405"), QStringLiteral("Desc"),
        QStringLiteral("Rat. Desc"), QStringLiteral("Tot Produto"), QString(),
        QStringLiteral("NFCe XML"), QStringLiteral("5102"), QStringLiteral("Vr 5102"),
        QStringLiteral("5405"), QStringLiteral("vr 5405"), QStringLiteral("Desc"),
        QStringLiteral("Tot Produto"), QString(), QStringLiteral("DIF"),
    };
    return headers;
}

namespace {

void reset(TStringGrid& grid, const QStringList& headers)
{
    // The rows below the header go, and the one added back is empty.
    grid.SetRowCount(1);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    for (int c = 0; c < headers.size() && c < grid.ColCount(); ++c) grid.SetCell(c, 0, headers[c]);
}

// The listing's cells are made for every file of a folder, so the three
// forms below are written directly, each with the one allocation of its text.

// PadLeftWith(BrFormat::Amount(value), 12, ' '): two places, decimal comma,
// no grouping, blanks in front up to twelve characters (the last twelve of a
// longer text).
QString paddedAmount(Decimal value)
{
    constexpr int Width = 12;
    // Raw() counts ten-thousandths, so after rounding the division is exact: 1234.5 is 12345000
    // raw and 123450 cents.
    const std::int64_t cents = value.Round(2).Raw() / 100;
    const bool negative = cents < 0;
    std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(cents) : std::uint64_t(cents);
    char16_t buf[32];
    char16_t* const end = buf + std::size(buf);
    // Digits are written from the end backwards, cents first; 17 digits, the comma and a sign fit
    // well within the buffer.
    char16_t* w = end;
    *--w = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
    *--w = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
    *--w = BrFormat::DecimalSeparator.unicode();
    // Runs at least once, so an amount below one still gets its leading zero, as in "0,05".
    do {
        *--w = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative) *--w = u'-';
    while (end - w < Width) *--w = u' ';
    return QString(reinterpret_cast<const QChar*>(end - Width), Width);
}

// ZeroPadNumber(9, 0, nNF): nine digits with zeros in front.
QString invoiceNumber(int nNF)
{
    // The loop below would drop digits beyond the ninth and turn negative remainders into other
    // characters, so such numbers take the general route.
    if (nNF < 0 || nNF > 999999999) return ZeroPadNumber(9, 0, double(nNF));
    char16_t text[9];
    for (int i = 8; i >= 0; --i) {
        text[i] = char16_t(u'0' + nNF % 10);
        nNF /= 10;
    }
    return QString(reinterpret_cast<const QChar*>(text), 9);
}

// BrFormat::ShortDate(value), which depends on the day only. Files of a
// folder mostly share their day, and then their cells share one text.
QString shortDate(TDateTime value)
{
    // Each thread keeps its own last day and text, so no lock is needed.
    thread_local qint64 lastDay = 0;
    thread_local QString lastText;
    const qint64 day = qint64(std::trunc(value.Value));
    // The null test covers the first call, when day 0 would otherwise match the initial lastDay.
    if (lastText.isNull() || day != lastDay) {
        lastText = BrFormat::ShortDate(value);
        lastDay = day;
    }
    return lastText;
}

bool isCode(const QString& cfop, const char16_t (&code)[5])
{
    // The size test comes first, as std::equal reads four characters unconditionally; the array's
    // fifth is the terminating zero.
    return cfop.size() == 4 && std::equal(code, code + 4, cfop.utf16());
}

}

void ResetListing(TStringGrid& grid)
{
    reset(grid, Headers());
}

void ResetComparison(TStringGrid& grid)
{
    reset(grid, ComparisonHeaders());
}

Decimal ItemNet(const TNFCeItemSummary& item)
{
    // Rounding is done per item, before summing: two items of 0.3333 net add up to 0.66, not 0.67.
    return (item.vProd - item.vDesc).Round(2);
}

RowSums FillRow(TStringGrid& grid, int row, const TNFCeSummary& nfce)
{
    grid.SetCell(0, row, shortDate(nfce.dhRecbto));
    grid.SetCell(1, row, invoiceNumber(nfce.nNF));
    grid.SetCell(2, row, paddedAmount(nfce.vProd));
    grid.SetCell(3, row, paddedAmount(nfce.vDesc));
    grid.SetCell(4, row, paddedAmount(nfce.vNF));
    grid.SetCell(5, row, nfce.chNFe);

    RowSums sums;
    for (const TNFCeItemSummary& item : nfce.items) {
        if (isCode(item.CFOP, u"5102")) {
            grid.SetCell(9, row, QStringLiteral("5102"));
            sums.sum5102 += ItemNet(item);
        } else if (isCode(item.CFOP, u"5405")) {
            grid.SetCell(11, row, QStringLiteral("5405"));
            sums.sum5405 += ItemNet(item);
        }
    }
    // Grouped, as in "1.234,50", unlike columns 2 to 4; the comparison parses this text and
    // rewrites it ungrouped.
    if (sums.sum5102 > Decimal()) grid.SetCell(10, row, BrFormat::AmountGrouped(sums.sum5102));
    if (sums.sum5405 > Decimal()) grid.SetCell(12, row, BrFormat::AmountGrouped(sums.sum5405));
    return sums;
}

QByteArray CsvBytes(const TStringGrid& grid)
{
    QByteArray out;
    out.reserve(grid.RowCount() * 64);
    // Includes the header and the empty row kept after the last document, which comes out as
    // ";;;;".
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < 5; ++c) {
            if (c > 0) out += ';';
            out += EncodeCp1252(grid.Cell(c, r));
        }
        out += "\r\n";
    }
    return out;
}

}
