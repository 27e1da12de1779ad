#include "purchaseimport.h"

#include "base/texthelpers.h"
#include "base/uiservices.h"
#include "db/fbconnection.h"
#include "db/fberror.h"
#include "db/fbquery.h"
#include "db/fbtransaction.h"
#include "nfe/invoiceloader.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QThread>
#include <cmath>
#include <future>
#include <limits>
#include <optional>

namespace {

using Outcome = TInvoiceImportResult::Outcome;

const QString kInvalidFile = QStringLiteral("Arquivo NFe Inválido");
const QString kCompleted = QStringLiteral("Importação completada ");

// The item codes and barcodes of the look-ups travel as one text, each ended
// by a character no invoice file can hold, at most this many characters.
constexpr int kLookupBatchText = 30000;
constexpr QChar kLookupEnd = QChar(1);

QString Left(const QString& text, int n) { return text.left(n); }

// ASCII-only upper-casing: a-z become A-Z, every other character stays.
QString UpperAscii(QString text)
{
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return text;
}

QString Amount(Decimal d) { return FormatDecimalDot(d); }

// A CEP as its eight digits (leading zeros kept); empty when absent.
QString CepText(int cep) { return cep > 0 ? QString::number(cep).rightJustified(8, u'0') : QString(); }

// The punctuated form of a CNPJ (14 digits) or CPF (11 digits), as documents
// typed by hand into the back office are often stored; empty otherwise.
QString Punctuated(const QString& digits)
{
    if (digits.size() == 14)
        return digits.mid(0, 2) + u'.' + digits.mid(2, 3) + u'.' + digits.mid(5, 3) + u'/' + digits.mid(8, 4)
            + u'-' + digits.mid(12, 2);
    if (digits.size() == 11)
        return digits.mid(0, 3) + u'.' + digits.mid(3, 3) + u'.' + digits.mid(6, 3) + u'-' + digits.mid(9, 2);
    return {};
}

// A whole number of digits that fits an INTEGER column; nullopt otherwise.
std::optional<int> AsInteger(const QString& digits)
{
    if (digits.isEmpty() || digits.size() > 10) return std::nullopt;
    bool ok = false;
    qint64 v = digits.toLongLong(&ok);
    if (!ok || v > std::numeric_limits<int>::max()) return std::nullopt;
    return int(v);
}

// The access key: from the authorisation protocol, else from infNFe's Id.
QString AccessKey(const TNFe& nfe)
{
    if (!nfe.procNFe.chNFe.isEmpty()) return nfe.procNFe.chNFe;
    QString id = nfe.infNFe.ID;
    if (id.startsWith(u"NFe", Qt::CaseInsensitive)) id = id.mid(3);
    return id;
}

void SetDateOrNull(FbValue& param, TDateTime date)
{
    if (date.Value == 0) param.SetNull();
    else param.SetDate(date);
}

// Every parameter of the statement back to NULL, so that nothing of the
// previous invoice is carried into the next.
void ResetParams(FbQuery& q)
{
    for (int i = 0; i < q.ParamCount(); ++i) q.ParamByName(q.ParamName(i)).SetNull();
}

// A rollback after a failure: a connection already lost has nothing left to
// roll back, and the failure that led here is the one to report.
void RollbackQuietly(FbTransaction& transaction)
{
    try {
        transaction.Rollback();
    } catch (const std::exception&) {
    }
}

}

const char* const PurchaseImportStatements::HeaderInsert =
    "insert into lancnf1(NLANC,Entrada_Saida,PROPRIO_TERCEIRO,NDOC,SERIE,modelo,TIPO_CLI_FOR,CodFor,Nome_Destin,"
    "Endereco_Destin,Bairro_Destin, Cidade_Destin,UF_Destin,Cep_Destin,Fone_Fax_Destin,CNPJ_Destin,NUM_END,"
    "InscEst_Destin,CFPO,CONDPGTO,OBS,NaturezaOperacao, DataEntrega,DataEmissao,DataSaida,TotalNota,TotalProdutos,"
    "BASECALCULO,ValorICMS,Desconto,BaseSubstituicao,DIG_BCI_SUB, ICMSSubstituicao,DIG_VRICMS_SUB,ipi,FRETE,Seguro,"
    "OUTRASDESPESAS,situacao_nfe,protocolo,chave_nfe,Lote_NFE,FRETE_BCI, DIG_FRETE_NF,DIG_RATEIO_ST,DIG_DESC_RATEIO,"
    "DIG_DESCONTO_BCI,DIG_DESPESA_BCI,DIG_SEGURO_BCI,DIG_FRETE, DIG_DESCONTO,DIG_DESPESAS,DIG_SEGURO,DIG_BCI,"
    "DIG_VRICMS,DIG_IPI,DIG_TOTPRODUTO,DIG_TOTNF, DIG_VRICMS_SUB_NF,ValorTotalIPI) values (:NLANC,:Entrada_Saida,"
    ":PROPRIO_TERCEIRO,:NDOC,:SERIE,:modelo,:TIPO_CLI_FOR,:CodFor,:Nome_Destin,:Endereco_Destin,:Bairro_Destin, "
    ":Cidade_Destin,:UF_Destin,:Cep_Destin,:Fone_Fax_Destin,:CNPJ_Destin,:NUM_END,:InscEst_Destin,:CFPO,:CONDPGTO,"
    ":OBS,:NaturezaOperacao, :DataEntrega,:DataEmissao,:DataSaida,:TotalNota,:TotalProdutos,:BASECALCULO,:ValorICMS,"
    ":Desconto,:BaseSubstituicao,:DIG_BCI_SUB, :ICMSSubstituicao,:DIG_VRICMS_SUB,:ipi,:FRETE,:Seguro,"
    ":OUTRASDESPESAS,:situacao_nfe,:protocolo,:chave_nfe,:Lote_NFE,:FRETE_BCI, :DIG_FRETE_NF,:DIG_RATEIO_ST,"
    ":DIG_DESC_RATEIO,:DIG_DESCONTO_BCI,:DIG_DESPESA_BCI,:DIG_SEGURO_BCI,:DIG_FRETE, :DIG_DESCONTO,:DIG_DESPESAS,"
    ":DIG_SEGURO,:DIG_BCI,:DIG_VRICMS,:DIG_IPI,:DIG_TOTPRODUTO,:DIG_TOTNF, :DIG_VRICMS_SUB_NF,:ValorTotalIPI) ";

