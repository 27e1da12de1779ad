#include "nfceaudit.h"

#include "base/brformat.h"
#include "base/inifile.h"
#include "base/texthelpers.h"
#include "base/verixaerror.h"
#include "db/dm.h"

#include <QHash>

namespace {

const QString kOk = QStringLiteral("OK");
const QString kDif = QStringLiteral("DIF");
const QString kRowDif = QStringLiteral("<- DIF");

// The file-by-file look-up. The NFC-e number is bound instead of written
// into the text so that the statement is prepared once for the whole pass;
// it selects the same row as the text with the number written in.
const QString kSaleTotalSql = QStringLiteral(
    "select total_ven from vendas where nfce_num = :NFCE_NUM and NFCE_PROTOCOLO is not null");

// The items of one sale of the output book, one row per CFOP; prepared once,
// the sale's number bound.
const QString kBookItemsSql = QStringLiteral(
    "select NFCE_NUM,(i.CFOP_VENDAS_CF_EST_V) as CFOP,sum(trunc(i.quant*i.valor,2)-i.desconto-I.RATEIO_VALORDESC) as vTotal, "
    "sum(i.desconto)desconto,sum(I.RATEIO_VALORDESC)RATEIO_VALORDESC from vendas c inner join itens_venda i on i.cod_ven=c.cod_ven "
    "where c.chave_nfce is not null and offline=0 and cancelada_ven = 0 and i.cancelado = 0 and nfce_cancelada= 'N' "
    "and nfce_num = :NFCE_NUM and NFCE_PROTOCOLO is not null group by 1,2 ");

QString bookListSql(const QString& start, const QString& end)
{
    return QStringLiteral(
               "select c.nfce_num,c.NFCE_DATA_AUT, cl.nome_cli,(total_ven)vTotal,u.nome_usu from vendas c "
               "inner join cliente cl on cl.COD_cli=c.cod_cli inner join usuario u on u.cod_usu=c.cod_usu "
               "where c.chave_nfce is not null and offline=0 and c.chave_nfce is not null and cancelada_ven = 0 "
               "and nfce_cancelada= 'N'  and CAST(NFCE_DATA_AUT AS DATE) >= '")
        + start + QStringLiteral("' and  CAST(NFCE_DATA_AUT AS DATE) <= '") + end
        + QStringLiteral("' and NFCE_PROTOCOLO is not null order by 1");
}

QString generalTotalSql(const QString& start, const QString& end)
{
    return QStringLiteral(
               "select sum(total_ven)vTotal from vendas c where c.chave_nfce is not null and offline=0 "
               "and c.chave_nfce is not null and cancelada_ven = 0 and nfce_cancelada= 'N'  "
               "and CAST(NFCE_DATA_AUT AS DATE) >= '")
        + start + QStringLiteral("' and  CAST(NFCE_DATA_AUT AS DATE) <= '") + end
        + QStringLiteral("' and NFCE_PROTOCOLO is not null");
}

// An amount as a cell shows it ("1.234,50", "   120,90", "0"); raises the
// conversion error the user sees when the text is no amount.
Decimal cellAmount(const QString& text)
{
    std::optional<Decimal> value = BrFormat::ParseAmount(text.trimmed());
    if (!value) throw VerixaError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return *value;
}

}

bool TNFCeAudit::Button3Click(const TAuditRequest& request, TDM& dm, const TIniFile* settings)
{
    Guard guard(*this);
    if (!guard.Acquired()) return false;
    differenceFound_ = false;
    comparisonCompleted_ = false;
    try {
        comparar(request, dm, settings);
    } catch (...) {
        status_.Status(QString());
        throw;
    }
    return true;
}

