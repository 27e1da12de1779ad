#include "audit/auditconsole.h"

#include <gtest/gtest.h>

namespace {

// AppendGrid writes each row as its cells escaped and joined by ";", made
// UTF-8 and followed by a line feed, whatever the cells hold.
TEST(AuditConsole, AppendGridWritesEachRowAsOneEscapedLine)
{
    const QString cells[] = {
        QStringLiteral("plain"),
        QStringLiteral("   120,90"),
        QString(),
        QStringLiteral("a;b\\c\nd\re\tf"),
        QString(QChar(0x01)) + QChar(0x7F),
        QString::fromUtf8("café"),
        QString::fromUtf8("\xF0\x9F\x98\x80"),  // a pair of surrogates
        QString(QChar(0xD83D)),                 // a high surrogate alone
        QString(QChar(0xDE00)) + u'x',          // a low one alone
    };
    const int count = int(std::size(cells));
    TStringGrid grid(5, 4000);
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, r, cells[(r * 7 + c * 3) % count]);

    QByteArray expected = "before\n";
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.ColCount(); ++c) row << AuditConsole::EscapeCell(grid.Cell(c, r));
        expected += row.join(u';').toUtf8();
        expected += '\n';
    }
    QByteArray written = "before\n";
    AuditConsole::AppendGrid(written, grid);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(AuditConsole::EscapeCell(QStringLiteral("a;b\\c\nd")), QStringLiteral("a\\x3Bb\\\\c\\nd"));

    TStringGrid none(3, 0);
    QByteArray empty;
    AuditConsole::AppendGrid(empty, none);
    EXPECT_TRUE(empty.isEmpty());
}

}
