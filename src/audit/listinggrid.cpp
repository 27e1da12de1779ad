#include "listinggrid.h"

#include "base/brformat.h"
#include "base/cp1252.h"
#include "base/texthelpers.h"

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

const QList<int>& ColumnWidths()
{
    static const QList<int> widths = {72, 70, 73, 65, 59, 277, 40, 50, 51, 52, 58, 54, 64};
    return widths;
}

const QList<int>& ComparisonColumnWidths()
{
    static const QList<int> widths = {55, 49, 52, 49, 53, 39, 56, 64, 22,
                                      54, 49, 51, 55, 52, 64, 64, 64, 64};
    return widths;
}

namespace {

void reset(TStringGrid& grid, const QStringList& headers)
{
    grid.ClearRows(1);
    grid.SetRowCount(1);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    for (int c = 0; c < headers.size() && c < grid.ColCount(); ++c) grid.SetCell(c, 0, headers[c]);
}

QString paddedAmount(Decimal value)
{
    return PadLeftWith(BrFormat::Amount(value), 12, u' ');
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
    return (item.vProd - item.vDesc).Round(2);
}

RowSums FillRow(TStringGrid& grid, int row, const TNFCeSummary& nfce)
{
    grid.SetCell(0, row, BrFormat::ShortDate(nfce.dhRecbto));
    grid.SetCell(1, row, ZeroPadNumber(9, 0, double(nfce.nNF)));
    grid.SetCell(2, row, paddedAmount(nfce.vProd));
    grid.SetCell(3, row, paddedAmount(nfce.vDesc));
    grid.SetCell(4, row, paddedAmount(nfce.vNF));
    grid.SetCell(5, row, nfce.chNFe);

    RowSums sums;
    for (const TNFCeItemSummary& item : nfce.items) {
        if (item.CFOP == u"5102") {
            grid.SetCell(9, row, QStringLiteral("5102"));
            sums.sum5102 += ItemNet(item);
        } else if (item.CFOP == u"5405") {
            grid.SetCell(11, row, QStringLiteral("5405"));
            sums.sum5405 += ItemNet(item);
        }
    }
    if (sums.sum5102 > Decimal()) grid.SetCell(10, row, BrFormat::AmountGrouped(sums.sum5102));
    if (sums.sum5405 > Decimal()) grid.SetCell(12, row, BrFormat::AmountGrouped(sums.sum5405));
    return sums;
}

QByteArray CsvBytes(const TStringGrid& grid)
{
    QByteArray out;
    out.reserve(grid.RowCount() * 64);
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