const char* const PurchaseImportStatements::ItemInsert =
    "insert into lancnf2(NREG,NLANC,CODP,COD_FORNEC, DESCRICAO,Refcx, QTDE, VALOR, VALORTOTAL,CFOP,CST,CSOSN,NBM,"
    "DESCONTO_VALOR,frete_it,ICMS,BCI_IT,VRICMS_IT,BASE_ICMSUB,VALOR_ICMSUB,BCR,IPI,IPI_IT ) values (:NREG,:NLANC,"
    ":CODP,:COD_FORNEC, :DESCRICAO,:Refcx, :QTDE, :VALOR, :VALORTOTAL,:CFOP,:CST,:CSOSN,:NBM,:DESCONTO_VALOR,"
    ":frete_it,:ICMS,:BCI_IT,:VRICMS_IT,:BASE_ICMSUB,:VALOR_ICMSUB,:BCR,:IPI,:IPI_IT) ";

namespace {

const char* const kSupplierInsert =
    "insert into fornec(CODIGO,NOME,ENDERECO,BAIRRO,CIDADE,ESTADO,CEP,TELEFONE,CPF_CGC,INSCEST,NUM_END,NOMEFANTASIA,"
    "CODIGOCIDADE) values (:CODIGO,:NOME,:ENDERECO,:BAIRRO,:CIDADE,:ESTADO,:CEP,:TELEFONE,:CPF_CGC,:INSCEST,:NUM_END,"
    ":NOMEFANTASIA,:CODIGOCIDADE) ";

// The look-ups of an invoice's items, done on the server in one pass.
// CODES holds, for each distinct supplier code of the items, the code and a
// barcode (empty for none), each ended by ASCII 1, which no invoice file can
// hold. For each code whose earlier relation is known (the latest item with
// that supplier code, highest NREG, of an invoice from the supplier's
// document CNPJ, with a back-office product) a row gives the code's position
// in CODES (K, from 0) and that product (CODP); for each other code with a
// barcode that a product has, a row gives K, BARCODE_FOUND 1 and the first
// such product's CODIGO (BARCODE_CODE). A descending index on LANCNF2
// (COD_FORNEC, NREG) makes a relation one item read however large the books
// grow. The block that runs it declares CODES, CNPJ, the outputs and the
// variables of kItemLookupVariables.
const char* const kItemLookupVariables =
    "declare variable p integer = 1; declare variable e integer; declare variable code varchar(32000); "
    "declare variable barcode varchar(32000); ";
const char* const kItemLookupOutputs = "k integer, codp integer, barcode_found integer, barcode_code integer";
const char* const kItemLookupLoop =
    "  k = 0; "
    "  while (p <= char_length(codes)) do begin "
    "    e = position(ascii_char(1), codes, p); "
    "    code = substring(codes from p for e - p); "
    "    p = e + 1; "
    "    e = position(ascii_char(1), codes, p); "
    "    barcode = substring(codes from p for e - p); "
    "    p = e + 1; "
    "    codp = null; barcode_found = null; barcode_code = null; "
    "    select first 1 i.codp from lancnf2 i where i.cod_fornec = :code and i.codp > 0 and exists "
    "      (select 1 from lancnf1 c where c.nlanc = i.nlanc and c.cnpj_destin = :cnpj) "
    "      order by i.cod_fornec desc, i.nreg desc into :codp; "
    "    if (codp is null and barcode <> '') then "
    "      for select first 1 codigo from produto where codigobarra = :barcode into :barcode_code do "
    "        barcode_found = 1; "
    "    if (codp is not null or barcode_found = 1) then suspend; "
    "    k = k + 1; "
    "  end "
    "end";

// The look-ups of a further batch of codes.
const QString kItemLookup =
    QStringLiteral("execute block (codes varchar(32000) = :CODES, cnpj varchar(1000) = :CNPJ) returns (")
    + QLatin1String(kItemLookupOutputs) + QStringLiteral(") as ") + QLatin1String(kItemLookupVariables)
    + QStringLiteral("begin ") + QLatin1String(kItemLookupLoop);

// Opens an invoice in one statement. Its first row: the company row(s)
// locked and the first row's document (COMPANY); the first supplier
// registered under the emitter's document, plain or punctuated (CODIGO NULL
// when none); whether the invoice is already recorded, read as received from
// the emitter (RECEIVED_DUP) and as issued by the company to the recipient
// (OWN_DUP): the same access key, or the same model, series, number, other
// party and issuer; and, when it is neither, the next entry number from the
// generator (NLANC, else NULL). Its further rows: the item look-ups of the
// first batch of codes, as above (K NULL in the first row).
const QString kOpenInvoice =
    QStringLiteral(
        "execute block (emitter varchar(1000) = :EMITTER, punct varchar(1000) = :PUNCT, ndoc varchar(1000) = :NDOC, "
        "chave varchar(8000) = :CHAVE, modelo varchar(1000) = :MODELO, serie varchar(1000) = :SERIE, "
        "recipient varchar(1000) = :RECIPIENT, codes varchar(32000) = :CODES, cnpj varchar(1000) = :EMITTER) "
        "returns (company varchar(18), codigo integer, nome varchar(47), endereco varchar(40), inscest varchar(15), "
        "received_dup integer, own_dup integer, nlanc integer, ")
    + QLatin1String(kItemLookupOutputs)
    + QStringLiteral(") as declare variable doc varchar(18); declare variable seen integer = 0; ")
    + QLatin1String(kItemLookupVariables)
    + QStringLiteral(
        "begin "
        "  for select cpf_cgc from empresa with lock into :doc do "
        "    if (seen = 0) then begin company = doc; seen = 1; end "
        "  select first 1 codigo, nome, endereco, inscest from fornec "
        "    where cpf_cgc = :emitter or cpf_cgc = :punct into :codigo, :nome, :endereco, :inscest; "
        "  received_dup = iif(exists(select 1 from lancnf1 where ndoc = :ndoc and (chave_nfe = :chave or "
        "    (modelo = :modelo and serie = :serie and cnpj_destin = :emitter and proprio_terceiro = 'T'))), 1, 0); "
        "  own_dup = iif(exists(select 1 from lancnf1 where ndoc = :ndoc and (chave_nfe = :chave or "
        "    (modelo = :modelo and serie = :serie and cnpj_destin = :recipient and proprio_terceiro = 'P'))), 1, 0); "
        "  if (received_dup = 0 and own_dup = 0) then nlanc = gen_id(lancnf1_nlanc_gen, 1); "
        "  suspend; ")
    + QLatin1String(kItemLookupLoop);

const char* const kProductInsertPlain =
    "insert into produto(NUMERO,CODIGO,CODFOR,DESCRICAO,ABREVIACAO,REF,CODIGOBARRA,NBM,MODEL_EXTERNO,DESATIVA) values "
    "(:NUMERO,:CODIGO,:CODFOR,:DESCRICAO,:ABREVIACAO, :REF, :CODIGOBARRA, :NBM,:MODEL_EXTERNO,:DESATIVA) ";

const char* const kProductInsertTaxed =
    "insert into produto(NUMERO,CODIGO,CODFOR,DESCRICAO,ABREVIACAO,REF,CODIGOBARRA,NBM,MODEL_EXTERNO,SitTributaria,"
    "cst,CSOSN,SEQUENCIA,ALIQ,ALIQ_ECF,DESATIVA) values (:NUMERO,:CODIGO,:CODFOR,:DESCRICAO,:ABREVIACAO, :REF, "
    ":CODIGOBARRA, :NBM,:MODEL_EXTERNO,:SitTributaria,:cst,:CSOSN,:SEQUENCIA,:ALIQ,:ALIQ_ECF,:DESATIVA) ";

}

