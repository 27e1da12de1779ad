#pragma once

#include "audit/auditfigures.h"
#include "audit/auditview.h"
#include "audit/nfceaudit.h"
#include "base/stringgrid.h"
#include "nfe/notasfiscais.h"
#include "base/uiservices.h"

#include <QString>
#include <QStringList>
#include <functional>

// The audit without a window (verixa-cli): grids and messages as lines of text.
namespace AuditConsole {

// A cell's text for a line of cells: as it stands, blanks kept, except that
// "\" becomes "\\", a line feed "\n", a carriage return "\r", a tab "\t",
// and ";" and any other control character "\xNN" (two upper-case hex
// digits), so that a line holds one row and ";" only separates cells.
QString EscapeCell(const QString& cell);

// Appends, in UTF-8, one line per grid row to `out`, from the header to the
// last row: the cells (EscapeCell) joined by ";", each line ended by a line
// feed.
void AppendGrid(QByteArray& out, const TStringGrid& grid);
// Appends, in UTF-8, each line and a line feed after it.
void AppendLines(QByteArray& out, const QStringList& lines);

// The figures as NAME=TEXT lines under the names of the window's labels and
// in its number formats. ListingFigureLines: the listing's count and totals
// (LBContXML, LBTotNFCe, Lbdesc, LBTot_5102, LBTot_5405). FigureLines:
// every figure of a comparison that reached the output book, in the order
// the comparison first sets them; Label23 (the difference of the summary)
// only when the book and files totals differ.
QStringList ListingFigureLines(const TAuditFigures& figures);
QStringList FigureLines(const TAuditFigures& figures);

// What `verixa-cli audit` prints of a comparison, before its findings: the
// sections [listing], [comparison], [memo] (the memo's lines) and [labels]
// (FigureLines), each a line of its own followed by its lines, in UTF-8.
QByteArray ComparisonText(const TNFCeAudit& audit, const QStringList& memo);

// Writes a line (a trailing line feed is added) to standard output or
// standard error, UTF-8.
void Out(const QString& line);
void Err(const QString& line);
// Writes UTF-8 bytes to standard output in one write: a command gathers
// what it prints and hands it over at once.
void Print(const QByteArray& utf8);

}

// Messages go to standard error, one per line, each prefixed with the name
// of the file being read when there is one; a carriage return inside a
// message becomes a line break.
class TConsoleMessages : public IMessages {
public:
    explicit TConsoleMessages(std::function<QString()> currentFile = {}) : currentFile_(std::move(currentFile)) {}
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& caption, const QString& text) override;
    bool Confirm(const QString& caption, const QString& text) override;
    int Count() const { return count_; }

private:
    std::function<QString()> currentFile_;
    int count_ = 0;
};

// Progress is not shown on the console.
class TSilentStatus : public IStatus {
public:
    void Status(const QString&) override {}
};

// The audit service wired for the console: the in-memory view, no progress,
// messages on standard error naming the file being read, and no cache of
// listed files (a command lists once).
struct TConsoleAudit {
    TConsoleAudit() { audit.SetListingCacheUsed(false); }
    TNotasFiscais notas;
    TAuditViewMemory view;
    TSilentStatus status;
    TConsoleMessages messages{[this] { return audit.CurrentFile(); }};
    TNFCeAudit audit{notas, view, messages, status};
};
