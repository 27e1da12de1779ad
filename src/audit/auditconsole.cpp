/*
 * Turns the audit's grids, figures and messages into lines of UTF-8 text for a terminal or a
 * calling program. Grid cells are escaped so that line feeds and semicolons keep their meaning as
 * separators, then gathered in one byte array that Print writes at once. Results go to standard
 * output and messages to standard error, where TConsoleMessages also counts them.
 */
#include "auditconsole.h"

#include "base/brformat.h"
#include "base/paths.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace AuditConsole {

namespace {

// The characters that may stand unescaped. Backslash is excluded because it starts every escape,
// which keeps the escaped text unambiguous.
bool plainChar(QChar c)
{
    return c != u'\\' && c != u';' && c.unicode() >= 0x20 && c.unicode() != 0x7F;
}

void appendEscaped(QString& out, const QString& cell)
{
    for (QChar c : cell) {
        if (plainChar(c)) out += c;
        else if (c == u'\\') out += QLatin1String("\\\\");
        else if (c == u'\n') out += QLatin1String("\\n");
        else if (c == u'\r') out += QLatin1String("\\r");
        else if (c == u'\t') out += QLatin1String("\\t");
        else out += QStringLiteral("\\x") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    }
}

// Appends a text in UTF-8; plain ASCII, the common case, byte by byte.
void appendUtf8(QByteArray& out, QStringView text)
{
    // Below 0x80 a UTF-16 unit and its UTF-8 byte have the same value, so the array can grow by
    // exactly the text's length and be filled in place.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char* p = out.data() + at;
        for (QChar c : text) *p++ = char(c.unicode());
    } else {
        out += text.toUtf8();
    }
}

}

QString EscapeCell(const QString& cell)
{
    // Nothing to escape: the cell is returned without building a new text.
    if (std::all_of(cell.begin(), cell.end(), plainChar)) return cell;
    QString out;
    out.reserve(cell.size() + 8);
    appendEscaped(out, cell);
    return out;
}

void AppendGrid(QByteArray& out, const TStringGrid& grid)
{
    // Room for every cell as it stands: no copy of the text as it grows.
    qsizetype size = 0;
    // An estimate of one byte per character plus one for the separator or line feed after each
    // cell. Escapes and non-ASCII characters take more; the array then grows as usual.
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) size += grid.Cell(c, r).size() + 1;
    out.reserve(out.size() + size + 64);
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) {
            if (c > 0) out += ';';
            const QString& cell = grid.Cell(c, r);
            // Most of the work is saved here: a temporary text is built only for a cell that needs
            // escaping.
            if (std::all_of(cell.begin(), cell.end(), plainChar)) {
                appendUtf8(out, cell);
            } else {
                QString escaped;
                appendEscaped(escaped, cell);
                appendUtf8(out, escaped);
            }
        }
        // A row without cells still gives an empty line, so lines and rows correspond.
        out += '\n';
    }
}

void AppendLines(QByteArray& out, const QStringList& lines)
{
    for (const QString& line : lines) {
        appendUtf8(out, line);
        out += '\n';
    }
}

QStringList ListingFigureLines(const TAuditFigures& f)
{
    // The first total is formatted without AmountGrouped, unlike the three after it; whoever
    // compares the lines as text depends on that difference.
    return {QStringLiteral("LBContXML=") + BrFormat::Count(f.listedCount),
            QStringLiteral("LBTotNFCe=") + BrFormat::Amount(f.listedTotal),
            QStringLiteral("Lbdesc=") + BrFormat::AmountGrouped(f.listedDiscount),
            QStringLiteral("LBTot_5102=") + BrFormat::AmountGrouped(f.listed5102),
            QStringLiteral("LBTot_5405=") + BrFormat::AmountGrouped(f.listed5405)};
}

