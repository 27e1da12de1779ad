#pragma once

#include "auditfigures.h"
#include "auditview.h"
#include "listinggrid.h"
#include "nfcefindings.h"
#include "nfcelistingcache.h"
#include "nfcereadahead.h"
#include "nfe/nfcesummary.h"

#include "base/decimal.h"
#include "base/stringgrid.h"
#include "base/uiservices.h"

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class FbQuery;
class TDM;
class TIniFile;
class TNotasFiscais;

// The listing state shared by the listing, the comparison and the totals.
struct TNFCeListingState {
    int currentRow = 1;
    int nfceCount = 0;
    Decimal vNFTotal;
    Decimal descTotal;
    Decimal sum5102, sum5405;       // of the document being read
    Decimal total5102, total5405;
    QString lastEmitCNPJCPF;        // never cleared, only overwritten
    QString lastEmitXNome;
};

// The terminal row selected in the terminal list.
struct TAuditTerminal {
    QString TERMINAL;
    QString ENDERECO;
};

// What a comparison of the listing with the output book needs.
struct TAuditRequest {
    bool listFirst = false;     // list `files` again before comparing
    QStringList files;          // the file list's entries (full paths), in list order
    QString periodStart;        // DTi as a short date text (dd/mm/yyyy)
    QString periodEnd;          // DTf
    std::optional<TAuditTerminal> terminal;  // nullopt when the terminal list is empty
};

// The NFC-e audit: the folder listing with its grid, CSV export and "Limpar",
// the comparison of the listing with the point-of-sale database and the
// output book, and the terminal's general total. No widgets: it writes into
// its two grid models and through IAuditView, IMessages and IStatus.
//
// Commands do not nest. The status window lets pending window events run, so
// a click can arrive while a command is running; such a command is refused
// (it returns false and changes nothing) until the running one has ended.
//
// Errors the commands do not handle themselves (database statements, the
// CSV file) leave as VerixaError with the text the user sees; the command is
// over and the guard released.
class TNFCeAudit {
public:
    TNFCeAudit(TNotasFiscais& notas, IAuditView& view, IMessages& messages, IStatus& status);
    ~TNFCeAudit();

    // The listing grid (one row per NFC-e read) and the comparison grid (the
    // output book's sales beside the files').
    TStringGrid& Listing() { return grid1_; }
    TStringGrid& Comparison() { return grid2_; }
    const TStringGrid& Listing() const { return grid1_; }
    const TStringGrid& Comparison() const { return grid2_; }
    const TNFCeListingState& State() const { return state_; }
    // The counts and totals shown beside the grids.
    const TAuditFigures& Figures() const { return figures_; }
    bool Busy() const { return busy_; }
    // The file the listing is reading (empty outside a listing); lets a
    // message display name it.
    const QString& CurrentFile() const { return currentFile_; }

    // Worker threads that read the listing's files ahead of it (1: every
    // file on the calling thread). The grid is the same either way.
    void SetListingThreads(int threads) { listingThreads_ = threads; }
    // Files listed before, by their bytes; see TNFCeListingCache.
    TNFCeListingCache& ListingCache() { return listingCache_; }
    // Whether listings consult and fill that cache (by default they do). A
    // program that lists once turns it off: hashing and keeping every file's
    // figures would only cost it time.
    void SetListingCacheUsed(bool used) { listingCacheUsed_ = used; }

    // Both grids back to header plus one empty row.
    void ResetGrids();

    // Reads every file, in the order given, into the listing grid. Returns
    // false when it was refused (another command running) or stopped at a
    // file on an unexpected error; that error is shown with the file's name.
    bool List(const QStringList& files);

    // Writes the CSV export to `path`. The new file takes the
    // old one's place only once every byte is written. Throws VerixaError
    // when the file cannot be written (the old file stays as it was) and
    // when `path` names one of the files of the last listing.
    bool ExportCsv(const QString& path);

    // Clears the listing: counts, totals and notes to zero, both grids reset.
    bool Clear();

    // Compares the listing with the output book, through the data module's connections: back-office
    // IbConexaoNFe for the company, point-of-sale DB_FRENTE pointed at the
    // terminal. `settings`, when given, receives DATA_INI and DATA_FIN.
    // Returns false when refused.
    bool Compare(const TAuditRequest& request, TDM& dm, const TIniFile* settings);
    // Starts asking the point-of-sale database of `request` (its terminal and
    // period) what a comparison needs whatever the files hold, on a thread of
    // its own, so that what the caller does meanwhile (connecting the back
    // office, finding the files) overlaps it. The next Compare of the same
    // data module, terminal database and period takes it up; another drops
    // it. Until then DB_FRENTE belongs to the fetch. Nothing is started for
    // a period Compare would refuse, or while a command runs.
    void StartFetch(const TAuditRequest& request, TDM& dm);

