#pragma once

#include "audit/nfcefindings.h"
#include "base/decimal.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <vector>

class TNFCeAudit;

// What the report says about where the audit ran.
struct TAuditReportHeader {
    QString company;
    QString cnpj;           // digits as the company registry holds them
    QString terminal;
    QString periodStart, periodEnd;  // dd/mm/yyyy
    QDateTime made;
};

// The audit report: one PDF file (A4, Portuguese) drawn with Qt's own PDF
// writer, for the accountant's file. First who, where and when, the
// summary of the comparison (book and files totals and their difference,
// per CFOP 5102 and 5405, discounts, counts) and a chart of the daily totals
// of the book beside those of the files, the days that differ marked. Then
// every difference as tables (listing rows "DIF"; book rows "<- DIF" with,
// of their files, what differs; sales without a file; files without a
// sale) and the findings with their explanations.
//
// Everything is taken from the audit after a comparison: its grids, the
// book's sales and its figures. Needs a QGuiApplication
// (fonts). The file is written whole or not at all; VerixaError with the
// text the user sees when it cannot be.
//
// Set in the program's own typeface, glyph by glyph (see reportpages.h).
namespace AuditReport {

// Starts getting ready, on a thread of its own, what the process's first
// report would otherwise wait for: the system's font list and the report's
// typeface. A program that may draw a report after a long step calls it
// when the step starts; Write waits for it to end, and so does the
// application before it closes. Once per process; nothing without a
// QGuiApplication. Thread-safe.
void Prepare();

void Write(const QString& path, const TAuditReportHeader& header, const TNFCeAudit& audit,
           const std::vector<TAuditFinding>& findings);

// The value of an amount cell or label of the audit, zero when it holds
// none: what BrFormat::ParseAmount gives, the usual texts the audit writes
// (digits, a point every three when grouped, a comma and up to four places,
// a sign) read digit by digit, since a report sums tens of thousands of
// cells. Exposed for its test.
Decimal CellAmount(QStringView text);

}
