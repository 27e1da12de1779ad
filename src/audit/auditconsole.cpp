#include "auditconsole.h"

#include "base/paths.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace AuditConsole {

QString EscapeCell(const QString& cell)
{
    const auto plain = [](QChar c) { return c != u'\\' && c != u';' && c.unicode() >= 0x20 && c.unicode() != 0x7F; };
    if (std::all_of(cell.begin(), cell.end(), plain)) return cell;
    QString out;
    out.reserve(cell.size() + 8);
    for (QChar c : cell) {
        if (plain(c)) out += c;
        else if (c == u'\\') out += QStringLiteral("\\\\");
        else if (c == u'\n') out += QStringLiteral("\\n");
        else if (c == u'\r') out += QStringLiteral("\\r");
        else if (c == u'\t') out += QStringLiteral("\\t");
        else out += QStringLiteral("\\x") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QStringList GridLines(const TStringGrid& grid)
{
    QStringList lines;
    lines.reserve(grid.RowCount());
    QStringList cells;
    for (int r = 0; r < grid.RowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < grid.ColCount(); ++c) cells.append(EscapeCell(grid.Cell(c, r)));
        lines.append(cells.join(u';'));
    }
    return lines;
}

void Out(const QString& line)
{
    QByteArray bytes = line.toUtf8();
    bytes += '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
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