void TNFCeAudit::comparar(const TAuditRequest& request, TDM& dm, const TIniFile* settings)
{
    // 1. A fresh listing. One that stopped at an unreadable file is not
    // compared: its rows and totals would not be the folder's.
    if (!request.edit1Text.isEmpty() && !listar(request.files)) return;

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
    view_.SetLabel(QStringLiteral("LBTotalNFCeBD"), QStringLiteral("0,00"));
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
    view_.SetLabel(QStringLiteral("LBContBD"), QStringLiteral("0"));
    view_.SetLabel(QStringLiteral("LBContDif"), QStringLiteral("0"));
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

    // 10. File by file.
    bool anyDif = false;
    FbQuery& q = dm.QVenNFCe;
    q.Close();
    q.SetSql(kSaleTotalSql);
    startProgress();
    for (int row = 1; row < grid1_.RowCount(); ++row) {
        const QString number = grid1_.Cell(1, row);
        if (number.isEmpty()) continue;
        progress([&] { return QStringLiteral("Comparando com banco de dados: ") + number; });
        q.Close();
        q.ParamByName(QStringLiteral("NFCE_NUM")).SetInteger(number.toLongLong());
        q.Open();
        const Decimal dbValue = q.Eof() ? Decimal() : q.FieldByName(QStringLiteral("total_ven")).AsDecimal();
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
    q.Close();

    // 11.
    status_.Status(QString());
    view_.SetLabel(QStringLiteral("LBTotalNFCeBD"), BrFormat::Amount(databaseTotal_));
    if (anyDif) {
        differenceFound_ = true;
        view_.MemoAdd(QString(61, u'_'));
    }

    // 12.
    dottedStart_ = ReplaceChar(start, QStringLiteral("/"), QStringLiteral("."));
    dottedEnd_ = ReplaceChar(end, QStringLiteral("/"), QStringLiteral("."));
    Comprar_BD_x_XML(dm);
    status_.Status(QString());
    Total_NFCe(dm);
    comparisonCompleted_ = true;
}

void TNFCeAudit::connectPos(TDM& dm)
{
    dm.DB_FRENTE.Disconnect();
    dm.DB_FRENTE.SetDatabaseName(terminal_.ENDERECO);
    dm.DB_FRENTE.Connect();
    dm.TransfFrente.StartTransaction();
}

void TNFCeAudit::Comprar_BD_x_XML(TDM& dm)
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
    list.SetSql(bookListSql(start, end));
    list.Open();

    // 4.
    int outRow = 1;
    Decimal bookTotal, fileTotal, discountTotal, rateioTotal;
    int databaseCount = 0;

    FbQuery& items = dm.QVenNFCe_itens;
    auto cell = [this](int col, int row) -> const QString& { return grid2_.Cell(col, row); };
    auto set = [this](int col, int row, const QString& text) { grid2_.SetCell(col, row, text); };

    // 5.
    items.Close();
    items.SetSql(kBookItemsSql);
    startProgress();
    for (list.First(); !list.Eof(); list.Next()) {
        const FbValue& numberValue = list.FieldByName(QStringLiteral("nfce_num"));
        const QString number = numberValue.AsString();
        progress([&] { return QStringLiteral("Comparando Livro de Saída: ") + number; });
        Decimal saleDiscount, saleRateio;

        items.Close();
        items.ParamByName(QStringLiteral("NFCE_NUM")) = numberValue;
        items.Open();

        set(0, outRow, number);
        Decimal value5102, value5405;
        for (items.First(); !items.Eof(); items.Next()) {
            const QString cfop = items.FieldByName(QStringLiteral("cfop")).AsString();
            const Decimal vTotal = items.FieldByName(QStringLiteral("vTotal")).AsDecimal();
            if (cfop == u"5102") {
                set(1, outRow, QStringLiteral("5102"));
                set(2, outRow, BrFormat::Amount(vTotal));
                value5102 = vTotal.Round(2);
            } else if (cfop == u"5405") {
                set(3, outRow, QStringLiteral("5405"));
                set(4, outRow, BrFormat::Amount(vTotal));
                value5405 = vTotal.Round(2);
            }
            const Decimal desconto = items.FieldByName(QStringLiteral("desconto")).AsDecimal();
            const Decimal rateio = items.FieldByName(QStringLiteral("RATEIO_VALORDESC")).AsDecimal();
            saleDiscount += desconto;
            discountTotal += desconto;
            saleRateio += rateio;
            rateioTotal += rateio;
        }
        items.Close();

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

    // 6.
    view_.MemoAdd(QString());

    // 7.
    const QString bookText = BrFormat::Amount(bookTotal);
    const QString fileText = BrFormat::Amount(fileTotal);
    view_.SetLabel(QStringLiteral("LBContBD"), BrFormat::Count(databaseCount));
    view_.SetLabel(QStringLiteral("LBContDif"), BrFormat::Count(databaseCount - state_.nfceCount));
    view_.SetLabel(QStringLiteral("LBTotalLivroSaida"), bookText);
    view_.SetLabel(QStringLiteral("LBDifXMLxLivro"), BrFormat::Amount(bookTotal - fileTotal));
    view_.SetLabel(QStringLiteral("Label3"), BrFormat::Amount(discountTotal));
    view_.SetLabel(QStringLiteral("Label22"), BrFormat::Amount(rateioTotal));
    view_.SetVisible(QStringLiteral("Panel2"), true);
    view_.SetLabel(QStringLiteral("Label15"), bookText);
    view_.SetLabel(QStringLiteral("Label18"), fileText);

    // 8.
    if (bookText != fileText) {
        differenceFound_ = true;
        view_.SetVisible(QStringLiteral("Label23"), true);
        view_.SetLabel(QStringLiteral("Label23"), BrFormat::Amount(bookTotal - fileTotal));
        view_.MemoAdd(QStringLiteral("NFC-e com diferença:  XML: ") + fileText + QStringLiteral("  BD: ") + bookText
                      + QStringLiteral("  Dif: ") + view_.Label(QStringLiteral("Label23")));
    } else {
        view_.SetVisible(QStringLiteral("Label23"), false);
    }

    // 9.
    view_.SetLabel(QStringLiteral("LBNomeTerminal"), terminal_.TERMINAL);
    status_.Status(QString());
}

void TNFCeAudit::Total_NFCe(TDM& dm)
{
    // 1.
    Decimal generalTotal;
    int terminals = 0;

    // 2.
    connectPos(dm);

    // 3.
    FbQuery& q = dm.QVenNFCe;
    q.Close();
    q.SetSql(generalTotalSql(dottedStart_, dottedEnd_));
    q.Open();

    // 4.
    terminals = 1;
    if (!q.Eof()) generalTotal += q.FieldByName(QStringLiteral("vTotal")).AsDecimal();
    q.Close();

    // 5.
    view_.SetLabel(QStringLiteral("LBToltalNFCe"), BrFormat::Amount(generalTotal));
    view_.SetLabel(QStringLiteral("LBQtde"), BrFormat::Count(terminals));

    // 6.
    view_.MemoAdd(QStringLiteral("Encontrado..........: ") + view_.Label(QStringLiteral("LBQtde"))
                  + QStringLiteral(" terminal NFC-e"));
    view_.MemoAdd(QStringLiteral("Valor total da NFC-e.: ") + view_.Label(QStringLiteral("LBToltalNFCe")));
}