    // True when the last comparison found a difference: a "DIF" row, a
    // "<- DIF" row, a book sale without its file, or book and file totals
    // that differ.
    bool DifferenceFound() const { return differenceFound_; }
    // True when the last comparison ran to its end (no early exit with a
    // message, no error).
    bool ComparisonCompleted() const { return comparisonCompleted_; }

    // The output book's sales of the last comparison, in its order: number,
    // date of authorisation and total (the audit report's daily totals).
    struct BookSale {
        int number = 0;
        QDate date;
        Decimal total;
    };
    const std::vector<BookSale>& BookSales() const { return bookSales_; }

    // The findings of `files` for the period (see TNFCeFindings): from the
    // facts the last listing took of each file's bytes when it listed
    // exactly `files` to the end, else read from the files.
    std::vector<TAuditFinding> Findings(const QStringList& files, const QDate& from, const QDate& to) const;

    // The "*.xml" files of a folder (name ending in .xml in any letter case),
    // full paths, sorted by name without regard to case. Every such entry
    // that is not a folder is listed, whatever bytes its name holds (see
    // Paths::DecodeName); reading then refuses what is not a regular file.
    // Throws VerixaError when the folder cannot be read.
    static QStringList XmlFilesOf(const QString& folder);

private:
    // Marks the audit busy for the life of one command.
    class Guard {
    public:
        // A command also batches the grids' change announcements (shown at
        // every progress text and when it ends).
        explicit Guard(TNFCeAudit& audit) : audit_(audit), acquired_(!audit.busy_)
        {
            audit_.busy_ = true;
            if (acquired_) {
                audit_.grid1_.BeginUpdate();
                audit_.grid2_.BeginUpdate();
            }
        }
        ~Guard()
        {
            if (acquired_) {
                audit_.grid1_.EndUpdate();
                audit_.grid2_.EndUpdate();
                audit_.busy_ = false;
                audit_.currentFile_.clear();
            }
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        bool Acquired() const { return acquired_; }

    private:
        TNFCeAudit& audit_;
        bool acquired_;
    };

    bool listFiles(const QStringList& files);
    bool readFile(const QString& fileName, const TNFCeReadAhead::Outcome& read);
    void addDocument(const TNFCeSummary& nfce);
    void compare(const TAuditRequest& request, TDM& dm, const TIniFile* settings);
    // What the comparison asks of the point-of-sale database, asked on a
    // thread of its own (nfceaudit_compare.cpp).
    class PosFetch;
    // The comparison's two steps, on the rows fetched for them (the output
    // book and its items; the general total); they use the terminal and
    // period of the running comparison.
    void compareWithBook(PosFetch& pos);
    void readTerminalTotal(const FbQuery& total);
    // A progress text of a long pass: the first of the pass is always shown,
    // then at most one per ProgressInterval, so that repainting the status
    // window does not slow the pass down.
    void startProgress() { progressTimer_.invalidate(); }
    template <typename MakeText> void progress(MakeText makeText)
    {
        if (progressTimer_.isValid() && progressTimer_.elapsed() < ProgressIntervalMs) return;
        grid1_.FlushUpdate();
        grid2_.FlushUpdate();
        status_.Status(makeText());
        progressTimer_.start();
    }
    static constexpr qint64 ProgressIntervalMs = 100;
    QElapsedTimer progressTimer_;

    TNotasFiscais& notas_;
    IAuditView& view_;
    IMessages& messages_;
    IStatus& status_;
    TStringGrid grid1_{ListingGrid::Columns, 2};
    TStringGrid grid2_{ListingGrid::ComparisonColumns, 2};
    TNFCeListingState state_;
    TAuditFigures figures_;
    QString currentFile_;
    QStringList listedFiles_;  // of the last listing; the CSV export may not replace one
    // What the findings use of each file of the last listing, in its order,
    // and whether that listing read every file.
    std::vector<TNFeFileFactsPtr> listedFacts_;
    bool listedWhole_ = false;
    bool busy_ = false;
    int listingThreads_ = TNFCeReadAhead::DefaultThreads();
    TNFCeListingCache listingCache_;
    bool listingCacheUsed_ = true;
    bool differenceFound_ = false;
    bool comparisonCompleted_ = false;
    std::vector<BookSale> bookSales_;

    // Comparison run values kept between its steps.
    TAuditTerminal terminal_;
    QString dottedStart_, dottedEnd_;
    Decimal databaseTotal_;
    // What StartFetch started, until a comparison takes it up.
    std::shared_ptr<PosFetch> pendingFetch_;
};
