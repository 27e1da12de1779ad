#pragma once

#include "nfe/nfcesummary.h"

#include "base/decimal.h"
#include "base/stringgrid.h"

#include <QByteArray>
#include <QString>

// Layout and text forms of the NFC-e listing grid (StringGrid1) and of the
// comparison grid (StringGrid2), shared by the audit service and the window.
namespace ListingGrid {

inline constexpr int Columns = 13;
inline constexpr int ComparisonColumns = 18;

// Header texts, blanks kept.
const QStringList& Headers();
const QStringList& ComparisonHeaders();

// Resets a grid to its header row plus one empty row: every cell below the
// header is emptied and the header texts are (re)written.
void ResetListing(TStringGrid& grid);
void ResetComparison(TStringGrid& grid);

// Net value of an item as the listing counts it: vProd minus vDesc rounded
// to two decimals.
Decimal ItemNet(const TNFCeItemSummary& item);

// What one document adds to the listing: its 5102 and 5405 sums.
struct RowSums {
    Decimal sum5102;
    Decimal sum5405;
};

// Writes columns 0 to 5 and 9 to 12 of `row` from the document and returns
// its CFOP sums. Columns 10 and 12 are written only for sums above zero;
// columns 9 and 11 are written when an item carries the code, and otherwise
// keep what they hold.
RowSums FillRow(TStringGrid& grid, int row, const TNFCeSummary& nfce);

// The CSV export of the listing grid: columns 0 to 4 of every row joined by
// ";", CRLF line ends, code page 1252.
QByteArray CsvBytes(const TStringGrid& grid);

}
