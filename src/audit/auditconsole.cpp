#include "auditconsole.h"

#include <QFileInfo>
#include <cstdio>

namespace AuditConsole {

QStringList GridLines(const TStringGrid& grid)
{
    QStringList lines;
    lines.reserve(grid.RowCount());
    QStringList cells;
    for (int r = 0; r < grid.RowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < grid.ColCount(); ++c) cells.append(grid.Cell(c, r));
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
    QString file = currentFile_ ? QFileInfo(currentFile_()).fileName() : QString();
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
