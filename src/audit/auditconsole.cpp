#include "auditconsole.h"

#include "base/paths.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace AuditConsole {

namespace {

// A character a cell keeps as it is.
bool plainChar(QChar c)
{
    return c != u'\\' && c != u';' && c.unicode() >= 0x20 && c.unicode() != 0x7F;
}

bool plainCell(const QString& cell)
{
    return std::all_of(cell.begin(), cell.end(), plainChar);
}

}

QString EscapeCell(const QString& cell)
{
    const auto plain = plainChar;
    if (plainCell(cell)) return cell;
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

void GridText(const TStringGrid& grid, const std::function<void(QByteArrayView)>& sink)
{
    constexpr qsizetype Block = 64 * 1024;
    QByteArray block;
    block.reserve(Block + 4096);
    QString line;
    for (int r = 0; r < grid.RowCount(); ++r) {
        line.truncate(0);
        for (int c = 0; c < grid.ColCount(); ++c) {
            if (c > 0) line += u';';
            const QString& cell = grid.Cell(c, r);
            if (plainCell(cell)) line += cell;
            else line += EscapeCell(cell);
        }
        // As Out writes the line: one text made UTF-8 whole.
        if (std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            const qsizetype at = block.size();
            block.resize(at + line.size());
            char* to = block.data() + at;
            for (QChar c : line) *to++ = char(c.unicode());
        } else {
            block += line.toUtf8();
        }
        block += '\n';
        if (block.size() >= Block) {
            sink(block);
            block.truncate(0);
        }
    }
    if (!block.isEmpty()) sink(block);
}

void OutGrid(const TStringGrid& grid)
{
    GridText(grid, [](QByteArrayView bytes) { std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout); });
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
