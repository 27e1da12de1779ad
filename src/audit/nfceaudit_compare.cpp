#include "nfceaudit.h"

#include "base/brformat.h"
#include "base/inifile.h"
#include "base/texthelpers.h"
#include "base/verixaerror.h"
#include "db/dm.h"
#include "posstatements.h"

#include <QHash>
#include <QSet>
#include <QStringView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <limits>

namespace {

const QString kOk = QStringLiteral("OK");
const QString kDif = QStringLiteral("DIF");
const QString kRowDif = QStringLiteral("<- DIF");

// BrFormat::ParseAmount. A text without a thousands point is read in place:
// without one, ParseAmount reads the text with the comma for the point.
std::optional<Decimal> parseAmount(QStringView text)
{
    text = text.trimmed();
    if (!text.contains(BrFormat::ThousandSeparator)) return Decimal::Parse(text, BrFormat::DecimalSeparator);
    return BrFormat::ParseAmount(text);
}

// An amount as a cell shows it ("1.234,50", "   120,90", "0"); raises the
// conversion error the user sees when the text is no amount.
Decimal cellAmount(const QString& text)
{
    std::optional<Decimal> value = parseAmount(text);
    if (!value) throw VerixaError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return *value;
}

// The point-of-sale database connected for the comparison: the terminal's
// database in a fresh connection, its transaction started.
void connectPos(FbConnection& connection, FbTransaction& transaction, const QString& address)
{
    connection.Disconnect();
    connection.SetDatabaseName(address);
    connection.Connect();
    transaction.StartTransaction();
}

// The dotted dates (dd.mm.yyyy) of the request's period, for the
// statements; false for a period the comparison refuses (step 7).
bool dottedPeriod(const TAuditRequest& request, QString& start, QString& end)
{
    TDateTime first, last;
    if (!BrFormat::TryStrToDate(request.periodStart, first) || !BrFormat::TryStrToDate(request.periodEnd, last)
        || last.Value < first.Value)
        return false;
    start = ReplaceChar(request.periodStart, QStringLiteral("/"), QStringLiteral("."));
    end = ReplaceChar(request.periodEnd, QStringLiteral("/"), QStringLiteral("."));
    return true;
}

// Reads the sales of the numbers in `ranges` (PosStatements::SaleTotals) into
// `total` (a number's first row) and `repeated` (the numbers of more than one
// row), taking only the rows whose number `take` accepts.
template <typename Take>
void readSaleTotals(FbQuery& q, const std::vector<std::pair<qint64, qint64>>& ranges, Take take,
                    QHash<qint64, Decimal>& total, QSet<qint64>& repeated)
{
    q.Close();
    q.SetSql(PosStatements::SaleTotals());
    for (auto [first, last] : ranges) {
        q.Close();
        q.ParamByName(QStringLiteral("FIRST")).SetInteger(first);
        q.ParamByName(QStringLiteral("LAST")).SetInteger(last);
        q.Open();
        for (int r = 0; r < q.RecordCount(); ++r) {
            const FbValue& number = q.Value(r, 0);
            if (number.IsNull() || !take(number.AsInteger())) continue;
            if (total.contains(number.AsInteger())) repeated.insert(number.AsInteger());
            else total.insert(number.AsInteger(), q.Value(r, 1).AsDecimal());
        }
    }
    q.Close();
}

// Whether `number` lies in one of `ranges` (ascending and apart).
bool inRanges(const std::vector<std::pair<qint64, qint64>>& ranges, qint64 number)
{
    auto after = std::upper_bound(ranges.begin(), ranges.end(), number,
                                  [](qint64 n, const std::pair<qint64, qint64>& range) { return n < range.first; });
    return after != ranges.begin() && number <= std::prev(after)->second;
}

// The key under which an NFC-e number is matched. Numbers are matched as
// texts: the listing's number without its leading zeros (TrimToSignificant)
// against the number a statement gives (FbValue::AsString). A text that
// QString::number writes for some value is keyed by that value, so the usual
// numbers are matched without a text being made; any other text by itself.
// Two texts are equal exactly when their keys are.
struct NumberKey {
    bool integer = false;
    qint64 value = 0;
    QString text;
};

// Whether `text` is what QString::number writes for a 64-bit value (a minus
// sign or none, then digits without a leading zero, or "0"); the value.
bool canonicalInteger(QStringView text, qint64& value)
{
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.mid(1) : text;
    if (digits.isEmpty() || digits.size() > 19) return false;
    if (digits.front() == u'0' && (digits.size() > 1 || negative)) return false;
    quint64 v = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (v > limit) return false;
    value = negative ? qint64(0 - v) : qint64(v);
    return true;
}

NumberKey keyOfText(QStringView text)
{
    NumberKey key;
    key.integer = canonicalInteger(text, key.value);
    if (!key.integer) key.text = text.toString();
    return key;
}

// The key of a statement's number (its text: FbValue::AsString).
NumberKey keyOfValue(const FbValue& value)
{
    if (value.GetKind() == FbValue::Kind::Integer) return NumberKey{true, value.IntegerValue(), {}};
    return keyOfText(value.AsString());
}

// The key of a listing's number: TrimToSignificant's text (from the first
// minus sign or digit other than zero, at most 20 characters; empty when
// there is none).
NumberKey keyOfListing(const QString& cell)
{
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c == u'-' || (c >= u'1' && c <= u'9')) return keyOfText(QStringView(cell).mid(i, 20));
    }
    return NumberKey{};
}

