/*
 * Runs a table of grid cells through the paint rule and compares the background, text colour flag
 * and text offsets it returns. Each case is independent, so rows can be added in any order.
 */
#include "audit/comparisonpaint.h"

#include <gtest/gtest.h>

namespace {

using Bg = TCellPaint::Background;

TEST(ComparisonPaint, ColourPerCell)
{
    // Some cases pin which rule wins: the "<- DIF" cell stays Red even when selected, selection
    // replaces the column colour (columns 3 and 12), and row 0 is Silver even at column 8, which
    // has no colour of its own in row 1.
    struct Case {
        int col, row; const char* text; bool selected;
        Bg background; TRgb colour; bool white; int left;
    } cases[] = {
        {17, 3, "<- DIF", false, Bg::Colour, ComparisonPaint::Red, true, 2},
        {17, 3, "<- DIF", true, Bg::Colour, ComparisonPaint::Red, true, 2},
        {0, 0, "NFCe BD", false, Bg::Colour, ComparisonPaint::Silver, false, 3},
        {17, 0, "DIF", false, Bg::Colour, ComparisonPaint::Silver, false, 3},
        {8, 0, "", false, Bg::Colour, ComparisonPaint::Silver, false, 3},
        {0, 1, "15", false, Bg::Colour, ComparisonPaint::MoneyGreen, false, 3},
        {7, 1, "10,00", false, Bg::Colour, ComparisonPaint::MoneyGreen, false, 3},
        {9, 1, "000000015", false, Bg::Colour, ComparisonPaint::SkyBlue, false, 3},
        {15, 1, "10,00", false, Bg::Colour, ComparisonPaint::SkyBlue, false, 3},
        {8, 1, "", false, Bg::Own, {}, false, 3},
        {16, 1, "-1,00", false, Bg::Own, {}, false, 3},
        {17, 1, "", false, Bg::Own, {}, false, 3},
        {3, 2, "5405", true, Bg::Selection, {}, false, 3},
        {12, 2, "", true, Bg::Selection, {}, false, 3},
    };
    for (const Case& c : cases) {
        TCellPaint p = ComparisonPaint::StringGrid2DrawCell(c.col, c.row, QString::fromUtf8(c.text), c.selected);
        SCOPED_TRACE(testing::Message() << "col " << c.col << " row " << c.row << " '" << c.text << "'");
        EXPECT_EQ(p.background, c.background);
        // Cases with Own or Selection leave colour as {}, a filler, so it is compared only when
        // the background is Colour.
        if (c.background == Bg::Colour) {
            EXPECT_EQ(p.colour, c.colour);
        }
        EXPECT_EQ(p.whiteText, c.white);
        EXPECT_EQ(p.textLeft, c.left);
        EXPECT_EQ(p.textTop, 2);
    }
}

}
