#include "auditconsole.h"

#include "base/brformat.h"
#include "base/paths.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace AuditConsole {

namespace {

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

}

QString EscapeCell(const QString& cell)
{
    if (std::all_of(cell.begin(), cell.end(), plainChar)) return cell;
    QString out;
    out.reserve(cell.size() + 8);
    appendEscaped(out, cell);
    return out;
}

void AppendGrid(QString& text, const TStringGrid& grid)
{
    // Most cells need no escape and go in as they are.
    qsizetype size = 0;
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) size += grid.Cell(c, r).size() + 1;
    text.reserve(text.size() + size + 64);
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) {
            if (c > 0) text += u';';
            const QString& cell = grid.Cell(c, r);
            if (std::all_of(cell.begin(), cell.end(), plainChar)) text += cell;
            else appendEscaped(text, cell);
        }
        text += u'\n';
    }
}

void AppendLines(QString& text, const QStringList& lines)
{
    for (const QString& line : lines) {
        text += line;
        text += u'\n';
    }
}

QStringList ListingFigureLines(const TAuditFigures& f)
{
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
    if (f.summary) {
        lines.append(QStringLiteral("Label15=") + BrFormat::Amount(f.summary->bookTotal));
        lines.append(QStringLiteral("Label18=") + BrFormat::Amount(f.summary->filesTotal));
        if (f.summary->differ)
            lines.append(QStringLiteral("Label23=") + BrFormat::Amount(f.summary->bookTotal - f.summary->filesTotal));
        lines.append(QStringLiteral("LBNomeTerminal=") + f.summary->terminal);
    }
    lines.append(QStringLiteral("LBToltalNFCe=") + BrFormat::Amount(f.generalTotal));
    lines.append(QStringLiteral("LBQtde=") + BrFormat::Count(f.terminalCount));
    return lines;
}

void Out(const QString& line)
{
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void Print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void Err(const QString& line)
{
    std::fflush(stdout);
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

}

namespace {

QString lineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

}

void TConsoleMessages::ShowMessage(const QString& text)
{
    ++count_;
    QString file = currentFile_ ? QFileInfo(Paths::Display(currentFile_())).fileName() : QString();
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
    ShowError(caption, text);
    return false;
}
