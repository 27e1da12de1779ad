#include "audit/auditconsole.h"

#include <gtest/gtest.h>

namespace {

// GridText writes what GridLines and Out write line by line: every line made
// UTF-8 whole and followed by a line feed, however many blocks it takes.
TEST(AuditConsole, GridTextIsTheLinesOfGridLines)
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

    QByteArray expected;
    for (const QString& line : AuditConsole::GridLines(grid)) {
        expected += line.toUtf8();
        expected += '\n';
    }
    QByteArray written;
    int blocks = 0;
    AuditConsole::GridText(grid, [&](QByteArrayView bytes) {
        written += bytes;
        ++blocks;
    });
    EXPECT_EQ(written, expected);
    EXPECT_GT(blocks, 1);

    TStringGrid none(3, 0);
    blocks = 0;
    AuditConsole::GridText(none, [&](QByteArrayView) { ++blocks; });
    EXPECT_EQ(blocks, 0);
}

}
