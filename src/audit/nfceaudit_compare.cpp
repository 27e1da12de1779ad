#include "nfceaudit.h"

#include "base/brformat.h"
#include "base/inifile.h"
#include "base/texthelpers.h"
#include "base/verixaerror.h"
#include "db/dm.h"
#include "posstatements.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

namespace {

const QString kOk = QStringLiteral("OK");
const QString kDif = QStringLiteral("DIF");
const QString kRowDif = QStringLiteral("<- DIF");

// An amount as a cell shows it ("1.234,50", "   120,90", "0"); raises the
// conversion error the user sees when the text is no amount.
Decimal cellAmount(const QString& text)
{
    std::optional<Decimal> value = BrFormat::ParseAmount(text.trimmed());
    if (!value) throw VerixaError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return *value;
}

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
    const QString start = request.periodStart;
    const QString end = request.periodEnd;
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

    // 9.
    try {
        connectPos(dm);
    } catch (const VerixaError& e) {
        status_.Status(QString());
        messages_.ShowMessage(e.Message());
        return;
    }

    // 10. File by file. The sales of the listed numbers are read a range of
    // numbers at a time. A number with one sale takes its total, a number
    // without any counts zero; a number with several is looked up alone when
    // a row needs it, since which of them comes first is the look-up's own.
    bool anyDif = false;
    std::vector<qint64> numbers;
    numbers.reserve(size_t(grid1_.RowCount()));
    for (int row = 1; row < grid1_.RowCount(); ++row)
        if (!grid1_.Cell(1, row).isEmpty()) numbers.push_back(grid1_.Cell(1, row).toLongLong());
    QHash<qint64, Decimal> saleTotal;
    QSet<qint64> repeated;
    saleTotal.reserve(qsizetype(numbers.size()));
    FbQuery& q = dm.QVenNFCe;
    q.Close();
    q.SetSql(PosStatements::SaleTotals());
    for (auto [first, last] : PosStatements::NumberRanges(std::move(numbers))) {
        q.Close();
        q.ParamByName(QStringLiteral("FIRST")).SetInteger(first);
        q.ParamByName(QStringLiteral("LAST")).SetInteger(last);
        q.Open();
        for (int r = 0; r < q.RecordCount(); ++r) {
            const FbValue& number = q.Value(r, 0);
            if (number.IsNull()) continue;
            if (saleTotal.contains(number.AsInteger())) repeated.insert(number.AsInteger());
            else saleTotal.insert(number.AsInteger(), q.Value(r, 1).AsDecimal());
        }
    }
    q.Close();
    if (!repeated.isEmpty()) q.SetSql(PosStatements::SaleTotal());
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
    dottedStart_ = ReplaceChar(start, QStringLiteral("/"), QStringLiteral("."));
    dottedEnd_ = ReplaceChar(end, QStringLiteral("/"), QStringLiteral("."));
    compareWithBook(dm);
    status_.Status(QString());
    readTerminalTotal(dm);
    comparisonCompleted_ = true;
}

void TNFCeAudit::connectPos(TDM& dm)
{
    dm.DB_FRENTE.Disconnect();
    dm.DB_FRENTE.SetDatabaseName(terminal_.ENDERECO);
    dm.DB_FRENTE.Connect();
    dm.TransfFrente.StartTransaction();
}