// What a number of the output book meets: the first listing row of the
// number, and the item rows of the number (first, last, and each row's next
// in `next`), in the items statement's order.
struct NumberMatch {
    int fileRow = -1;
    int firstItem = -1;
    int lastItem = -1;
};

class NumberIndex {
public:
    explicit NumberIndex(qsizetype size) { byValue_.reserve(size); }
    NumberMatch& At(const NumberKey& key) { return key.integer ? byValue_[key.value] : byText_[key.text]; }
    const NumberMatch* Find(const NumberKey& key) const
    {
        if (key.integer) {
            const auto it = byValue_.constFind(key.value);
            return it == byValue_.constEnd() ? nullptr : &*it;
        }
        const auto it = byText_.constFind(key.text);
        return it == byText_.constEnd() ? nullptr : &*it;
    }

private:
    QHash<qint64, NumberMatch> byValue_;
    QHash<QString, NumberMatch> byText_;
};

// The column's index; raises FieldByName's error when the result has none.
int column(const FbQuery& q, const QString& name)
{
    const int index = q.FieldIndex(name);
    if (index < 0) throw VerixaError(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

}

// What the comparison asks of the point-of-sale database whatever files the
// folder holds, asked on a thread of its own while the folder is listed
// (the statements wait on the server, the listing on the files): the
// connection to the terminal's database, the output book, the sales of the
// book's numbers (the files' numbers are mostly the book's: the file-by-file
// pass needs no statement of its own then), then the items of the book's
// sales and the general total. The comparison takes the sales once
// WaitForSales has returned and the rest once Wait has; it runs no statement
// of its own before Wait has returned.
class TNFCeAudit::PosFetch {
public:
    explicit PosFetch(TDM& dm)
        : dm(dm), list(dm.DB_FRENTE, dm.TransfFrente), items(dm.DB_FRENTE, dm.TransfFrente),
          total(dm.DB_FRENTE, dm.TransfFrente), connection_(dm.DB_FRENTE), transaction_(dm.TransfFrente),
          sales_(dm.DB_FRENTE, dm.TransfFrente), salesFetched_(salesPromise_.get_future())
    {
    }
    // A fetch the comparison no longer needs (an early exit, an error) is
    // cancelled and waited for: the connection is the comparison's again.
    ~PosFetch() { stop(); }
    PosFetch(const PosFetch&) = delete;
    PosFetch& operator=(const PosFetch&) = delete;

    // Starts the fetch from the terminal's database `address` for the period
    // of the dotted dates `start` and `end`.
    void Start(const QString& address, const QString& start, const QString& end)
    {
        address_ = address;
        start_ = start;
        end_ = end;
        worker_ = std::async(std::launch::async, [this] { run(); });
    }
    // Whether it is the fetch a comparison of these would start.
    bool Fetches(const TDM& other, const QString& address, const QString& start, const QString& end) const
    {
        return &dm == &other && address_ == address && start_ == start && end_ == end;
    }
    // Waits for the connection and the sales of the book's numbers (or what
    // stopped them), then for the whole fetch; each as a statement is waited
    // for (the window keeps handling its events, and "Cancelar" cancels the
    // statement running).
    void WaitForSales()
    {
        if (!worker_.valid()) return;
        FbQuery::Await([this] { salesFetched_.wait(); });
    }
    void Wait()
    {
        if (!worker_.valid()) return;
        FbQuery::Await([this] { worker_.wait(); });
        worker_.get();
    }

    // After WaitForSales: what went wrong connecting (nothing was fetched
    // then), what stopped the book or its numbers' sales, and the sales: the
    // ranges of numbers read, and what they gave.
    std::exception_ptr connectError, salesError;
    std::vector<std::pair<qint64, qint64>> saleRanges;
    QHash<qint64, Decimal> saleTotal;
    QSet<qint64> repeated;
    // After Wait: what stopped the items or the general total, and the rows.
    std::exception_ptr fetchError;
    TDM& dm;
    FbQuery list, items, total;

private:
    void run()
    {
        const QString& start = start_;
        const QString& end = end_;
        bool salesDone = false;
        try {
            try {
                connectPos(connection_, transaction_, address_);
            } catch (...) {
                connectError = std::current_exception();
                throw;
            }
            try {
                if (abandoned_) return salesPromise_.set_value();
                list.SetSql(PosStatements::BookList(start, end));
                list.Open();
                if (abandoned_) return salesPromise_.set_value();
                std::vector<qint64> numbers;
                numbers.reserve(size_t(list.RecordCount()));
                const int numberCol = list.FieldIndex(QStringLiteral("nfce_num"));
                for (int r = 0; r < list.RecordCount(); ++r)
                    if (list.Value(r, numberCol).GetKind() == FbValue::Kind::Integer)
                        numbers.push_back(list.Value(r, numberCol).IntegerValue());
                saleRanges = PosStatements::NumberRanges(std::move(numbers));
                saleTotal.reserve(list.RecordCount());
                readSaleTotals(sales_, saleRanges, [](qint64) { return true; }, saleTotal, repeated);
            } catch (...) {
                salesError = std::current_exception();
                throw;
            }
            salesDone = true;
            salesPromise_.set_value();
            if (abandoned_) return;
            items.SetSql(PosStatements::BookItems(start, end));
            items.Open();
            if (abandoned_) return;
            total.SetSql(PosStatements::GeneralTotal(start, end));
            total.Open();
        } catch (...) {
            if (salesDone) fetchError = std::current_exception();
            else salesPromise_.set_value();
        }
    }

    void stop()
    {
        if (!worker_.valid()) return;
        abandoned_ = true;
        try {
            FbQuery::Await([this] {
                while (worker_.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
                    connection_.CancelOperation();
                    worker_.wait_for(std::chrono::milliseconds(50));
                }
            });
        } catch (...) {
            // Waited for below all the same.
        }
        worker_.wait();
    }

    FbConnection& connection_;
    FbTransaction& transaction_;
    FbQuery sales_;
    std::promise<void> salesPromise_;
    std::future<void> salesFetched_;
    QString address_, start_, end_;
    std::atomic<bool> abandoned_{false};
    std::future<void> worker_;
};

void TNFCeAudit::StartFetch(const TAuditRequest& request, TDM& dm)
{
    if (busy_) return;
    pendingFetch_.reset();
    QString start, end;
    if (!dottedPeriod(request, start, end)) return;
    pendingFetch_ = std::make_shared<PosFetch>(dm);
    pendingFetch_->Start(request.terminal.value_or(TAuditTerminal{}).ENDERECO, start, end);
}

bool TNFCeAudit::Compare(const TAuditRequest& request, TDM& dm, const TIniFile* settings)
{
    Guard guard(*this);
    if (!guard.Acquired()) return false;
    differenceFound_ = false;
    comparisonCompleted_ = false;
    bookSales_.clear();
    try {
        compare(request, dm, settings);
    } catch (...) {
        status_.Status(QString());
        throw;
    }
    return true;
}

void TNFCeAudit::compare(const TAuditRequest& request, TDM& dm, const TIniFile* settings)
{
    const QString start = request.periodStart;
    const QString end = request.periodEnd;

    // What the point-of-sale database gives whatever the files is asked while
    // the folder is listed (unless StartFetch asked it already); the steps
    // below take it in their turn. A period that step 7 refuses asks nothing.
    std::shared_ptr<PosFetch> pos = std::move(pendingFetch_);
    const QString address = request.terminal.value_or(TAuditTerminal{}).ENDERECO;
    if (dottedPeriod(request, dottedStart_, dottedEnd_)) {
        if (pos && !pos->Fetches(dm, address, dottedStart_, dottedEnd_)) pos.reset();
        if (!pos) {
            pos = std::make_shared<PosFetch>(dm);
            pos->Start(address, dottedStart_, dottedEnd_);
        }
    } else {
        pos.reset();
    }

    // 1. A fresh listing. One that stopped at an unreadable file is not
    // compared: its rows and totals would not be the folder's.
    if (request.listFirst && !listFiles(request.files)) return;

    // 2.
    ListingGrid::ResetComparison(grid2_);

    // 3.
    if (grid1_.RowCount() <= 2) {
        messages_.ShowMessage(QStringLiteral("XML não carregado no GRID, VERIFIQUE!"));
        return;
    }

    // 4. The company against the emitter of the last NFC-e read.
    dm.IBEmpresa.Close();
    dm.IBEmpresa.SetSql(QStringLiteral("select * from empresa"));
    dm.IBEmpresa.Open();
    dm.IBEmpresa.First();
    const QString companyCnpj = dm.IBEmpresa.FieldByName(QStringLiteral("CPF_CGC")).AsString();
    const QString companyName = dm.IBEmpresa.FieldByName(QStringLiteral("nome")).AsString();
    if (companyCnpj != state_.lastEmitCNPJCPF) {
        messages_.ShowMessage(QStringLiteral("Diferença XML Emitente x Empresa \r\rEmitente XML.: ")
                              + state_.lastEmitXNome + QStringLiteral("\rEmpresa BRUMO.: ") + companyName);
        return;
    }

    // 5.
    view_.SetStatusPanel(0, companyName);

    // 6.
    if (settings) {
        settings->WriteString(QStringLiteral("NFE"), QStringLiteral("DATA_INI"), start);
        settings->WriteString(QStringLiteral("NFE"), QStringLiteral("DATA_FIN"), end);
    }
    figures_.databaseTotal = Decimal();
    view_.ShowFigures(figures_);
    view_.MemoClear();

    // 7.
    TDateTime date, endDate;
    if (!BrFormat::TryStrToDate(start, date)) {
        messages_.ShowMessage(QStringLiteral("Data inicial inválida"));
        return;
    }
    if (!BrFormat::TryStrToDate(end, endDate)) {
        messages_.ShowMessage(QStringLiteral("Data final inválida"));
        return;
    }
    // A period that ends before it starts would compare an empty book and
    // show no difference.
    if (endDate.Value < date.Value) {
        messages_.ShowMessage(QStringLiteral("Período inválido: a data final é anterior à data inicial"));
        return;
    }

    // 8.
    terminal_ = request.terminal.value_or(TAuditTerminal{});
    figures_.bookCount = figures_.countDifference = 0;
    view_.ShowFigures(figures_);
    databaseTotal_ = Decimal();
    status_.Status(QStringLiteral("Aguarde, comparando com banco de dados"));
    view_.SetStatusPanel(1, terminal_.ENDERECO);

    // 9. The connection, made while the folder was listed.
    pos->WaitForSales();
    try {
        if (pos->connectError) std::rethrow_exception(pos->connectError);
    } catch (const VerixaError& e) {
        status_.Status(QString());
        messages_.ShowMessage(e.Message());
        return;
    }
    // A statement that failed since stops the comparison here, before any
    // row is compared.
    if (pos->salesError) {
        pos->Wait();
        std::rethrow_exception(pos->salesError);
    }
    auto waitForTheRest = [&] {
        pos->Wait();
        if (pos->fetchError) std::rethrow_exception(pos->fetchError);
    };

    // 10. File by file. The sales of the listed numbers are read a range of
    // numbers at a time: those of the book's numbers came with the book, the
    // others are read now. A number with one sale takes its total, a number
    // without any counts zero; a number with several is looked up alone when
    // a row needs it, since which of them comes first is the look-up's own.
    // A pass that needs no statement of its own runs while the book's items
    // are fetched.
    bool anyDif = false;
    std::vector<qint64> numbers;
    numbers.reserve(size_t(grid1_.RowCount()));
    bool lookUps = false;
    for (int row = 1; row < grid1_.RowCount(); ++row)
        if (!grid1_.Cell(1, row).isEmpty()) {
            const qint64 number = grid1_.Cell(1, row).toLongLong();
            if (!inRanges(pos->saleRanges, number)) numbers.push_back(number);
            else lookUps = lookUps || pos->repeated.contains(number);
        }
    QHash<qint64, Decimal>& saleTotal = pos->saleTotal;
    QSet<qint64>& repeated = pos->repeated;
    FbQuery& q = dm.QVenNFCe;
    if (!numbers.empty() || lookUps) {
        waitForTheRest();
        // Each number is read with one range only: a row of a number the
        // book's ranges hold is theirs.
        readSaleTotals(q, PosStatements::NumberRanges(std::move(numbers)),
                       [&](qint64 number) { return !inRanges(pos->saleRanges, number); }, saleTotal, repeated);
        if (!repeated.isEmpty()) q.SetSql(PosStatements::SaleTotal());
    }
    auto totalOf = [&](qint64 number) {
        if (repeated.remove(number)) {
            q.Close();
            q.ParamByName(QStringLiteral("NFCE_NUM")).SetInteger(number);
            q.Open();
            saleTotal.insert(number, q.Eof() ? Decimal() : q.FieldByName(QStringLiteral("total_ven")).AsDecimal());
            q.Close();
        }
        return saleTotal.value(number);
    };

    startProgress();
    for (int row = 1; row < grid1_.RowCount(); ++row) {
        const QString number = grid1_.Cell(1, row);
        if (number.isEmpty()) continue;
        progress([&] { return QStringLiteral("Comparando com banco de dados: ") + number; });
        const Decimal dbValue = totalOf(number.toLongLong());
        const QString dbText = BrFormat::Amount(dbValue);
        databaseTotal_ += dbValue;

        const QString fileText = grid1_.Cell(4, row).trimmed();
        if (fileText == dbText) {
            grid1_.SetCell(6, row, kOk);
            grid1_.SetCell(7, row, dbText);
        } else {
            anyDif = true;
            grid1_.SetCell(6, row, kDif);
            grid1_.SetCell(7, row, dbText);
            grid1_.SetCell(8, row, BrFormat::Amount(cellAmount(fileText) - dbValue));
            view_.MemoAdd(QStringLiteral("NFC-e com diferença: ") + number + QStringLiteral("  XML: ") + fileText
                          + QStringLiteral("  BD: ") + grid1_.Cell(7, row) + QStringLiteral("  Dif")
                          + grid1_.Cell(8, row));
        }
    }

    // 11.
    status_.Status(QString());
    figures_.databaseTotal = databaseTotal_;
    view_.ShowFigures(figures_);
    if (anyDif) {
        differenceFound_ = true;
        view_.MemoAdd(QString(61, u'_'));
    }

    // 12.
    compareWithBook(*pos);
    status_.Status(QString());
    readTerminalTotal(pos->total);
    comparisonCompleted_ = true;
}

void TNFCeAudit::compareWithBook(PosFetch& pos)
{
    const FbQuery& list = pos.list;
    const FbQuery& items = pos.items;

    // 2.
    status_.Status(QStringLiteral("Comparando LIVRO DE SAÍDA  x  XML"));
    view_.MemoAdd(QStringLiteral("Comparado LIVRO DE SAÍDA  x  XML"));

    // 3. One index of the numbers: the first listing row of each number
    // (without its leading zeros), and the item rows of each number of the
    // book (one row per number and CFOP: the items statement sums every sale
    // of the book's numbers). A book sale meets its file and its items there.
    const int bookRows = list.RecordCount();
    NumberIndex index(grid1_.RowCount() + bookRows);
    for (int row = 1; row < grid1_.RowCount(); ++row) {
        NumberMatch& match = index.At(keyOfListing(grid1_.Cell(1, row)));
        if (match.fileRow < 0) match.fileRow = row;
    }

    // 4.
    Decimal bookTotal, fileTotal, discountTotal, rateioTotal;
    int databaseCount = 0;

    auto cell = [this](int col, int row) -> const QString& { return grid2_.Cell(col, row); };
    auto set = [this](int col, int row, const QString& text) { grid2_.SetCell(col, row, text); };

    // 5. Each sale of the book on its row, beside its file, while its items
    // may still be on their way: the number, and the figures of the file.
    const int bookNumberCol = bookRows > 0 ? column(list, QStringLiteral("nfce_num")) : -1;
    const int bookDateCol = bookRows > 0 ? column(list, QStringLiteral("NFCE_DATA_AUT")) : -1;
    const int bookTotalCol = bookRows > 0 ? column(list, QStringLiteral("vTotal")) : -1;
    grid2_.ReserveRows(grid2_.RowCount() + bookRows);
    bookSales_.reserve(size_t(bookRows));
    std::vector<int> fileRows(size_t(bookRows), -1);
    startProgress();
    for (int b = 0, outRow = 1; b < bookRows; ++b, ++outRow) {
        const FbValue& numberValue = list.Value(b, bookNumberCol);
        const QString number = numberValue.AsString();
        progress([&] { return QStringLiteral("Comparando Livro de Saída: ") + number; });

        set(0, outRow, number);
        bookSales_.push_back({int(numberValue.AsInteger()), list.Value(b, bookDateCol).AsDate(),
                              list.Value(b, bookTotalCol).AsDecimal()});
        // A sale without a number meets a listing row without a number.
        const NumberMatch* match = index.Find(keyOfValue(numberValue));
        if (match && match->fileRow >= 0) {
            const int r = fileRows[size_t(b)] = match->fileRow;
            set(9, outRow, grid1_.Cell(1, r));
            set(10, outRow, grid1_.Cell(9, r));
            for (auto [to, from] : {std::pair{11, 10}, std::pair{13, 12}}) {
                const QString& text = grid1_.Cell(from, r);
                std::optional<Decimal> amount = parseAmount(text);
                set(to, outRow, amount ? BrFormat::Amount(amount->Round(2)) : text);
            }
            set(12, outRow, grid1_.Cell(11, r));
            set(14, outRow, grid1_.Cell(3, r));
            set(15, outRow, grid1_.Cell(4, r));
            set(16, outRow, QString());
        }
        // Views learn of the new row at the next progress text.
        grid2_.AddRows(1);
    }

    // The items and the general total.
    pos.Wait();
    if (pos.fetchError) std::rethrow_exception(pos.fetchError);
    const int numberCol = items.FieldIndex(QStringLiteral("nfce_num"));
    const int cfopCol = items.FieldIndex(QStringLiteral("cfop"));
    const int vTotalCol = items.FieldIndex(QStringLiteral("vTotal"));
    const int descontoCol = items.FieldIndex(QStringLiteral("desconto"));
    const int rateioCol = items.FieldIndex(QStringLiteral("RATEIO_VALORDESC"));
    std::vector<int> nextItem(size_t(items.RecordCount()), -1);
    for (int r = 0; r < items.RecordCount(); ++r) {
        NumberMatch& match = index.At(keyOfValue(items.Value(r, numberCol)));
        if (match.lastItem < 0) match.firstItem = r;
        else nextItem[size_t(match.lastItem)] = r;
        match.lastItem = r;
    }

    // Each sale's items, set against its file.
    startProgress();
    for (int b = 0, outRow = 1; b < bookRows; ++b, ++outRow) {
        const FbValue& numberValue = list.Value(b, bookNumberCol);
        const QString& number = cell(0, outRow);
        progress([&] { return QStringLiteral("Comparando Livro de Saída: ") + number; });
        Decimal saleDiscount, saleRateio;

        // A sale without a number takes no items, as the number bound as
        // NULL would select none.
        const NumberMatch* match = numberValue.IsNull() ? nullptr : index.Find(keyOfValue(numberValue));
        Decimal value5102, value5405;
        for (int r = match ? match->firstItem : -1; r >= 0; r = nextItem[size_t(r)]) {
            const QString cfop = items.Value(r, cfopCol).AsString();
            const Decimal vTotal = items.Value(r, vTotalCol).AsDecimal();
            if (cfop == u"5102") {
                set(1, outRow, QStringLiteral("5102"));
                set(2, outRow, BrFormat::Amount(vTotal));
                value5102 = vTotal.Round(2);
            } else if (cfop == u"5405") {
                set(3, outRow, QStringLiteral("5405"));
                set(4, outRow, BrFormat::Amount(vTotal));
                value5405 = vTotal.Round(2);
            }
            const Decimal desconto = items.Value(r, descontoCol).AsDecimal();
            const Decimal rateio = items.Value(r, rateioCol).AsDecimal();
            saleDiscount += desconto;
            discountTotal += desconto;
            saleRateio += rateio;
            rateioTotal += rateio;
        }

        // A sale with its file shows the file's discount in column 14.
        const int fileRow = fileRows[size_t(b)];
        for (int col : {2, 4, 5, 14})
            if (cell(col, outRow).isEmpty() && (col != 14 || fileRow < 0)) set(col, outRow, QStringLiteral("0"));
        set(5, outRow, BrFormat::Amount(saleDiscount));
        set(6, outRow, BrFormat::Amount(saleRateio));
        set(7, outRow, BrFormat::Amount(value5102 + value5405));
        for (int col : {2, 4})
            if (cell(col, outRow) == u"0" || cell(col, outRow) == u"0,00") set(col, outRow, QString());

        ++databaseCount;

        try {
            if (fileRow >= 0) {
                bookTotal += cellAmount(cell(7, outRow));
                fileTotal += cellAmount(cell(15, outRow));

                auto same = [&](int a, int b) {
                    return QStringView(cell(a, outRow)).trimmed() == QStringView(cell(b, outRow)).trimmed();
                };
                if (!(same(2, 11) && same(4, 13) && same(5, 14) && same(7, 15))) {
                    differenceFound_ = true;
                    set(17, outRow, kRowDif);
                    QString dif = BrFormat::Amount(cellAmount(cell(5, outRow)) - cellAmount(cell(14, outRow)));
                    set(16, outRow, dif == u"0,00" ? QString() : dif);
                }
            } else {
                differenceFound_ = true;
                view_.MemoAdd(QStringLiteral("XML não encontrado:  NFCe:") + number + QStringLiteral("     Valor: ")
                              + BrFormat::Amount(list.Value(b, bookTotalCol).AsDecimal()));
            }
        } catch (const VerixaError& e) {
            messages_.ShowMessage(QStringLiteral("Erro: ") + e.Message());
        }
    }

    // 6.
    view_.MemoAdd(QString());

    // 7.
    const QString bookText = BrFormat::Amount(bookTotal);
    const QString fileText = BrFormat::Amount(fileTotal);
    figures_.bookCount = databaseCount;
    figures_.countDifference = databaseCount - state_.nfceCount;
    figures_.bookTotal = bookTotal;
    figures_.bookDifference = bookTotal - fileTotal;
    figures_.bookDiscount = discountTotal;
    figures_.bookDiscountShare = rateioTotal;

    // 8.
    const bool totalsDiffer = bookText != fileText;
    if (totalsDiffer) {
        differenceFound_ = true;
        const QString difference = BrFormat::Amount(bookTotal - fileTotal);
        view_.MemoAdd(QStringLiteral("NFC-e com diferença:  XML: ") + fileText + QStringLiteral("  BD: ") + bookText
                      + QStringLiteral("  Dif: ") + difference);
    }

    // 9.
    figures_.summary = TAuditFigures::Summary{terminal_.TERMINAL, bookTotal, fileTotal, totalsDiffer};
    view_.ShowFigures(figures_);
    status_.Status(QString());
}

void TNFCeAudit::readTerminalTotal(const FbQuery& total)
{
    // 1.
    Decimal generalTotal;
    int terminals = 0;

    // 2.-3. The general total, read on the comparison's connection.

    // 4.
    terminals = 1;
    if (!total.Eof()) generalTotal += total.FieldByName(QStringLiteral("vTotal")).AsDecimal();

    // 5.
    const QString totalText = BrFormat::Amount(generalTotal);
    const QString terminalsText = BrFormat::Count(terminals);
    figures_.generalTotal = generalTotal;
    figures_.terminalCount = terminals;
    view_.ShowFigures(figures_);

    // 6.
    view_.MemoAdd(QStringLiteral("Encontrado..........: ") + terminalsText + QStringLiteral(" terminal NFC-e"));
    view_.MemoAdd(QStringLiteral("Valor total da NFC-e.: ") + totalText);
}
