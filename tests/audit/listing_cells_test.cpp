#include "audit/listinggrid.h"
#include "base/brformat.h"
#include "base/texthelpers.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The listing writes its number, amount and date cells without the general
// formatters; the texts must be theirs, also at the edges: negative and long
// amounts (a text past twelve characters keeps its last twelve), halves,
// invoice numbers out of nine digits, dates that change from row to row and
// back, times of day and days before 1899-12-30.
TEST(ListingCells, TextsAreThoseOfTheGeneralFormatters)
{
    struct Case {
        int nNF;
        std::int64_t raw;  // ten-thousandths
        double date;
    } cases[] = {
        {1234, 1259000, 46340.43}, {0, 0, 46340.9}, {999999999, 50, 46341.0}, {1000000000, 49, 46340.5},
        {-5, -50, 46340.2}, {2147483647, -49, 46339.99}, {-2147483647 - 1, -1234567, 2.5}, {7, 99999999995, -1.5},
        {42, 999999999995, -0.5}, {43, -999999999995, 0.0}, {44, 12345678901234567, 46340.1},
        {45, -12345678901234567, 73050.0},
    };
    TStringGrid grid(ListingGrid::Columns, 2);
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nNF << " " << c.raw << " " << c.date);
        TNFCeSummary s;
        s.nNF = c.nNF;
        s.vProd = Decimal::FromRaw(c.raw);
        s.vDesc = Decimal::FromRaw(-c.raw / 3);
        s.vNF = Decimal::FromRaw(c.raw / 7);
        s.dhRecbto = TDateTime{c.date};
        ListingGrid::FillRow(grid, row, s);
        EXPECT_EQ(grid.Cell(0, row), BrFormat::ShortDate(s.dhRecbto));
        EXPECT_EQ(grid.Cell(1, row), ZeroPadNumber(9, 0, double(c.nNF)));
        EXPECT_EQ(grid.Cell(2, row), PadLeftWith(BrFormat::Amount(s.vProd), 12, u' '));
        EXPECT_EQ(grid.Cell(3, row), PadLeftWith(BrFormat::Amount(s.vDesc), 12, u' '));
        EXPECT_EQ(grid.Cell(4, row), PadLeftWith(BrFormat::Amount(s.vNF), 12, u' '));
        ++row;
    }
    EXPECT_EQ(grid.Cell(2, 1), "      125,90");
    EXPECT_EQ(grid.Cell(1, 5), "0000000-5");
}

}