void TNFCeAudit::compareWithBook(TDM& dm)
{
    // 1.
    const QString& start = dottedStart_;
    const QString& end = dottedEnd_;

    // 2.
    status_.Status(QStringLiteral("Comparando LIVRO DE SAÍDA  x  XML"));
    view_.MemoAdd(QStringLiteral("Comparado LIVRO DE SAÍDA  x  XML"));

    // The first listing row of each NFC-e number, without its leading zeros;
    // the pass looks a sale's file up here instead of scanning the grid.
    QHash<QString, int> fileRow;
    fileRow.reserve(grid1_.RowCount());
    for (int row = 1; row < grid1_.RowCount(); ++row) {
        const QString key = TrimToSignificant(grid1_.Cell(1, row));
        if (!fileRow.contains(key)) fileRow.insert(key, row);
    }

    // 3.
    FbQuery& list = dm.QVenNFCe;
    list.Close();
    list.SetSql(PosStatements::BookList(start, end));
    list.Open();

    // The items of every sale of the book in one statement, one row per
    // number and CFOP; each sale takes the rows of its number. A sale without
    // a number takes none, as the number bound as NULL would select none.
    FbQuery& items = dm.QVenNFCe_itens;
    items.Close();
    items.SetSql(PosStatements::BookItems(start, end));
    items.Open();
    const int numberCol = items.FieldIndex(QStringLiteral("nfce_num"));
    const int cfopCol = items.FieldIndex(QStringLiteral("cfop"));
    const int vTotalCol = items.FieldIndex(QStringLiteral("vTotal"));
    const int descontoCol = items.FieldIndex(QStringLiteral("desconto"));
    const int rateioCol = items.FieldIndex(QStringLiteral("RATEIO_VALORDESC"));
    QHash<QString, QVarLengthArray<int, 2>> itemRows;
    itemRows.reserve(items.RecordCount());
    for (int r = 0; r < items.RecordCount(); ++r) itemRows[items.Value(r, numberCol).AsString()].append(r);
    const QVarLengthArray<int, 2> noItems;

    // 4.
    int outRow = 1;
    Decimal bookTotal, fileTotal, discountTotal, rateioTotal;
    int databaseCount = 0;

    auto cell = [this](int col, int row) -> const QString& { return grid2_.Cell(col, row); };
    auto set = [this](int col, int row, const QString& text) { grid2_.SetCell(col, row, text); };

    // 5.
    startProgress();
    for (list.First(); !list.Eof(); list.Next()) {
        const FbValue& numberValue = list.FieldByName(QStringLiteral("nfce_num"));
        const QString number = numberValue.AsString();
        progress([&] { return QStringLiteral("Comparando Livro de Saída: ") + number; });
        Decimal saleDiscount, saleRateio;

        set(0, outRow, number);
        bookSales_.push_back({int(numberValue.AsInteger()), list.FieldByName(QStringLiteral("NFCE_DATA_AUT")).AsDate(),
                              list.FieldByName(QStringLiteral("vTotal")).AsDecimal()});
        Decimal value5102, value5405;
        const auto found = numberValue.IsNull() ? itemRows.constEnd() : itemRows.constFind(number);
        for (int r : found == itemRows.constEnd() ? noItems : *found) {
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

        for (int col : {2, 4, 5, 14})
            if (cell(col, outRow).isEmpty()) set(col, outRow, QStringLiteral("0"));
        set(5, outRow, BrFormat::Amount(saleDiscount));
        set(6, outRow, BrFormat::Amount(saleRateio));
        set(7, outRow, BrFormat::Amount(value5102 + value5405));
        for (int col : {2, 4})
            if (cell(col, outRow) == u"0" || cell(col, outRow) == u"0,00") set(col, outRow, QString());

        ++databaseCount;

        try {
            const auto match = fileRow.constFind(number);
            if (match != fileRow.constEnd()) {
                const int r = *match;
                set(9, outRow, grid1_.Cell(1, r));
                set(10, outRow, grid1_.Cell(9, r));
                for (auto [to, from] : {std::pair{11, 10}, std::pair{13, 12}}) {
                    const QString& text = grid1_.Cell(from, r);
                    std::optional<Decimal> amount = BrFormat::ParseAmount(text.trimmed());
                    set(to, outRow, amount ? BrFormat::Amount(amount->Round(2)) : text);
                }
                set(12, outRow, grid1_.Cell(11, r));
                set(14, outRow, grid1_.Cell(3, r));
                set(15, outRow, grid1_.Cell(4, r));
                set(16, outRow, QString());

                bookTotal += cellAmount(cell(7, outRow));
                fileTotal += cellAmount(cell(15, outRow));

                auto same = [&](int a, int b) { return cell(a, outRow).trimmed() == cell(b, outRow).trimmed(); };
                if (!(same(2, 11) && same(4, 13) && same(5, 14) && same(7, 15))) {
                    differenceFound_ = true;
                    set(17, outRow, kRowDif);
                    QString dif = BrFormat::Amount(cellAmount(cell(5, outRow)) - cellAmount(cell(14, outRow)));
                    set(16, outRow, dif == u"0,00" ? QString() : dif);
                }
            } else {
                differenceFound_ = true;
                view_.MemoAdd(QStringLiteral("XML não encontrado:  NFCe:") + number + QStringLiteral("     Valor: ")
                              + BrFormat::Amount(list.FieldByName(QStringLiteral("vTotal")).AsDecimal()));
            }
        } catch (const VerixaError& e) {
            messages_.ShowMessage(QStringLiteral("Erro: ") + e.Message());
        }

        ++outRow;
        grid2_.SetRowCount(grid2_.RowCount() + 1);
    }
    list.Close();
    items.Close();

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

void TNFCeAudit::readTerminalTotal(TDM& dm)
{
    // 1.
    Decimal generalTotal;
    int terminals = 0;

    // 2.
    connectPos(dm);

    // 3.
    FbQuery& q = dm.QVenNFCe;
    q.Close();
    q.SetSql(PosStatements::GeneralTotal(dottedStart_, dottedEnd_));
    q.Open();

    // 4.
    terminals = 1;
    if (!q.Eof()) generalTotal += q.FieldByName(QStringLiteral("vTotal")).AsDecimal();
    q.Close();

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
