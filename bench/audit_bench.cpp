// NFC-e audit benchmark. Prints, for 10,000 demo NFC-e files:
// - the listing time against the time to only read the files' bytes, the
//   peak memory of the listing and how many progress texts it showed;
// - the comparison time ("Comparar BD x XML" after the listing) against the
//   same statements run back to back through the client alone;
// - "verixa-cli audit" end to end (connections, listing, comparison, totals,
//   the printed text) against reading the files plus the three set-based
//   statements of the period (book, its items, general total) through the
//   client alone;
// and the comparison and end-to-end times for 20,000 sales against 10,000.
//
//   audit_bench [--sales N] [--skip-db] [--single] [--view] [--drop-caches COMMAND] [--end-to-end]
//
// --single measures N only (no run with 2N). --end-to-end prints the
// end-to-end figures only. --drop-caches adds the listing
// and the bare reads with an empty file cache, running COMMAND (which must
// empty it, e.g. scripts/drop-caches.sh as root) before each. --view shows the
// listing grid in a table view that repaints with every progress text.
//
// Needs the loopback Firebird server (scripts/firebird.sh start) for the
// comparison figures; the listing figures need none.
#include "demogen.h"
#include "fbtestdb.h"

#include "audit/auditconsole.h"
#include "audit/nfceaudit.h"
#include "audit/posstatements.h"
#include "base/texthelpers.h"
#include "db/dm.h"
#include "nfe/nfcesummary.h"
#include "nfe/notasfiscais.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTableView>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

#if defined(__linux__)
#include <fstream>
#include <string>
#endif

namespace {

// Peak resident memory of the process in MB since the last reset; -1 where
// the platform offers no such figure to this benchmark.
void resetPeak()
{
#if defined(__linux__)
    std::ofstream("/proc/self/clear_refs") << "5";
#endif
}

double peakMb()
{
#if defined(__linux__)
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
#endif
    return -1;
}

// A command that empties the system's file cache (--drop-caches), run
// before each cold measurement; none: no cold figures.
QStringList dropCaches;

void runDropCaches()
{
    if (QProcess::execute(dropCaches.first(), dropCaches.mid(1)) != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(dropCaches.join(' ')));
        std::exit(2);
    }
}

// Workers of the timed listing: VERIXA_LISTING_THREADS, else the default.
int listingThreads()
{
    const int n = qEnvironmentVariableIntValue("VERIXA_LISTING_THREADS");
    return n > 0 ? n : TNFCeReadAhead::DefaultThreads();
}

// With --view the listing grid is shown in a table view, as in the window,
// and every status text lets the view repaint.
bool withView = false;

class CountingStatus : public IStatus {
public:
    void Status(const QString& text) override
    {
        if (!text.isEmpty()) ++shown;
        if (withView) QCoreApplication::processEvents();
    }
    int shown = 0;
};

class QuietMessages : public IMessages {
public:
    void ShowMessage(const QString&) override { ++count; }
    void ShowError(const QString&, const QString&) override { ++count; }
    bool Confirm(const QString&, const QString&) override { return false; }
    int count = 0;
};

