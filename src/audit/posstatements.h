#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

// The statements "Comparar BD x XML" runs on a terminal's point-of-sale
// database. The period texts are the dotted dates (dd.mm.yyyy) the audit
// formats itself; nothing read from a file is written into a text.
namespace PosStatements {

// The total of one sale looked up by its number (bound as :NFCE_NUM) and the
// presence of a protocol; the first row counts.
QString SaleTotal();

// The sales with a protocol whose NFC-e number lies between :FIRST and
// :LAST (both bound): columns NFCE_NUM and TOTAL_VEN, in no stated order.
// For a number with one such sale it gives the row SaleTotal gives.
QString SaleTotals();

// The ranges [first, last] for SaleTotals that cover the given numbers
// (any order, repeats allowed): ascending, apart, each first and last one of
// the numbers. A range grows while it spans at most twice its numbers plus
// 64, so a month's run of numbers is one range and a stray number far away
// does not make the server read the sales in between.
std::vector<std::pair<qint64, qint64>> NumberRanges(std::vector<qint64> numbers);

// The output book of the period: one row per authorised sale whose customer
// and user exist, ordered by NFC-e number.
QString BookList(const QString& start, const QString& end);

// The items of every sale of the output book, one row per NFC-e number of
// the book (column NFCE_NUM) and CFOP: for each number the rows the items
// statement of that single number gives (items not cancelled of every
// authorised sale with that number, whatever its date, customer or user),
// summed alike. A number the book lists twice has its rows once.
QString BookItems(const QString& start, const QString& end);

// The general total of the period's authorised sales (one row, vTotal).
QString GeneralTotal(const QString& start, const QString& end);

}