TImportSwitches ReadImportSwitches(FbConnection& backOffice)
{
    FbTransaction transaction(backOffice);
    FbQuery q(backOffice, transaction,
              QStringLiteral("select sigla, status from conftela where sigla in "
                             "('IMPXML_CAD_BARRA', 'IMPXML_CAD_P', 'IMPXML_CAD_TRIB')"));
    q.Open();
    TImportSwitches s;
    // The first row of a sigla counts, as a look-up of that sigla alone would give.
    QSet<QString> seen;
    for (; !q.Eof(); q.Next()) {
        const QString sigla = q.FieldByName(QStringLiteral("sigla")).AsString();
        if (seen.contains(sigla)) continue;
        seen.insert(sigla);
        const bool on = q.FieldByName(QStringLiteral("status")).AsString() == u"SIM";
        if (sigla == u"IMPXML_CAD_BARRA") s.Barcode = on;
        else if (sigla == u"IMPXML_CAD_P") s.Relation = on;
        else if (sigla == u"IMPXML_CAD_TRIB") s.Taxed = on;
    }
    transaction.Commit();
    return s;
}

// The import's transaction, its prepared statements and what it has learnt
// of the database during one run: the CFOP conversions, the tax-rate rows,
// and the highest LANCNF1/LANCNF2 numbers. The numbers are only a starting
// point: a number another writer stored first makes the insert fail, and
// the invoice is run again with the highest numbers read anew.
struct TPurchaseImport::Session {
    explicit Session(FbConnection& c)
        : transaction(c),
          opening(c, transaction, kOpenInvoice),
          findSupplier(c, transaction,
                       QStringLiteral("select codigo, nome, endereco, inscest from fornec "
                                      "where cpf_cgc = :DOC or cpf_cgc = :PUNCT")),
          maxSupplier(c, transaction, QStringLiteral("Select max(codigo) as vcodigo from fornec")),
          insertSupplier(c, transaction, QString::fromLatin1(kSupplierInsert)),
          findClient(c, transaction,
                     QStringLiteral("select codigo from clientes where cpf = :DOC or cpf = :PUNCT")),
          nextEntry(c, transaction, QStringLiteral("select gen_id(lancnf1_nlanc_gen, 1) from rdb$database")),
          generator(c, transaction),
          maxEntry(c, transaction, QStringLiteral("Select max(nlanc) as nlanc from lancnf1")),
          insertHeader(c, transaction, QString::fromLatin1(PurchaseImportStatements::HeaderInsert)),
          maxItem(c, transaction, QStringLiteral("Select max(NREG) as NREG from lancnf2")),
          insertItem(c, transaction, QString::fromLatin1(PurchaseImportStatements::ItemInsert)),
          lookup(c, transaction, kItemLookup),
          findBarcode(c, transaction,
                      QStringLiteral("select CODIGO, CODIGOBARRA from produto where CODIGOBARRA = :BARRA")),
          maxProduct(c, transaction,
                     QStringLiteral("select max(numero) as vnumero, max(codigo) as vcodigo from produto")),
          insertPlain(c, transaction, QString::fromLatin1(kProductInsertPlain)),
          insertTaxed(c, transaction, QString::fromLatin1(kProductInsertTaxed)),
          lookups(c, transaction)
    {
    }

    FbTransaction transaction;
    FbQuery opening, findSupplier, maxSupplier, insertSupplier, findClient, nextEntry, generator,
        maxEntry, insertHeader, maxItem, insertItem, lookup, findBarcode, maxProduct, insertPlain, insertTaxed,
        lookups;

    bool cfopLoaded = false;
    QHash<QString, QString> cfopConversion;  // codfiscal -> cfop_conv (first row)
    QHash<int, FbValue> rateSequence;        // rate -> ALIQ sequencia (NULL when no row)
    std::optional<qint64> highestEntry;      // max(nlanc) as last read
    std::optional<qint64> highestItem;       // max(nreg), including this run's items

    // Forget the numbers: the next invoice reads them again.
    void ForgetNumbers()
    {
        highestEntry.reset();
        highestItem.reset();
    }

    qint64 ReadMax(FbQuery& q)
    {
        q.Close();
        q.Open();
        return q.Eof() ? 0 : q.Value(0, 0).AsInteger();
    }

