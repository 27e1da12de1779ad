#include "nfceaudit.h"

#include "nfcereadahead.h"

#include "base/paths.h"
#include "base/verixaerror.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <limits>

TNFCeAudit::TNFCeAudit(TNotasFiscais& notas, IAuditView& view, IMessages& messages, IStatus& status)
    : notas_(notas), view_(view), messages_(messages), status_(status)
{
    ListingGrid::ResetListing(grid1_);
    ListingGrid::ResetComparison(grid2_);
}

TNFCeAudit::~TNFCeAudit() = default;

void TNFCeAudit::ResetGrids()
{
    ListingGrid::ResetListing(grid1_);
    ListingGrid::ResetComparison(grid2_);
}

QStringList TNFCeAudit::XmlFilesOf(const QString& folder)
{
    // Each name is folded once, not at every comparison of the sort; the
    // folded texts order as the names compared without regard to case. A
    // name of ASCII without capitals is its own folded text (shared, not
    // copied).
    struct Name {
        QString folded, name;
    };
    const auto folded = [](const QString& name) {
        const bool plain = std::all_of(name.begin(), name.end(), [](QChar c) {
            return c.unicode() < 0x80 && !(c.unicode() >= u'A' && c.unicode() <= u'Z');
        });
        return plain ? name : name.toCaseFolded();
    };
    std::vector<Name> names;
    for (Paths::FolderEntry& entry : Paths::FolderEntries(folder))
        if (!entry.folder && entry.name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            names.push_back({folded(entry.name), std::move(entry.name)});
    std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
        const int c = QString::compare(a.folded, b.folded, Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    QString prefix = QDir(folder).path();
    if (!prefix.endsWith(u'/')) prefix += u'/';
    QStringList files;
    files.reserve(qsizetype(names.size()));
    for (const Name& n : names) files.append(prefix + n.name);
    return files;
}

bool TNFCeAudit::List(const QStringList& files)
{
    Guard guard(*this);
    if (!guard.Acquired()) return false;
    return listFiles(files);
}

bool TNFCeAudit::listFiles(const QStringList& files)
{
    listedFiles_ = files;
    listedFacts_.clear();
    listedFacts_.reserve(size_t(files.size()));
    listedWhole_ = false;
    state_.nfceCount = 0;
    state_.vNFTotal = state_.descTotal = state_.total5102 = state_.total5405 = Decimal();
    // The counts and the listed total start from zero; the other sums keep
    // the last listing's until this one has ended.
    figures_.listedCount = figures_.bookCount = figures_.countDifference = 0;
    figures_.listedTotal = Decimal();
    ListingGrid::ResetListing(grid1_);
    ListingGrid::ResetComparison(grid2_);
    view_.ShowFigures(figures_);
    state_.currentRow = 1;

    const QString waiting = QStringLiteral("Aguarde, alimentando tabela");
    progressTimer_.start();
    status_.Status(waiting);

    bool complete = true;
    const qsizetype total = files.size();
    TNFCeReadAhead readAhead(files, listingThreads_, notas_, listingCacheUsed_ ? &listingCache_ : nullptr);
    grid1_.ReserveRows(int(std::min<qsizetype>(total + 2, std::numeric_limits<int>::max())));
    for (qsizetype i = 0; i < total; ++i) {
        progress([&] { return QStringLiteral("%1 (%2 de %3)").arg(waiting).arg(i).arg(total); });
        currentFile_ = files[i];
        const TNFCeReadAhead::Outcome& read = readAhead.Take(i);
        listedFacts_.push_back(read.facts);
        // The error message shows the grid as it stands.
        if (read.error) grid1_.FlushUpdate();
        if (!readFile(files[i], read)) {
            complete = false;
            break;
        }
        if (read.event) continue;
        // Views learn of the new rows at the next progress text.
        grid1_.AddRows(1);
        ++state_.currentRow;
    }
    currentFile_.clear();
    grid1_.FlushUpdate();
    listedWhole_ = complete;

    // The figures are what was read, also when the listing stopped early:
    // the rows on screen and the totals then tell the same story.
    figures_.listedCount = state_.nfceCount;
    figures_.listedTotal = state_.vNFTotal;
    figures_.listedDiscount = state_.descTotal;
    figures_.listed5102 = state_.total5102;
    figures_.listed5405 = state_.total5405;
    view_.ShowFigures(figures_);

    status_.Status(QString());
    view_.FocusStartDate();
    return complete;
}

bool TNFCeAudit::readFile(const QString& fileName, const TNFCeReadAhead::Outcome& read)
{
    try {
        read.Rethrow();
    } catch (const VerixaError& e) {
        status_.Status(QString());
        messages_.ShowMessage(QStringLiteral("Erro ao ler o arquivo %1: %2")
                                  .arg(QFileInfo(Paths::Display(fileName)).fileName(), e.Message()));
        return false;
    } catch (const std::exception& e) {
        status_.Status(QString());
        messages_.ShowMessage(QStringLiteral("Erro ao ler o arquivo %1: %2")
                                  .arg(QFileInfo(Paths::Display(fileName)).fileName(), QString::fromLocal8Bit(e.what())));
        return false;
    }
    if (read.event) return true;
    if (!read.accepted) {
        grid1_.FlushUpdate();
        messages_.ShowMessage(QStringLiteral("Arquivo NFe Inválido"));
        return true;
    }
    for (const TNFCeSummary& nfce : read.Documents()) addDocument(nfce);
    return true;
}

void TNFCeAudit::addDocument(const TNFCeSummary& nfce)
{
    const int row = state_.currentRow;
    state_.lastEmitCNPJCPF = nfce.emitCNPJCPF;
    state_.lastEmitXNome = nfce.emitXNome;
    ListingGrid::RowSums sums = ListingGrid::FillRow(grid1_, row, nfce);
    state_.sum5102 = sums.sum5102;
    state_.sum5405 = sums.sum5405;
    if (sums.sum5102 > Decimal()) state_.total5102 += sums.sum5102;
    if (sums.sum5405 > Decimal()) state_.total5405 += sums.sum5405;
    ++state_.nfceCount;
    state_.descTotal += nfce.vDesc;
    state_.vNFTotal += nfce.vNF;
}

std::vector<TAuditFinding> TNFCeAudit::Findings(const QStringList& files, const QDate& from, const QDate& to) const
{
    if (listedWhole_ && files == listedFiles_) return TNFCeFindings::Compute(files, listedFacts_, from, to);
    return TNFCeFindings::Compute(files, from, to);
}

bool TNFCeAudit::ExportCsv(const QString& path)
{
    Guard guard(*this);
    if (!guard.Acquired()) return false;
    const QString shown = QDir::toNativeSeparators(path);
    for (const QString& file : listedFiles_)
        if (Paths::SameFile(path, file))
            throw VerixaError(QStringLiteral("O arquivo CSV não pode ser um dos arquivos listados: %1").arg(shown));
    const QByteArray bytes = ListingGrid::CsvBytes(grid1_);
    // Written beside the old file and put in its place only once every byte
    // is written: a failure leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw VerixaError(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString()));
    // The file's size is checked as well: a write cut short by the system
    // (a full disk, the file size limit) is not always reported as an error.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        file.cancelWriting();
        throw VerixaError(QStringLiteral("Cannot write file \"%1\". Only part of it could be written "
                                         "(disk full or file too large)").arg(shown));
    }
    if (!file.commit())
        throw VerixaError(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString()));
    return true;
}

bool TNFCeAudit::Clear()
{
    Guard guard(*this);
    if (!guard.Acquired()) return false;
    state_.nfceCount = 0;
    state_.vNFTotal = state_.descTotal = Decimal();
    listedFacts_.clear();
    listedWhole_ = false;
    figures_.listedCount = figures_.bookCount = figures_.countDifference = 0;
    figures_.listedTotal = figures_.databaseTotal = figures_.bookTotal = figures_.bookDifference = Decimal();
    view_.ShowFigures(figures_);
    ListingGrid::ResetListing(grid1_);
    ListingGrid::ResetComparison(grid2_);
    view_.MemoClear();
    return true;
}
