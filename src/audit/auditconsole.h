#pragma once

#include "audit/auditview.h"
#include "audit/nfceaudit.h"
#include "base/stringgrid.h"
#include "nfe/notasfiscais.h"
#include "base/uiservices.h"

#include <QByteArrayView>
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

// One line per grid row, from the header to the last row: the cells
// (EscapeCell) joined by ";".
QStringList GridLines(const TStringGrid& grid);

// The lines of GridLines, UTF-8, each followed by a line feed, handed to
// `sink` a block of some 64 KiB at a time (the last one shorter), so that a
// long grid is written without its whole text being made.
void GridText(const TStringGrid& grid, const std::function<void(QByteArrayView)>& sink);
// GridText to standard output.
void OutGrid(const TStringGrid& grid);

// Writes a line (a trailing line feed is added) to standard output or
// standard error, UTF-8.
void Out(const QString& line);
void Err(const QString& line);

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
// messages on standard error naming the file being read.
struct TConsoleAudit {
    TNotasFiscais notas;
    TAuditViewMemory view;
    TSilentStatus status;
    TConsoleMessages messages{[this] { return audit.CurrentFile(); }};
    TNFCeAudit audit{notas, view, messages, status};
};