    QString ConvertCfop(const QString& cfop)
    {
        if (!cfopLoaded) {
            lookups.Close();
            lookups.SetSql(QStringLiteral("select codfiscal, cfop_conv from tabcfop"));
            lookups.Open();
            for (; !lookups.Eof(); lookups.Next()) {
                const QString code = lookups.FieldByName(QStringLiteral("codfiscal")).AsString();
                if (!cfopConversion.contains(code))
                    cfopConversion.insert(code, lookups.FieldByName(QStringLiteral("cfop_conv")).AsString());
            }
            lookups.Close();
            cfopLoaded = true;
        }
        return cfopConversion.value(cfop);
    }

    FbValue RateSequence(int rate)
    {
        auto it = rateSequence.find(rate);
        if (it != rateSequence.end()) return *it;
        lookups.Close();
        lookups.SetSql(QStringLiteral("select sequencia from ALIQ where aliq = %1").arg(rate));
        lookups.Open();
        FbValue v = lookups.Eof() ? FbValue() : lookups.FieldByName(QStringLiteral("sequencia"));
        lookups.Close();
        rateSequence.insert(rate, v);
        return v;
    }
};

TPurchaseImport::TPurchaseImport(FbConnection& backOffice, TImportSwitches switches, IStatus* status,
                                 std::function<void(const QString&)> noteDocumentNumber)
    : backOffice_(backOffice),
      switches_(switches),
      status_(status),
      noteDocumentNumber_(std::move(noteDocumentNumber)),
      documents_(std::make_unique<TNotasFiscais>()),
      session_(std::make_unique<Session>(backOffice))
{
}

TPurchaseImport::~TPurchaseImport() = default;

void TPurchaseImport::SetLockWait(int seconds) { lockWaitMs_ = seconds * 1000; }

// A file read (or being read) apart from the import: its documents, or the
// reader's error.
struct TPurchaseImport::ReadFile {
    QString path;
    std::future<std::unique_ptr<TNotasFiscais>> documents;  // throws the reader's error

    explicit ReadFile(const QString& file)
        : path(file), documents(std::async(std::launch::async, [file] {
              auto read = std::make_unique<TNotasFiscais>();
              LoadInvoiceFile(*read, file);
              return read;
          }))
    {
    }
};

TFileImportResult TPurchaseImport::ImportFile(const QString& path, const QString& next)
{
    TFileImportResult result;
    const QString fileName = QFileInfo(path).fileName();
    if (status_) status_->Status(QStringLiteral("Lendo ") + fileName);
    std::unique_ptr<ReadFile> file = ahead_ && ahead_->path == path ? std::move(ahead_) : std::make_unique<ReadFile>(path);
    ahead_.reset();  // a file read ahead that is not this one is not wanted
    if (!next.isEmpty()) ahead_ = std::make_unique<ReadFile>(next);
    try {
        documents_ = file->documents.get();
    } catch (const VerixaError& e) {
        documents_ = std::make_unique<TNotasFiscais>();
        result.LoadError = e.Message();
        result.Message = kInvalidFile;
        if (status_) status_->Status(QString());
        return result;
    }
    result.Loaded = true;
    result.Completed = true;
    for (int i = 0; i < documents_->Count(); ++i) {
        result.Invoices.push_back(ImportInvoice(documents_->Items(i).NFe, fileName));
        if (result.Invoices.back().Result != Outcome::Imported) {
            result.Completed = false;
            break;
        }
    }
    if (result.Completed) result.Message = kCompleted;
    if (status_) status_->Status(QString());
    return result;
}