double seconds(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

struct Prepared {
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<FbTestDatabase> pos, backOffice;
    QStringList files;
    DemoGen::Data data;
};

Prepared prepare(int sales, bool withDb)
{
    Prepared p;
    p.folder = std::make_unique<QTemporaryDir>();
    DemoGen::Options o;
    o.sales = sales;
    o.seed = 7;
    p.data = DemoGen::Generate(o);
    DemoGen::WriteXmlFiles(p.data, p.folder->path());
    p.files = TNFCeAudit::XmlFilesOf(p.folder->path());
    if (withDb) {
        p.pos = FbTestDatabase::Create(QStringLiteral("pos"));
        p.backOffice = FbTestDatabase::Create(QStringLiteral("backoffice"));
        p.data.options.posDatabase = p.pos->Name();
        for (auto [db, load] : {std::pair{p.pos.get(), &DemoGen::LoadPos}, std::pair{p.backOffice.get(), &DemoGen::LoadBackOffice}}) {
            FbConnection c;
            FbTestServer::Login(c);
            c.SetDatabaseName(db->Name());
            load(p.data, c);
            c.Disconnect();
        }
    }
    return p;
}

QString dotted(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// The demo point-of-sale database through the data module, in a transaction.
void openPos(TDM& dm, const Prepared& p)
{
    FbTestServer::Login(dm.DB_FRENTE);
    dm.DB_FRENTE.SetDatabaseName(p.pos->Name());
    dm.DB_FRENTE.Connect();
    dm.TransfFrente.StartTransaction();
}

// The statements of one comparison, as their texts read, run back to back
// through the client: the look-up of every listed file, the output book, the
// items of each of its sales and the general total.
double clientAlone(const Prepared& p, const TStringGrid& listing)
{
    TDM dm;
    openPos(dm, p);
    FbQuery& q = dm.QVenNFCe;
    FbQuery& items = dm.QVenNFCe_itens;
    const QString start = dotted(p.data.periodStart()), end = dotted(p.data.periodEnd());
    QElapsedTimer t;
    t.start();
    for (int row = 1; row < listing.RowCount(); ++row) {
        const QString number = listing.Cell(1, row);
        if (number.isEmpty()) continue;
        q.Close();
        q.SetSql(QStringLiteral("select total_ven from vendas where nfce_num = ") + number
                 + QStringLiteral(" and NFCE_PROTOCOLO is not null"));
        q.Open();
    }
    q.Close();
    q.SetSql(QStringLiteral(
                 "select c.nfce_num,c.NFCE_DATA_AUT, cl.nome_cli,(total_ven)vTotal,u.nome_usu from vendas c inner join "
                 "cliente cl on cl.COD_cli=c.cod_cli inner join usuario u on u.cod_usu=c.cod_usu where c.chave_nfce is "
                 "not null and offline=0 and c.chave_nfce is not null and cancelada_ven = 0 and nfce_cancelada= 'N'  and "
                 "CAST(NFCE_DATA_AUT AS DATE) >= '")
             + start + QStringLiteral("' and  CAST(NFCE_DATA_AUT AS DATE) <= '") + end
             + QStringLiteral("' and NFCE_PROTOCOLO is not null order by 1"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        items.Close();
        items.SetSql(QStringLiteral(
                         "select NFCE_NUM,(i.CFOP_VENDAS_CF_EST_V) as CFOP,sum(trunc(i.quant*i.valor,2)-i.desconto-"
                         "I.RATEIO_VALORDESC) as vTotal, sum(i.desconto)desconto,sum(I.RATEIO_VALORDESC)RATEIO_VALORDESC "
                         "from vendas c inner join itens_venda i on i.cod_ven=c.cod_ven where c.chave_nfce is not null and "
                         "offline=0 and cancelada_ven = 0 and i.cancelado = 0 and nfce_cancelada= 'N' and nfce_num = ")
                     + q.FieldByName(QStringLiteral("nfce_num")).AsString()
                     + QStringLiteral(" and NFCE_PROTOCOLO is not null group by 1,2 "));
        items.Open();
    }
    q.Close();
    q.SetSql(QStringLiteral("select sum(total_ven)vTotal from vendas c where c.chave_nfce is not null and offline=0 and "
                            "c.chave_nfce is not null and cancelada_ven = 0 and nfce_cancelada= 'N'  and "
                            "CAST(NFCE_DATA_AUT AS DATE) >= '")
             + start + QStringLiteral("' and  CAST(NFCE_DATA_AUT AS DATE) <= '") + end
             + QStringLiteral("' and NFCE_PROTOCOLO is not null"));
    q.Open();
    const double s = seconds(t);
    dm.DB_FRENTE.Disconnect();
    return s;
}

// The statements the comparison runs, run back to back through the client
// alone: the sales of the listed numbers a range at a time, the book list,
// the items of all its sales and the general total.
double clientPrepared(const Prepared& p, const TStringGrid& listing)
{
    TDM dm;
    openPos(dm, p);
    FbQuery& q = dm.QVenNFCe;
    FbQuery& items = dm.QVenNFCe_itens;
    const QString start = dotted(p.data.periodStart()), end = dotted(p.data.periodEnd());
    QElapsedTimer t;
    t.start();
    std::vector<qint64> numbers;
    for (int row = 1; row < listing.RowCount(); ++row)
        if (!listing.Cell(1, row).isEmpty()) numbers.push_back(listing.Cell(1, row).toLongLong());
    q.SetSql(PosStatements::SaleTotals());
    for (auto [first, last] : PosStatements::NumberRanges(std::move(numbers))) {
        q.Close();
        q.ParamByName(QStringLiteral("FIRST")).SetInteger(first);
        q.ParamByName(QStringLiteral("LAST")).SetInteger(last);
        q.Open();
    }
    q.Close();
    q.SetSql(PosStatements::BookList(start, end));
    q.Open();
    items.SetSql(PosStatements::BookItems(start, end));
    items.Open();
    items.Close();
    q.Close();
    q.SetSql(PosStatements::GeneralTotal(start, end));
    q.Open();
    const double s = seconds(t);
    dm.DB_FRENTE.Disconnect();
    return s;
}

// Every file opened and read whole; the bytes read.
qint64 readFiles(const QStringList& files)
{
    qint64 bytes = 0;
    for (const QString& f : files) {
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        bytes += file.readAll().size();
    }
    return bytes;
}

// What "verixa-cli audit FOLDER --from --to --backoffice DB --pos DB" does
// between its start and its exit, in this process, step for step: the
// point-of-sale statements started, the folder's files found and the back
// office connected meanwhile, the folder listed afresh (a new audit knows
// no file), compared and totalled, and the four sections of its output made
// a block at a time (handed to a digest, not written) while both connections
// are closed.
struct EndToEnd {
    double seconds = 0;
    int exitStatus = 2, listingRows = 0, bookRows = 0;
    QByteArray outputDigest;
};

EndToEnd auditLikeCli(const Prepared& p)
{
    EndToEnd r;
    QElapsedTimer t;
    t.start();
    {
        TDM dm;
        DM = &dm;
        FbTestServer::Login(dm.IbConexaoNFe);
        FbTestServer::Login(dm.DB_FRENTE);
        TConsoleAudit console;
        TNFCeAudit& audit = console.audit;
        TAuditRequest req;
        req.listFirst = true;
        req.periodStart = p.data.periodStart().toString(QStringLiteral("dd/MM/yyyy"));
        req.periodEnd = p.data.periodEnd().toString(QStringLiteral("dd/MM/yyyy"));
        req.terminal = TAuditTerminal{QString(), p.pos->Name()};
        audit.StartFetch(req, dm);
        const QString folder = p.folder->path();
        std::future<QStringList> files = std::async(std::launch::async, [&folder] { return TNFCeAudit::XmlFilesOf(folder); });
        dm.IbConexaoNFe.SetDatabaseName(p.backOffice->Name());
        dm.IbConexaoNFe.Connect();
        req.files = files.get();
        audit.Compare(req, dm, nullptr);
        r.exitStatus = !audit.ComparisonCompleted() ? 2 : audit.DifferenceFound() ? 1 : 0;
        r.listingRows = audit.Listing().RowCount() - 2;
        r.bookRows = audit.Comparison().RowCount() - 2;
        std::future<void> closings[] = {
            std::async(std::launch::async, [&dm] { dm.DB_FRENTE.Disconnect(); }),
            std::async(std::launch::async, [&dm] { dm.IbConexaoNFe.Disconnect(); }),
        };
        const QByteArray text = AuditConsole::ComparisonText(audit, console.view.Memo());
        r.outputDigest = QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(12);
        for (std::future<void>& closing : closings) closing.get();
        DM = nullptr;
    }
    r.seconds = seconds(t);
    return r;
}

// The floor of the command: reading the files' bytes, then the three
// set-based statements of the period run alone through the client on an open
// connection (each fetching its whole result).
struct Floor {
    double readSeconds = 0, statementSeconds = 0;
    int bookRows = 0, itemRows = 0;
};

Floor readsAndSetStatements(const Prepared& p)
{
    Floor f;
    TDM dm;
    openPos(dm, p);
    FbQuery& q = dm.QVenNFCe;
    FbQuery& items = dm.QVenNFCe_itens;
    const QString start = dotted(p.data.periodStart()), end = dotted(p.data.periodEnd());
    QElapsedTimer t;
    t.start();
    readFiles(p.files);
    f.readSeconds = seconds(t);
    t.restart();
    q.SetSql(PosStatements::BookList(start, end));
    q.Open();
    items.SetSql(PosStatements::BookItems(start, end));
    items.Open();
    f.bookRows = q.RecordCount();
    f.itemRows = items.RecordCount();
    q.Close();
    items.Close();
    q.SetSql(PosStatements::GeneralTotal(start, end));
    q.Open();
    q.Close();
    f.statementSeconds = seconds(t);
    dm.DB_FRENTE.Disconnect();
    return f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

struct Run {
    double readSeconds = 0, listSeconds = 0, peak = -1, compareSeconds = 0, clientSeconds = 0;
    double accentedSeconds = 0, accentedFullSeconds = 0;
    int accentedPlain = 0, accentedFiles = 0;  // accented files the plain-bytes reading answered, of all
    double readerSeconds = 0, xmlOnlySeconds = 0, directSeconds = 0, clientPreparedSeconds = 0, listOneThreadSeconds = 0;
    double coldReadSeconds = 0, coldListSeconds = 0, listAgainSeconds = 0, medianRatio = 0;
    int progress = 0, rows = 0, bookRows = 0;
    bool differences = false;
    // Five rounds of the end-to-end command and its floor, in turn.
    std::vector<double> endToEnd, floorTotal, floorRead, floorStatements, endToEndRatio;
    int exitStatus = 2, itemRows = 0;
    QByteArray outputDigest;
};

// Five rounds of the end-to-end command and its floor, in turn, so that a
// busy moment of the shared machine weighs on both sides alike.
void endToEndRounds(const Prepared& p, Run& r)
{
    for (int k = 0; k < 5; ++k) {
        const EndToEnd e = auditLikeCli(p);
        const Floor f = readsAndSetStatements(p);
        r.endToEnd.push_back(e.seconds);
        r.floorRead.push_back(f.readSeconds);
        r.floorStatements.push_back(f.statementSeconds);
        r.floorTotal.push_back(f.readSeconds + f.statementSeconds);
        r.endToEndRatio.push_back(e.seconds / (f.readSeconds + f.statementSeconds));
        r.exitStatus = e.exitStatus;
        r.rows = e.listingRows;
        r.bookRows = e.bookRows;
        r.itemRows = f.itemRows;
        r.outputDigest = e.outputDigest;
    }
}

// --end-to-end: only the end-to-end figures.
bool endToEndOnly = false;

Run measure(int sales, bool withDb)
{
    Run r;
    Prepared p = prepare(sales, withDb);
    if (endToEndOnly) {
        endToEndRounds(p, r);
        return r;
    }

    // Only reading the bytes, as plainly as it is done: each file opened and
    // read whole.
    auto readAll = [&] { return readFiles(p.files); };
    QElapsedTimer t;

    {
        // The two readers on every file, as the listing calls them, without
        // the grid and the listing state.
        TNotasFiscais n;
        std::vector<TNFCeSummary> docs;
        t.restart();
        for (const QString& f : p.files) ReadNFCeFile(n, f, docs);
        r.readerSeconds = seconds(t);
        // The XML reader alone on the bytes already in memory.
        std::vector<QByteArray> contents;
        contents.reserve(size_t(p.files.size()));
        for (const QString& f : p.files) {
            QFile file(f);
            file.open(QIODevice::ReadOnly);
            contents.push_back(file.readAll());
        }
        // The listing's figures read straight from the same bytes (files of
        // the plain shape skip the invoice model).
        t.restart();
        for (const QByteArray& bytes : contents) ReadNFCeSummaryFromPlainBytes(bytes);
        r.directSeconds = seconds(t);
        t.restart();
        for (QByteArray& bytes : contents) {
            n.Clear();
            n.LoadFromBytes(std::move(bytes));
        }
        r.xmlOnlySeconds = seconds(t);
        n.Clear();
    }

    TNotasFiscais notas;
    TAuditViewMemory view;
    QuietMessages messages;
    CountingStatus status;
    TNFCeAudit audit(notas, view, messages, status);
    std::unique_ptr<QTableView> table;
    if (withView) {
        table = std::make_unique<QTableView>();
        table->setModel(&audit.Listing());
        table->resize(1000, 400);
        table->show();
        QApplication::processEvents();
    }
    // The listing reading every file on its own thread, then as it runs by
    // default (files read ahead by workers, two per core).
    audit.SetListingThreads(1);
    t.restart();
    audit.List(p.files);
    r.listOneThreadSeconds = seconds(t);
    audit.SetListingThreads(listingThreads());
    resetPeak();
    // The bare reads and the first listing in turn, five rounds, so that a
    // busy moment of the shared machine weighs on both sides alike: the best
    // of each, and the middle one of the five ratios of a round.
    r.readSeconds = r.listSeconds = r.listAgainSeconds = 1e9;
    std::vector<double> ratios;
    for (int k = 0; k < 5; ++k) {
        t.restart();
        readAll();
        const double read = seconds(t);
        // A first listing: no file known, and the grid empty as in a window
        // just opened ("Limpar").
        audit.ListingCache().Clear();
        audit.Clear();
        t.restart();
        audit.List(p.files);
        const double list = seconds(t);
        r.readSeconds = std::min(r.readSeconds, read);
        r.listSeconds = std::min(r.listSeconds, list);
        ratios.push_back(list / read);
    }
    std::sort(ratios.begin(), ratios.end());
    r.medianRatio = ratios[ratios.size() / 2];
    // Listing the same folder again, as every comparison does.
    for (int k = 0; k < 3; ++k) {
        t.restart();
        audit.List(p.files);
        r.listAgainSeconds = std::min(r.listAgainSeconds, seconds(t));
    }
    r.peak = peakMb();
    {
        // The same files as most terminals write them: an accented emitter
        // name with an "&amp;", accented item descriptions (UTF-8); read as
        // the listing reads them, and by the full readers, on their bytes in
        // memory (after the listing's peak memory is taken).
        std::vector<QByteArray> accented;
        accented.reserve(std::size_t(p.files.size()));
        static const QRegularExpression name(QStringLiteral("<xNome>[^<]*</xNome>"));
        for (const QString& f : p.files) {
            QFile file(f);
            file.open(QIODevice::ReadOnly);
            QString x = QString::fromUtf8(file.readAll());
            x.replace(name, QStringLiteral("<xNome>PADARIA S\u00c3O JO\u00c3O &amp; FILHOS</xNome>"));
            x.replace(QStringLiteral("</xProd>"), QStringLiteral(" P\u00c3O FRANC\u00caS</xProd>"));
            accented.push_back(x.toUtf8());
        }
        r.accentedFiles = int(accented.size());
        for (const QByteArray& bytes : accented) r.accentedPlain += ReadNFCeSummaryFromPlainBytes(bytes) ? 1 : 0;
        TNotasFiscais n;
        std::vector<TNFCeSummary> docs;
        t.restart();
        for (const QByteArray& bytes : accented) ReadNFCeDocuments(n, bytes, QStringLiteral("x.xml"), docs);
        r.accentedSeconds = seconds(t);
        t.restart();
        for (const QByteArray& bytes : accented) ReadNFCeDocumentsFully(n, bytes, QStringLiteral("x.xml"), docs);
        r.accentedFullSeconds = seconds(t);
    }
    r.progress = status.shown / 6;

    // The same with nothing of the folder in the system's file cache, as a
    // folder that filled up over the month is read at its end.
    if (!dropCaches.isEmpty()) {
        runDropCaches();
        t.restart();
        readAll();
        r.coldReadSeconds = seconds(t);
        runDropCaches();
        audit.ListingCache().Clear();
        t.restart();
        audit.List(p.files);
        r.coldListSeconds = seconds(t);
    }
    r.rows = audit.Listing().RowCount() - 2;

    if (withDb) {
        TDM dm;
        DM = &dm;
        FbTestServer::Login(dm.IbConexaoNFe);
        FbTestServer::Login(dm.DB_FRENTE);
        dm.IbConexaoNFe.SetDatabaseName(p.backOffice->Name());
        TAuditRequest req;
        req.periodStart = p.data.periodStart().toString(QStringLiteral("dd/MM/yyyy"));
        req.periodEnd = p.data.periodEnd().toString(QStringLiteral("dd/MM/yyyy"));
        req.terminal = TAuditTerminal{p.data.options.terminal, p.pos->Name()};
        // Edit1 empty: the comparison uses the listing just made. The service
        // and the client baseline run in turn, best of three each, so that a
        // busy moment of the shared machine does not decide a figure.
        r.compareSeconds = r.clientPreparedSeconds = 1e9;
        for (int k = 0; k < 3; ++k) {
            t.restart();
            audit.Compare(req, dm, nullptr);
            r.compareSeconds = std::min(r.compareSeconds, seconds(t));
            r.clientPreparedSeconds = std::min(r.clientPreparedSeconds, clientPrepared(p, audit.Listing()));
        }
        r.bookRows = audit.Comparison().RowCount() - 2;
        r.differences = audit.DifferenceFound();
        dm.DB_FRENTE.Disconnect();
        dm.IbConexaoNFe.Disconnect();
        DM = nullptr;
        r.clientSeconds = clientAlone(p, audit.Listing());

        endToEndRounds(p, r);
    }
    return r;
}

void printEndToEnd(const Run& r)
{
    std::printf("verixa-cli audit end to end, %d files / %d book sales (exit %d, output %s): middle %.3f s, best "
                "%.3f s; reading the files + the three set-based statements (%d item rows) through the client: "
                "middle %.3f s (reads %.3f + statements %.3f), best %.3f s; ratio per round, middle of five %.2f "
                "(target <= 1.50), best against best %.2f\n",
                r.rows, r.bookRows, r.exitStatus, r.outputDigest.constData(), median(r.endToEnd), least(r.endToEnd),
                r.itemRows, median(r.floorTotal), median(r.floorRead), median(r.floorStatements), least(r.floorTotal),
                median(r.endToEndRatio), least(r.endToEnd) / least(r.floorTotal));
}

void printScaling(const Run& a, const Run& b, int sales)
{
    std::printf("verixa-cli audit end to end, %d vs %d sales: %.2f times the time, middle against middle of five "
                "(target <= 2.10); best against best %.2f\n",
                2 * sales, sales, median(b.endToEnd) / median(a.endToEnd), least(b.endToEnd) / least(a.endToEnd));
}

}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) withView = withView || std::strcmp(argv[i], "--view") == 0;
    if (withView && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets only with --view: without it the benchmark needs no display.
    std::unique_ptr<QCoreApplication> app = withView ? std::make_unique<QApplication>(argc, argv)
                                                     : std::make_unique<QCoreApplication>(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int sales = 10000;
    bool withDb = true;
    bool single = false;
    const QStringList args = app->arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--sales" && i + 1 < args.size()) sales = args[++i].toInt();
        else if (args[i] == u"--skip-db") withDb = false;
        else if (args[i] == u"--single") single = true;
        else if (args[i] == u"--view") withView = true;
        else if (args[i] == u"--end-to-end") endToEndOnly = true;
        else if (args[i] == u"--drop-caches" && i + 1 < args.size()) dropCaches = QProcess::splitCommand(args[++i]);
    }
    if (withDb && !FbTestServer::Available()) {
        std::fprintf(stderr, "%s; comparison figures skipped\n", qPrintable(FbTestServer::UnavailableMessage()));
        withDb = false;
    }

    if (endToEndOnly) {
        if (!withDb) return 2;
        const Run a = measure(sales, true);
        printEndToEnd(a);
        if (single) return 0;
        const Run b = measure(2 * sales, true);
        printEndToEnd(b);
        printScaling(a, b, sales);
        return 0;
    }

    Run a = measure(sales, withDb);
    std::printf("listing %d files: %.3f s; reading their bytes only: %.3f s; listing / reads of the same round, "
                "middle of five: %.2f (target <= 2.00); best against best: %.2f\n",
                a.rows, a.listSeconds, a.readSeconds, a.medianRatio, a.listSeconds / a.readSeconds);
    std::printf("  with %d workers reading ahead (best of 5, in turn with the reads); every file read on the "
                "listing's own thread: %.3f s (ratio %.2f)\n",
                listingThreads(), a.listOneThreadSeconds, a.listOneThreadSeconds / a.readSeconds);
    std::printf("  listing the same files again (known by their bytes): %.3f s (ratio %.2f)\n", a.listAgainSeconds,
                a.listAgainSeconds / a.readSeconds);
    if (!dropCaches.isEmpty())
        std::printf("  cold file cache: listing %.3f s; reading the bytes only %.3f s; ratio %.2f\n", a.coldListSeconds,
                    a.coldReadSeconds, a.coldListSeconds / a.coldReadSeconds);
    std::printf("  of which reading every file as the listing does (no grid, no state): %.3f s; on bytes in memory, "
                "the figures read straight from the bytes: %.3f s; the full XML reader: %.3f s\n",
                a.readerSeconds, a.directSeconds, a.xmlOnlySeconds);
    std::printf("  the same files with accented names and descriptions and an \"&amp;\" (UTF-8), on bytes in memory: "
                "%d of %d read from the plain bytes; as the listing reads them %.3f s; by the full readers %.3f s\n",
                a.accentedPlain, a.accentedFiles, a.accentedSeconds, a.accentedFullSeconds);
    std::printf("listing peak memory: %.1f MB (target < 150); progress texts shown: %d\n", a.peak, a.progress);
    if (withDb) {
        std::printf("comparison %d files / %d book sales: %.3f s; its statements (prepared once) through the client "
                    "alone: %.3f s; ratio %.2f (target <= 1.50); one statement per file and per book sale, texts as written, each prepared: %.3f s\n",
                    a.rows, a.bookRows, a.compareSeconds, a.clientPreparedSeconds,
                    a.compareSeconds / a.clientPreparedSeconds, a.clientSeconds);
        printEndToEnd(a);
        if (single) return 0;
        Run b = measure(2 * sales, true);
        std::printf("comparison %d files / %d book sales: %.3f s; its statements through the client alone: %.3f s; "
                    "ratio %.2f; one statement per file and per book sale, texts as written, each prepared: %.3f s\n",
                    b.rows, b.bookRows, b.compareSeconds, b.clientPreparedSeconds,
                    b.compareSeconds / b.clientPreparedSeconds, b.clientSeconds);
        std::printf("comparison %d vs %d sales: %.2f times the time (about 2 expected)\n", 2 * sales, sales,
                    b.compareSeconds / a.compareSeconds);
        printEndToEnd(b);
        printScaling(a, b, sales);
        std::printf("listing %d files: %.3f s; reading bytes only %.3f s; listing / reads, middle of five rounds %.2f; "
                    "best against best %.2f; peak %.1f MB\n",
                    b.rows, b.listSeconds, b.readSeconds, b.medianRatio, b.listSeconds / b.readSeconds, b.peak);
    }
    return 0;
}
