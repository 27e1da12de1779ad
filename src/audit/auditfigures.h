#pragma once

#include "base/decimal.h"

#include <QString>
#include <optional>

// The figures of the NFC-e audit beside its grids: counts and totals of the
// listing, of the comparison with the output book and of the terminal's
// general total. The audit fills them as its commands run and hands them to
// its view at the moments the page shows them; the window, verixa-cli and the
// audit report each show them in their own words.
//
// "Limpar" zeroes the counts, the listed total and the comparison's totals,
// and keeps the rest (the listed discount and CFOP totals, the book's
// discounts, the summary and the general total) until a new listing or
// comparison replaces them.
struct TAuditFigures {
    // The listing: NFC-e read, and the sums of what the rows show; also
    // when the listing stopped at a file.
    int listedCount = 0;
    Decimal listedTotal;             // vNF
    Decimal listedDiscount;          // vDesc
    Decimal listed5102, listed5405;  // the items' net values of CFOP 5102 and 5405

    // The comparison with the point-of-sale database.
    Decimal databaseTotal;       // the sales' totals of the listed numbers
    int bookCount = 0;           // sales of the output book in the period
    int countDifference = 0;     // bookCount less listedCount, once the book was compared
    Decimal bookTotal;           // the book's sales that have a file
    Decimal bookDifference;      // bookTotal less the total of their files
    Decimal bookDiscount;        // the book's items' discounts
    Decimal bookDiscountShare;   // their share of discounts given on a whole sale

    // The summary of the last comparison that reached the output book; new
    // listings and "Limpar" leave it as it is.
    struct Summary {
        QString terminal;
        Decimal bookTotal;
        Decimal filesTotal;
        // The two totals differ as amounts of two decimals: the difference
        // (bookTotal less filesTotal) is shown.
        bool differ = false;
        bool operator==(const Summary&) const = default;
    };
    std::optional<Summary> summary;

    // The terminal's general total of the period, and how many terminals it
    // covers.
    Decimal generalTotal;
    int terminalCount = 0;

    bool operator==(const TAuditFigures&) const = default;
};