QStringList FigureLines(const TAuditFigures& f)
{
    QStringList lines = {
        QStringLiteral("LBContXML=") + BrFormat::Count(f.listedCount),
        QStringLiteral("LBContBD=") + BrFormat::Count(f.bookCount),
        QStringLiteral("LBContDif=") + BrFormat::Count(f.countDifference),
        QStringLiteral("LBTotNFCe=") + BrFormat::Amount(f.listedTotal),
        QStringLiteral("Lbdesc=") + BrFormat::AmountGrouped(f.listedDiscount),
        QStringLiteral("LBTot_5102=") + BrFormat::AmountGrouped(f.listed5102),
        QStringLiteral("LBTot_5405=") + BrFormat::AmountGrouped(f.listed5405),
        QStringLiteral("LBTotalNFCeBD=") + BrFormat::Amount(f.databaseTotal),
        QStringLiteral("LBTotalLivroSaida=") + BrFormat::Amount(f.bookTotal),
        QStringLiteral("LBDifXMLxLivro=") + BrFormat::Amount(f.bookDifference),
        QStringLiteral("Label3=") + BrFormat::Amount(f.bookDiscount),
        QStringLiteral("Label22=") + BrFormat::Amount(f.bookDiscountShare),
    };
    // The summary lines appear only once a comparison has produced a summary.
    if (f.summary) {
        lines.append(QStringLiteral("Label15=") + BrFormat::Amount(f.summary->bookTotal));
        lines.append(QStringLiteral("Label18=") + BrFormat::Amount(f.summary->filesTotal));
        // Book less files: 100 against 90 gives 10, and a negative figure means the files total
        // more.
        if (f.summary->differ)
            lines.append(QStringLiteral("Label23=") + BrFormat::Amount(f.summary->bookTotal - f.summary->filesTotal));
        lines.append(QStringLiteral("LBNomeTerminal=") + f.summary->terminal);
    }
    lines.append(QStringLiteral("LBToltalNFCe=") + BrFormat::Amount(f.generalTotal));
    lines.append(QStringLiteral("LBQtde=") + BrFormat::Count(f.terminalCount));
    return lines;
}

QByteArray ComparisonText(const TNFCeAudit& audit, const QStringList& memo)
{
    // The section order is part of the output's format.
    QByteArray text = "[listing]\n";
    AppendGrid(text, audit.Listing());
    text += "[comparison]\n";
    AppendGrid(text, audit.Comparison());
    text += "[memo]\n";
    AppendLines(text, memo);
    text += "[labels]\n";
    AppendLines(text, FigureLines(audit.Figures()));
    return text;
}

void Out(const QString& line)
{
    // Not flushed here: the line may wait in the buffer until Print, Err or the program's end.
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void Print(const QByteArray& utf8)
{
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    // Flushed so that the whole text has left the buffer before the caller goes on.
    std::fflush(stdout);
}

void Err(const QString& line)
{
    // Pending output is written first, so that results and messages appear in the order they arose
    // when both streams share a terminal.
    std::fflush(stdout);
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

}

namespace {

QString lineBreaks(QString text)
{
    // Pairs go first: "a\r\nb" becomes one break. Replacing single carriage returns first would
    // make two of it.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

}

void TConsoleMessages::ShowMessage(const QString& text)
{
    ++count_;
    // Without a callback, or while no file is being read, the name is empty and no prefix is
    // written.
    QString file = currentFile_ ? QFileInfo(Paths::Display(currentFile_())).fileName() : QString();
    // A text that already names the file is not prefixed again.
    AuditConsole::Err(file.isEmpty() || text.contains(file) ? lineBreaks(text)
                                     : file + QStringLiteral(": ") + lineBreaks(text));
}

void TConsoleMessages::ShowError(const QString& caption, const QString& text)
{
    ++count_;
    AuditConsole::Err(caption + QStringLiteral(": ") + lineBreaks(text));
}

bool TConsoleMessages::Confirm(const QString& caption, const QString& text)
{
    // Nobody is there to answer, so the question is printed and counted like an error and the
    // answer is no.
    ShowError(caption, text);
    return false;
}
