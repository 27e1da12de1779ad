#include "base/stringgrid.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

namespace {

// What a view learns from the grid's signals, in order ("ins 2-4",
// "del 3-5", "chg 1,0-4,3" as top,left-bottom,right), with the checks a view
// relies on: before an insertion or removal the grid still has the rows the
// view knows, after it the new number; changed cells lie in known rows.
struct ViewLog {
    QStringList log;
    int known = 0;

    explicit ViewLog(TStringGrid& grid) : known(grid.rowCount())
    {
        QObject::connect(&grid, &QAbstractItemModel::rowsAboutToBeInserted, [this, &grid](auto, int first, int) {
            EXPECT_EQ(grid.rowCount(), known) << "rows changed before their insertion was announced";
            EXPECT_EQ(first, known);
        });
        QObject::connect(&grid, &QAbstractItemModel::rowsInserted, [this, &grid](auto, int first, int last) {
            known += last - first + 1;
            EXPECT_EQ(grid.rowCount(), known);
            log.append(QStringLiteral("ins %1-%2").arg(first).arg(last));
        });
        QObject::connect(&grid, &QAbstractItemModel::rowsAboutToBeRemoved, [this, &grid](auto, int, int) {
            EXPECT_EQ(grid.rowCount(), known);
        });
        QObject::connect(&grid, &QAbstractItemModel::rowsRemoved, [this, &grid](auto, int first, int last) {
            known -= last - first + 1;
            EXPECT_EQ(grid.rowCount(), known);
            log.append(QStringLiteral("del %1-%2").arg(first).arg(last));
        });
        QObject::connect(&grid, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
            EXPECT_TRUE(a.isValid() && b.isValid() && b.row() < known);
            log.append(QStringLiteral("chg %1,%2-%3,%4").arg(a.row()).arg(a.column()).arg(b.row()).arg(b.column()));
        });
    }
};

// Rows added by AddRows inside a batch reach views at the next flush, in one
// insertion, before the cells changed in them; any other change of the rows
// announces them first. The grid itself has them at once.
TEST(StringGridRows, RowsAddedInABatchReachViewsAtTheFlush)
{
    struct Case {
        const char* what;
        std::function<void(TStringGrid&)> act;  // on a grid of 4 columns and 2 rows
        QStringList log;                        // what the view learnt
        int rows;
    } cases[] = {
        {"outside a batch: at once", [](TStringGrid& g) { g.AddRows(2); }, {"ins 2-3"}, 4},
        {"room made: nothing changes", [](TStringGrid& g) { g.ReserveRows(100); }, {}, 2},
        {"filled row by row, then flushed",
         [](TStringGrid& g) {
             g.BeginUpdate();
             for (int r = 1; r <= 3; ++r) {
                 g.SetCell(r, r, QStringLiteral("x"));
                 g.AddRows(1);
             }
             EXPECT_EQ(g.rowCount(), 2) << "views know only the rows they were told of";
             EXPECT_EQ(g.RowCount(), 5);
             EXPECT_EQ(g.Cell(3, 3), "x");
             g.FlushUpdate();
             g.SetCell(0, 4, QStringLiteral("y"));
             g.AddRows(1);
             g.EndUpdate();
         },
         {"ins 2-4", "chg 1,1-3,3", "ins 5-5", "chg 4,0-4,0"}, 6},
        {"nested batch: the outer end flushes",
         [](TStringGrid& g) {
             g.BeginUpdate();
             g.BeginUpdate();
             g.AddRows(3);
             g.EndUpdate();
             EXPECT_EQ(g.rowCount(), 2);
             g.EndUpdate();
         },
         {"ins 2-4"}, 5},
        {"fewer rows: added ones announced, then removed",
         [](TStringGrid& g) {
             g.BeginUpdate();
             g.AddRows(3);
             g.SetRowCount(3);
             g.EndUpdate();
         },
         {"ins 2-4", "del 3-4"}, 3},
        {"a cell past the last row",
         [](TStringGrid& g) {
             g.BeginUpdate();
             g.AddRows(1);
             g.SetCell(2, 5, QStringLiteral("z"));
             g.EndUpdate();
         },
         {"ins 2-2", "ins 3-5", "chg 5,2-5,2"}, 6},
        {"cleared rows",
         [](TStringGrid& g) {
             g.BeginUpdate();
             g.AddRows(2);
             g.ClearRows(1);
             g.EndUpdate();
         },
         {"ins 2-3", "chg 1,0-3,3"}, 4},
        {"reset and filled again",
         [](TStringGrid& g) {
             g.AddRows(4);
             g.SetCell(1, 5, QStringLiteral("old"));
             g.BeginUpdate();
             g.SetRowCount(1);
             g.SetRowCount(2);
             g.AddRows(2);
             g.EndUpdate();
             EXPECT_EQ(g.Cell(1, 5), "") << "a row removed comes back empty";
             EXPECT_EQ(g.Cell(1, 3), "");
         },
         {"ins 2-5", "chg 5,1-5,1", "del 1-5", "ins 1-1", "ins 2-3"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStringGrid grid(4, 2);
        ViewLog view(grid);
        c.act(grid);
        EXPECT_EQ(view.log.join(" | ").toStdString(), c.log.join(" | ").toStdString());
        EXPECT_EQ(grid.RowCount(), c.rows);
        EXPECT_EQ(grid.rowCount(), c.rows) << "after the batch views know every row";
        EXPECT_EQ(view.known, c.rows);
    }
}

}
