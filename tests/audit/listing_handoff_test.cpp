/*
 * Checks that a view attached to the listing grid stays in step with it while a listing runs.
 * ViewPicture keeps a copy of the grid through the model's signals, and the hooked message and
 * status services call back into the test at each text, where copy and grid are compared. One
 * audit object lists the same files with one thread and with three, first with an emptied cache
 * and then with a filled one, and does so again with a missing file in the list.
 */
#include "nfcexml.h"

#include "audit/auditview.h"
#include "audit/nfceaudit.h"
#include "base/uiservices.h"
#include "nfe/notasfiscais.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

namespace {

// The listing grid as a view pictures it: the texts it fetched when it
// learnt of a row, fetched again for every cell announced as changed.
struct ViewPicture {
    QList<QStringList> rows;
    int insertions = 0;
    // Declared after rows, so it is destroyed before them and no signal can reach a list that is
    // already gone.
    QObject connections;  // they end with the picture

    explicit ViewPicture(TStringGrid& grid)
    {
        auto fetch = [&grid](int row) {
            QStringList texts;
            for (int c = 0; c < grid.columnCount(); ++c) texts.append(grid.data(grid.index(row, c)).toString());
            return texts;
        };
        QObject::connect(&grid, &QAbstractItemModel::rowsInserted, &connections, [this, fetch](auto, int first, int last) {
            ++insertions;
            // Going upwards matters: each position exists only once the row before it has been put
            // in.
            for (int r = first; r <= last; ++r) rows.insert(r, fetch(r));
        });
        QObject::connect(&grid, &QAbstractItemModel::rowsRemoved, &connections,
                         [this](auto, int first, int last) { rows.remove(first, last - first + 1); });
        QObject::connect(&grid, &QAbstractItemModel::dataChanged, &connections, [this, fetch](const QModelIndex& a, const QModelIndex& b) {
            // The row must already be in the picture, so a change may be announced only after the
            // insertion of its row.
            for (int r = a.row(); r <= b.row(); ++r) rows[r] = fetch(r);
        });
        for (int r = 0; r < grid.rowCount(); ++r) rows.append(fetch(r));
    }

    bool Shows(const TStringGrid& grid) const
    {
        // Checked first because the loops index rows by the grid's own count.
        if (rows.size() != grid.RowCount()) return false;
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 0; c < grid.ColCount(); ++c)
                if (rows[r][c] != grid.Cell(c, r)) return false;
        return true;
    }
};

class HookedMessages : public IMessages {
public:
    void ShowMessage(const QString& text) override
    {
        messages.append(text);
        if (onMessage) onMessage();
    }
    // Errors take the same path as messages, so they are recorded and set off the hook too.
    void ShowError(const QString& caption, const QString& text) override { ShowMessage(caption + ": " + text); }
    bool Confirm(const QString&, const QString&) override { return false; }
    QStringList messages;
    std::function<void()> onMessage;
};

class HookedStatus : public IStatus {
public:
    void Status(const QString&) override
    {
        ++texts;
        if (onStatus) onStatus();
    }
    int texts = 0;
    std::function<void()> onStatus;
};

// Whenever the listing lets a view paint (a status text, a message) and when
// it is over, the view shows the grid as it is: every row, every text. Rows
// reach the view in one insertion per such moment, not one per file.
TEST(ListingHandOff, ViewsSeeTheGridAsItIsWheneverTheyMayPaint)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 1; i <= 300; ++i) {
        const QString name = QStringLiteral("%1.xml").arg(i, 4, 10, QLatin1Char('0'));
        TestNfce::Doc d;
        d.nNF = i;
        d.vProd = d.vNF = "10.00";
        d.items = {{i % 2 ? "5102" : "5405", "10.00", ""}};
        QByteArray bytes = TestNfce::Xml(d);
        if (i % 37 == 0) bytes = "<html>not an invoice</html>";
        if (i % 50 == 0) bytes += TestNfce::Xml(TestNfce::Doc{});
        files.append(TestNfce::Write(dir.path(), name, bytes));
    }
    QStringList stopping = files;
    stopping.insert(250, dir.filePath(QStringLiteral("gone.xml")));

    TNotasFiscais notas;
    TAuditViewMemory auditView;
    HookedMessages messages;
    HookedStatus status;
    TNFCeAudit audit(notas, auditView, messages, status);
    for (const QStringList& list : {files, stopping}) {
        for (int threads : {1, 3}) {
            for (bool known : {false, true}) {
                SCOPED_TRACE(testing::Message() << list.size() << " files, " << threads << " threads, known " << known);
                // The round with known set relies on the one just before it, which left these
                // files in the cache.
                if (!known) audit.ListingCache().Clear();
                audit.SetListingThreads(threads);
                ViewPicture view(audit.Listing());
                int moments = 0, wrong = 0;
                auto check = [&] {
                    ++moments;
                    if (!view.Shows(audit.Listing())) ++wrong;
                };
                messages.onMessage = check;
                status.onStatus = check;
                messages.messages.clear();
                status.texts = 0;
                const bool complete = audit.List(list);
                // The hook refers to this round's view and counters, so it must be gone before
                // they are.
                messages.onMessage = nullptr;
                status.onStatus = nullptr;

                EXPECT_EQ(complete, list.size() == files.size());
                // The invalid files are 37, 74 and so on to 296, eight in all. The other list
                // stops after 250 files, with six of them reported, and the read error is the
                // seventh message.
                EXPECT_EQ(messages.messages.size(), list.size() == files.size() ? 8 : 7);
                EXPECT_EQ(wrong, 0) << "of " << moments << " moments";
                EXPECT_TRUE(view.Shows(audit.Listing()));
                // The files' rows plus the heading and the closing empty row: 300 + 2, or 250 + 2
                // where the listing stopped.
                EXPECT_EQ(audit.Listing().RowCount(), list.size() == files.size() ? 302 : 252);
                EXPECT_LE(view.insertions, 1 + status.texts + messages.messages.size());
            }
        }
    }
}

}
