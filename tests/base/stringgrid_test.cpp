#include "base/stringgrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Announced {
    int top, left, bottom, right;
    bool operator==(const Announced&) const = default;
};

TEST(StringGrid, BatchedChangesAreAnnouncedOnceAsOneRange)
{
    std::vector<Announced> seen;
    TStringGrid grid(5, 2);
    QObject::connect(&grid, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
        seen.push_back({a.row(), a.column(), b.row(), b.column()});
    });

    grid.SetCell(1, 1, "a");  // outside a batch: at once
    EXPECT_EQ(seen, (std::vector<Announced>{{1, 1, 1, 1}}));

    seen.clear();
    grid.BeginUpdate();
    grid.BeginUpdate();
    grid.SetCell(3, 1, "b");
    grid.SetCell(0, 4, "c");  // a new row: its insertion is announced at once
    grid.SetCell(2, 2, "d");
    grid.SetCell(2, 2, "d");  // unchanged: nothing to announce
    grid.EndUpdate();
    EXPECT_TRUE(seen.empty()) << "inner EndUpdate announces nothing";
    grid.FlushUpdate();
    EXPECT_EQ(seen, (std::vector<Announced>{{1, 0, 4, 3}}));
    grid.SetCell(4, 3, "e");
    grid.SetRowCount(4);  // the change to row 3 stays, row 4 is gone
    grid.EndUpdate();
    EXPECT_EQ(seen, (std::vector<Announced>{{1, 0, 4, 3}, {3, 4, 3, 4}}));
    EXPECT_EQ(grid.Cell(3, 1), "b");
    EXPECT_EQ(grid.Cell(2, 2), "d");

    seen.clear();
    grid.BeginUpdate();
    grid.SetCell(1, 3, "f");
    grid.SetRowCount(2);  // every changed row removed: nothing left to announce
    grid.EndUpdate();
    EXPECT_TRUE(seen.empty());
    grid.EndUpdate();  // unmatched: ignored
    grid.SetCell(0, 1, "g");
    EXPECT_EQ(seen.size(), 1u);
}

}