TInvoiceImportResult TPurchaseImport::ImportInvoice(const TNFe& nfe, const QString& fileName)
{
    Session& s = *session_;
    TInvoiceImportResult result;
    result.DocumentNumber = ZeroPadNumber(9, 0, nfe.Ide.nNF);
    const QString& ndoc = result.DocumentNumber;
    if (status_) status_->Status(QStringLiteral("Importando ") + fileName + QStringLiteral(" - Nota: ") + ndoc);

    auto refuse = [&](Outcome outcome, const QString& message) {
        result.Result = outcome;
        result.Message = message;
        return result;
    };
    auto notImported = [&](const QString& reason) {
        return QStringLiteral("Nota: ") + ndoc + QStringLiteral(" não importada: ") + reason;
    };

    // What no attempt can change is checked before anything is written.
    if (nfe.Ide.modelo == 65)
        return refuse(Outcome::Refused, notImported(QStringLiteral("NFC-e (modelo 65) não é nota de compra")));
    const QString emitterDigits = DigitsOnly(nfe.Emit.CNPJCPF);
    if (emitterDigits.isEmpty())
        return refuse(Outcome::SupplierMissing, QStringLiteral("Fornecedor não cadastrado - ") + nfe.Emit.xNome);
    for (const auto& [label, cep] : {std::pair{u"CEP do emitente", nfe.Emit.EnderEmit.CEP},
                                     std::pair{u"CEP do destinatário", nfe.Dest.EnderDest.CEP}})
        if (cep > 99999999)
            return refuse(Outcome::Refused,
                          notImported(QString::fromUtf16(label) + QStringLiteral(" com mais de 8 dígitos: ")
                                      + QString::number(cep)));
    for (const auto& [label, nro] : {std::pair{u"Número do endereço do emitente", &nfe.Emit.EnderEmit.nro},
                                     std::pair{u"Número do endereço do destinatário", &nfe.Dest.EnderDest.nro}}) {
        const QString digits = DigitsOnly(*nro);
        if (!digits.isEmpty() && !AsInteger(digits))
            return refuse(Outcome::Refused,
                          notImported(QString::fromUtf16(label) + QStringLiteral(" não cabe no cadastro: ") + *nro));
    }

    // The items' look-ups asked of the server ahead: each distinct supplier
    // code for its earlier relation, with the barcode of its first item for
    // the barcode match when the switch asks for one. In batches of whole
    // entries, each batch's text within the look-up's parameter.
    QStringList codes, barcodes;
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TProd& prod = nfe.Det.Items(i).Prod;
        const QString code = prod.cProd.trimmed();
        const QString barcode =
            switches_.Barcode && prod.cEAN != u"SEM GTIN" && prod.cEAN.size() < kLookupBatchText ? prod.cEAN : QString();
        // (No stored code is anywhere near the batch's length.)
        if (code.isEmpty() || code.size() + barcode.size() >= kLookupBatchText || codes.contains(code)) continue;
        codes << code;
        barcodes << barcode;
    }
    struct LookupBatch {
        int from;
        QString text;
    };
    std::vector<LookupBatch> batches;
    for (int from = 0; from < codes.size();) {
        LookupBatch batch{from, {}};
        while (from < codes.size() && batch.text.size() + codes[from].size() + barcodes[from].size() < kLookupBatchText) {
            batch.text += codes[from] + kLookupEnd + barcodes[from] + kLookupEnd;
            ++from;
        }
        batches.push_back(std::move(batch));
    }

    QString failure;
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 1;; ++attempt) {
        try {
            s.transaction.StartTransaction();

            // One statement opens the invoice: the company row locked (imports
            // of every station take turns on it, so the duplicate check sees
            // any invoice another station has just committed), the supplier,
            // the duplicate check in both readings of who issued the invoice,
            // for an invoice that is no duplicate either way its entry number
            // from the generator, and the item look-ups of the first batch.
            const QString recipientDigits = DigitsOnly(nfe.Dest.CNPJCPF);
            const QString punct = Punctuated(emitterDigits);
            const QString key = AccessKey(nfe);
            FbQuery& opened = s.opening;
            opened.Close();
            ResetParams(opened);
            opened.ParamByName(QStringLiteral("EMITTER")).SetString(emitterDigits);
            if (!punct.isEmpty()) opened.ParamByName(QStringLiteral("PUNCT")).SetString(punct);
            opened.ParamByName(QStringLiteral("NDOC")).SetString(ndoc);
            if (!key.isEmpty()) opened.ParamByName(QStringLiteral("CHAVE")).SetString(key);
            opened.ParamByName(QStringLiteral("MODELO")).SetString(QString::number(nfe.Ide.modelo));
            opened.ParamByName(QStringLiteral("SERIE")).SetString(QString::number(nfe.Ide.serie));
            opened.ParamByName(QStringLiteral("RECIPIENT")).SetString(recipientDigits);
            if (!batches.empty()) opened.ParamByName(QStringLiteral("CODES")).SetString(batches.front().text);
            opened.Open();
            const QString companyDigits = DigitsOnly(opened.FieldByName(QStringLiteral("company")).AsString());
            const bool ownIssued = !companyDigits.isEmpty() && companyDigits == emitterDigits;
            const QString issuerKind = ownIssued ? QStringLiteral("P") : QStringLiteral("T");

            // Supplier: registered when missing, then read.
            struct {
                bool found = false;
                qint64 code = 0;
                QString name, address, ie;
            } supplier;
            auto takeSupplier = [&](FbQuery& q) {
                supplier.found = q.HasRow() && !q.FieldByName(QStringLiteral("codigo")).IsNull();
                supplier.code = q.FieldByName(QStringLiteral("codigo")).AsInteger();
                supplier.name = q.FieldByName(QStringLiteral("nome")).AsString();
                supplier.address = q.FieldByName(QStringLiteral("endereco")).AsString();
                supplier.ie = q.FieldByName(QStringLiteral("inscest")).AsString();
            };
            takeSupplier(opened);
            const bool duplicate =
                opened.FieldByName(ownIssued ? QStringLiteral("own_dup") : QStringLiteral("received_dup")).AsInteger()
                != 0;
            const FbValue generated = opened.FieldByName(QStringLiteral("nlanc"));

            // Earlier relations of this supplier's item codes (the back-office
            // code of the latest item imported with the same supplier code),
            // and barcodes found: whether a product has it, and the first
            // such product's code.
            QHash<QString, qint64> related;
            QHash<QString, qint64> barcodeFound;  // barcode -> CODIGO of its first product
            QSet<QString> barcodeMissing;         // asked, and no product has it
            auto takeLookups = [&](FbQuery& q, size_t b) {
                const int from = batches[b].from;
                const int to = b + 1 < batches.size() ? batches[b + 1].from : int(codes.size());
                std::vector<bool> relatedHere(size_t(to - from), false);
                for (; !q.Eof(); q.Next()) {
                    if (q.FieldByName(QStringLiteral("k")).IsNull()) continue;
                    const int k = from + int(q.FieldByName(QStringLiteral("k")).AsInteger());
                    if (!q.FieldByName(QStringLiteral("codp")).IsNull()) {
                        related.insert(codes[k], q.FieldByName(QStringLiteral("codp")).AsInteger());
                        relatedHere[size_t(k - from)] = true;
                    } else {
                        barcodeFound.insert(barcodes[k], q.FieldByName(QStringLiteral("barcode_code")).AsInteger());
                    }
                }
                // A code without a relation had its barcode asked.
                for (int k = from; k < to; ++k)
                    if (!relatedHere[size_t(k - from)] && !barcodes[k].isEmpty() && !barcodeFound.contains(barcodes[k]))
                        barcodeMissing.insert(barcodes[k]);
            };
            if (!batches.empty()) takeLookups(opened, 0);
            opened.Close();

            // Duplicate: the same access key, or the same model, series,
            // number, other party and issuer.
            if (duplicate) {
                s.transaction.Rollback();
                return refuse(Outcome::Duplicate,
                              QStringLiteral("Nota: ") + ndoc + QStringLiteral(" Já importada, VERIFIQUE!"));
            }

            if (!supplier.found) {
                const TEnderecoNFe& a = nfe.Emit.EnderEmit;
                const QString name = UpperAscii(Left(nfe.Emit.xNome, 40));
                const qint64 code = s.ReadMax(s.maxSupplier) + 1;
                FbQuery& q = s.insertSupplier;
                q.Close();
                ResetParams(q);
                q.ParamByName(QStringLiteral("CODIGO")).SetInteger(code);
                q.ParamByName(QStringLiteral("NOME")).SetString(name);
                q.ParamByName(QStringLiteral("ENDERECO")).SetString(UpperAscii(Left(a.xLgr, 40)));
                q.ParamByName(QStringLiteral("BAIRRO")).SetString(UpperAscii(Left(a.xBairro, 20)));
                q.ParamByName(QStringLiteral("CIDADE")).SetString(UpperAscii(Left(a.xMun, 40)));
                q.ParamByName(QStringLiteral("ESTADO")).SetString(UpperAscii(a.UF));
                q.ParamByName(QStringLiteral("CEP")).SetString(CepText(a.CEP));
                q.ParamByName(QStringLiteral("TELEFONE")).SetString(Left(a.fone, 15));
                q.ParamByName(QStringLiteral("CPF_CGC")).SetString(emitterDigits);
                q.ParamByName(QStringLiteral("INSCEST")).SetString(Left(nfe.Emit.IE, 15));
                q.ParamByName(QStringLiteral("NUM_END")).SetString(DigitsOnly(a.nro));
                q.ParamByName(QStringLiteral("NOMEFANTASIA")).SetString(name);
                q.ParamByName(QStringLiteral("CODIGOCIDADE")).SetString(a.cMun ? QString::number(a.cMun) : QString());
                q.ExecSQL();

                FbQuery& find = s.findSupplier;
                find.Close();
                ResetParams(find);
                find.ParamByName(QStringLiteral("DOC")).SetString(emitterDigits);
                if (!punct.isEmpty()) find.ParamByName(QStringLiteral("PUNCT")).SetString(punct);
                find.Open();
                takeSupplier(find);
                find.Close();
            }
            if (!supplier.found) {
                s.transaction.Rollback();
                return refuse(Outcome::SupplierMissing, QStringLiteral("Fornecedor não cadastrado - ") + nfe.Emit.xNome);
            }
            const qint64 supplierCode = supplier.code;
            const QString& supplierName = supplier.name;
            const QString& supplierAddress = supplier.address;
            const QString& supplierIE = supplier.ie;

            // The other party: the emitter for a received invoice, the
            // recipient for one the company issued.
            const QString otherDigits = ownIssued ? recipientDigits : emitterDigits;
            if (noteDocumentNumber_) noteDocumentNumber_(ndoc);

            // Entry number: from the generator, moved past any entry stored
            // without it; the generator never goes back.
            if (!s.highestEntry) s.highestEntry = s.ReadMax(s.maxEntry);
            qint64 nlanc = generated.AsInteger();
            if (generated.IsNull()) {
                // A duplicate only in the other reading of the issuer: the
                // block left the generator alone.
                s.nextEntry.Close();
                s.nextEntry.Open();
                nlanc = s.nextEntry.Value(0, 0).AsInteger();
                s.nextEntry.Close();
            }
            if (nlanc <= *s.highestEntry) {
                s.generator.Close();
                s.generator.SetSql(QStringLiteral("select gen_id(lancnf1_nlanc_gen, %1) from rdb$database")
                                       .arg(*s.highestEntry + 1 - nlanc));
                s.generator.Open();
                nlanc = s.generator.Value(0, 0).AsInteger();
                s.generator.Close();
            }

            // Header.
            {
                const TICMSTot& t = nfe.Total.ICMSTot;
                FbQuery& q = s.insertHeader;
                q.Close();
                ResetParams(q);
                auto p = [&](const char* name) -> FbValue& { return q.ParamByName(QString::fromLatin1(name)); };
                const TEnderecoNFe& emitAddr = nfe.Emit.EnderEmit;
                const TEnderecoNFe& dest = nfe.Dest.EnderDest;
                p("NLANC").SetInteger(nlanc);
                p("Entrada_Saida").SetString(ownIssued ? QStringLiteral("S") : QStringLiteral("E"));
                p("PROPRIO_TERCEIRO").SetString(issuerKind);
                p("NDOC").SetString(ndoc);
                p("SERIE").SetString(QString::number(nfe.Ide.serie));
                p("modelo").SetString(QString::number(nfe.Ide.modelo));
                // The counterpart: the recipient of an invoice the company
                // issued (a client), else the supplier with the emitter's address.
                const TEnderecoNFe& address = ownIssued ? dest : emitAddr;
                QString ie = ownIssued ? nfe.Dest.IE : nfe.Emit.IE;
                if (ownIssued) {
                    p("TIPO_CLI_FOR").SetString(QStringLiteral("C"));
                    s.findClient.Close();
                    ResetParams(s.findClient);
                    s.findClient.ParamByName(QStringLiteral("DOC")).SetString(otherDigits);
                    const QString punct = Punctuated(otherDigits);
                    if (!punct.isEmpty()) s.findClient.ParamByName(QStringLiteral("PUNCT")).SetString(punct);
                    s.findClient.Open();
                    if (!otherDigits.isEmpty() && !s.findClient.Eof())
                        p("CodFor").SetInteger(s.findClient.FieldByName(QStringLiteral("codigo")).AsInteger());
                    s.findClient.Close();
                    p("Nome_Destin").SetString(Left(nfe.Dest.xNome, 60));
                    p("Endereco_Destin").SetString(Left(dest.xLgr, 40));
                    p("CONDPGTO").SetString(QStringLiteral("3"));
                } else {
                    p("TIPO_CLI_FOR").SetString(QStringLiteral("F"));
                    p("CodFor").SetInteger(supplierCode);
                    p("Nome_Destin").SetString(Left(supplierName, 60));
                    p("Endereco_Destin").SetString(Left(supplierAddress, 40));
                    if (supplierIE == u"ISENTO") ie.clear();
                    else if (ie.isEmpty()) ie = DigitsOnly(supplierIE);
                }
                p("Bairro_Destin").SetString(Left(address.xBairro, 20));
                p("Cidade_Destin").SetString(Left(address.xMun, 30));
                p("UF_Destin").SetString(Left(address.UF, 2));
                p("Cep_Destin").SetString(CepText(address.CEP));
                p("Fone_Fax_Destin").SetString(Left(address.fone, 15));
                p("CNPJ_Destin").SetString(Left(otherDigits, 14));
                const QString nro = DigitsOnly(address.nro);
                p("NUM_END").SetString(nro.isEmpty() ? QStringLiteral("1") : nro);
                p("InscEst_Destin").SetString(Left(ie, 14));
                // The operation from the company's side: intrastate when both
                // parties are of one state.
                const bool sameState = dest.UF == emitAddr.UF;
                p("CFPO").SetString(ownIssued ? (sameState ? QStringLiteral("5102") : QStringLiteral("6102"))
                                              : (sameState ? QStringLiteral("1102") : QStringLiteral("2102")));
                p("OBS").SetString(QStringLiteral("XML"));
                p("NaturezaOperacao").SetString(Left(nfe.Ide.natOp, 60));
                p("DataEntrega").SetDate(EncodeDateTime(QDate::currentDate()));
                SetDateOrNull(p("DataEmissao"), nfe.Ide.dEmi);
                SetDateOrNull(p("DataSaida"), nfe.Ide.dSaiEnt);
                p("TotalNota").SetString(Amount(t.vNF));
                p("TotalProdutos").SetString(Amount(t.vProd));
                p("BASECALCULO").SetString(Amount(t.vBC));
                p("ValorICMS").SetString(Amount(t.vICMS));
                p("Desconto").SetString(Amount(t.vDesc));
                p("BaseSubstituicao").SetString(Amount(t.vBCST));
                p("DIG_BCI_SUB").SetString(Amount(t.vBCST));
                p("ICMSSubstituicao").SetString(Amount(t.vST));
                p("DIG_VRICMS_SUB").SetString(Amount(t.vST));
                p("ipi").SetString(Amount(t.vIPI));
                p("FRETE").SetString(Amount(t.vFrete));
                p("Seguro").SetString(Amount(t.vSeg));
                p("OUTRASDESPESAS").SetString(Amount(t.vOutro));
                p("situacao_nfe").SetString(Left(nfe.procNFe.xMotivo, 40));
                p("protocolo").SetString(Left(nfe.procNFe.nProt, 40));
                p("chave_nfe").SetString(Left(key, 60));
                p("Lote_NFE").SetInteger(0);
                p("FRETE_BCI").SetString(QStringLiteral("N"));
                p("DIG_FRETE_NF").SetString(QStringLiteral("S"));
                p("DIG_RATEIO_ST").SetString(QStringLiteral("N"));
                p("DIG_DESC_RATEIO").SetString(QStringLiteral("N"));
                p("DIG_DESCONTO_BCI").SetString(QStringLiteral("N"));
                p("DIG_DESPESA_BCI").SetString(QStringLiteral("N"));
                p("DIG_SEGURO_BCI").SetString(QStringLiteral("N"));
                p("DIG_FRETE").SetString(Amount(t.vFrete));
                p("DIG_DESCONTO").SetString(Amount(t.vDesc));
                p("DIG_DESPESAS").SetString(Amount(t.vOutro));
                p("DIG_SEGURO").SetString(Amount(t.vSeg));
                p("DIG_BCI").SetString(Amount(t.vBC));
                p("DIG_VRICMS").SetString(Amount(t.vICMS));
                p("DIG_IPI").SetString(Amount(t.vIPI));
                p("DIG_TOTPRODUTO").SetString(Amount(t.vProd));
                p("DIG_TOTNF").SetString(Amount(t.vNF));
                if (t.vST > Decimal()) p("DIG_VRICMS_SUB_NF").SetString(QStringLiteral("S"));
                p("ValorTotalIPI").SetString(Amount(t.vIPI));
                q.ExecSQL();
            }

            // The look-ups of the further batches.
            for (size_t b = 1; b < batches.size(); ++b) {
                FbQuery& q = s.lookup;
                q.Close();
                ResetParams(q);
                q.ParamByName(QStringLiteral("CODES")).SetString(batches[b].text);
                q.ParamByName(QStringLiteral("CNPJ")).SetString(emitterDigits);
                q.Open();
                takeLookups(q, b);
                q.Close();
            }
            // A relation is the supplier's: an invoice the company issued has none.
            if (ownIssued) related.clear();

            // Items.
            if (!s.highestItem) s.highestItem = s.ReadMax(s.maxItem);
            qint64 nreg = *s.highestItem;
            for (int i = 0; i < nfe.Det.Count(); ++i) {
                const TProd& prod = nfe.Det.Items(i).Prod;
                const TImposto& tax = nfe.Det.Items(i).Imposto;
                const QString description = UpperAscii(Left(prod.xProd, 60));
                const QString unit = Left(prod.uCom, 3);

                // Product: the invoice's own code, an earlier relation, or the
                // registration the switches allow.
                qint64 product = 0;
                if (ownIssued) {
                    const QString code = prod.cProd.trimmed();
                    if (DigitsOnly(code) == code)
                        if (auto v = AsInteger(code)) product = *v;
                } else {
                    product = related.value(prod.cProd.trimmed(), 0);
                }
                if (product == 0) {
                    QString barcode = prod.cEAN;
                    const bool noGtin = barcode == u"SEM GTIN";
                    auto register_ = [&](bool taxed) {
                        // The new product may carry a barcode asked for as missing.
                        barcodeMissing.clear();
                        s.maxProduct.Close();
                        s.maxProduct.Open();
                        const qint64 numero = s.maxProduct.Value(0, 0).AsInteger() + 1;
                        const qint64 code = s.maxProduct.Value(0, 1).AsInteger() + 1;
                        s.maxProduct.Close();
                        if (barcode.isEmpty() || barcode == u"SEM GTIN") barcode = ZeroPadNumber(13, 0, double(code));
                        FbQuery& q = taxed ? s.insertTaxed : s.insertPlain;
                        q.Close();
                        ResetParams(q);
                        q.ParamByName(QStringLiteral("NUMERO")).SetInteger(numero);
                        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(code);
                        if (!ownIssued) q.ParamByName(QStringLiteral("CODFOR")).SetInteger(supplierCode);
                        q.ParamByName(QStringLiteral("DESCRICAO")).SetString(description);
                        q.ParamByName(QStringLiteral("ABREVIACAO")).SetString(Left(description, 28));
                        q.ParamByName(QStringLiteral("REF")).SetString(unit);
                        q.ParamByName(QStringLiteral("CODIGOBARRA")).SetString(Left(barcode, 20));
                        q.ParamByName(QStringLiteral("NBM")).SetString(Left(prod.NCM, 10));
                        q.ParamByName(QStringLiteral("MODEL_EXTERNO")).SetString(Left(prod.cProd, 60));
                        q.ParamByName(QStringLiteral("DESATIVA")).SetString(QStringLiteral("NAO"));
                        if (taxed) {
                            // The rate row of the buyer's state: 17 % in ES, 18 % elsewhere.
                            const int rate = nfe.Dest.EnderDest.UF == u"ES" ? 17 : 18;
                            q.ParamByName(QStringLiteral("SitTributaria")).SetString(QStringLiteral("ICMS"));
                            q.ParamByName(QStringLiteral("cst")).SetString(QStringLiteral("000"));
                            q.ParamByName(QStringLiteral("CSOSN")).SetString(QStringLiteral("102"));
                            q.ParamByName(QStringLiteral("SEQUENCIA")) = s.RateSequence(rate);
                            q.ParamByName(QStringLiteral("ALIQ")).SetString(QString::number(rate));
                            q.ParamByName(QStringLiteral("ALIQ_ECF")).SetString(QString::number(rate));
                        }
                        q.ExecSQL();
                        return code;
                    };
                    if (switches_.Barcode && !noGtin) {
                        if (!barcode.isEmpty()) {
                            // Asked ahead with the invoice's other look-ups,
                            // unless a registration may have changed the answer.
                            bool found = false;
                            qint64 code = 0;
                            if (const auto known = barcodeFound.constFind(barcode); known != barcodeFound.cend()) {
                                found = true;
                                code = *known;
                            } else if (!barcodeMissing.contains(barcode)) {
                                s.findBarcode.Close();
                                ResetParams(s.findBarcode);
                                s.findBarcode.ParamByName(QStringLiteral("BARRA")).SetString(barcode);
                                s.findBarcode.Open();
                                found = !s.findBarcode.Eof();
                                code = found ? s.findBarcode.Value(0, 0).AsInteger() : 0;
                                s.findBarcode.Close();
                            }
                            if (code > 0) product = code;
                            else if (!found) product = register_(false);
                        } else {
                            product = register_(false);
                        }
                    }
                    if (product == 0 && switches_.Relation) product = register_(switches_.Taxed);
                }

                const QString converted = s.ConvertCfop(prod.CFOP);
                if (BeforeItemInsert) BeforeItemInsert(i);

                FbQuery& q = s.insertItem;
                q.Close();
                ResetParams(q);
                auto p = [&](const char* name) -> FbValue& { return q.ParamByName(QString::fromLatin1(name)); };
                p("NREG").SetInteger(++nreg);
                p("NLANC").SetInteger(nlanc);
                if (product > 0) p("CODP").SetInteger(product);
                if (!ownIssued) p("COD_FORNEC").SetString(Left(prod.cProd, 60));
                p("DESCRICAO").SetString(description);
                p("Refcx").SetString(unit);
                p("QTDE").SetDecimal(prod.qCom);
                // The unit price rounded to four places, ties to even.
                p("VALOR").SetDecimal(Decimal::FromRaw(std::int64_t(std::nearbyint(prod.vUnCom * Decimal::Scale))));
                p("VALORTOTAL").SetString(Amount(prod.vProd));
                p("CFOP").SetString(Left(converted.isEmpty() ? prod.CFOP : converted, 10));
                const QString origin = MemberToText(tax.ICMS.orig);
                // Simples Nacional (a CSOSN, no CST): the origin alone.
                p("CST").SetString(tax.ICMS.CSOSN != csosnVazio ? origin : origin + MemberToText(tax.ICMS.CST));
                p("CSOSN").SetString(MemberToText(tax.ICMS.CSOSN));
                p("NBM").SetString(Left(prod.NCM, 10));
                p("DESCONTO_VALOR").SetString(Amount(prod.vDesc));
                p("frete_it").SetString(Amount(prod.vFrete));
                p("ICMS").SetString(Amount(tax.ICMS.pICMS));
                p("BCI_IT").SetString(Amount(tax.ICMS.vBC));
                p("VRICMS_IT").SetString(Amount(tax.ICMS.vICMS));
                p("BASE_ICMSUB").SetString(Amount(tax.ICMS.vBCST));
                p("VALOR_ICMSUB").SetString(Amount(tax.ICMS.vICMSST));
                if (tax.ICMS.vBC > Decimal() && prod.vProd != Decimal()) {
                    // The ICMS base as a percentage of the item value.
                    const long double ratio = (long double)tax.ICMS.vBC.Raw() * 100 / prod.vProd.Raw();
                    p("BCR").SetString(Amount(Decimal::FromRaw(std::int64_t(std::llround(ratio * Decimal::Scale)))));
                }
                p("IPI").SetString(Amount(tax.IPI.pIPI));
                p("IPI_IT").SetString(Amount(tax.IPI.vIPI));
                q.ExecSQL();
            }

            s.transaction.Commit();
            s.highestEntry = std::max(*s.highestEntry, nlanc);
            s.highestItem = nreg;
            result.Result = Outcome::Imported;
            result.EntryNumber = int(nlanc);
            result.Items = nfe.Det.Count();
            return result;
        } catch (const FbError& e) {
            RollbackQuietly(s.transaction);
            s.ForgetNumbers();
            failure = e.Message();
            if (!e.IsConflict() || waited.elapsed() >= lockWaitMs_) break;
            // Another station or program holds a row or got there first:
            // wait a moment (longer each time, up to a tenth of a second,
            // never in step with the other) and run the invoice again.
            QThread::msleep(5 + QRandomGenerator::global()->bounded(std::min(100, 10 * attempt)));
        } catch (const std::exception& e) {
            RollbackQuietly(s.transaction);
            s.ForgetNumbers();
            failure = QString::fromUtf8(e.what());
            break;
        }
    }
    return refuse(Outcome::Failed, notImported(failure));
}

QStringList ImportMessages(const TFileImportResult& result)
{
    QStringList messages;
    for (const TInvoiceImportResult& invoice : result.Invoices)
        if (!invoice.Message.isEmpty()) messages << invoice.Message;
    if (!result.Message.isEmpty()) messages << result.Message;
    return messages;
}
