/*
 * Plants extra sales, notes and XML files into generated demo data so that the folder yields a
 * known set of finding lines. PlantFindings appends sales and notes to the Data object, and
 * WriteFindingFiles later finds those sales again by number and writes their files. Both derive
 * numbers, indexes and keys from the options through the same small helpers, so the notes and the
 * files agree. PlantFindings has to run first, and only once per Data, since a second run would
 * append the same numbers again. FindingLines then cuts the expected lines back out of the notes.
 */
#include "findingsdemo.h"

#include "base/verixaerror.h"

#include <QDir>
#include <QFile>

namespace DemoGen {

namespace {

// With 60 sales the index helpers below give 20, 30, 40, 45, 50 and 58, all different and all
// below the last sale, 59. With 6 sales several would meet: three of them give index 4.
constexpr int MinSales = 60;

// Offsets past the number of the file without a sale (firstNumber + sales).
enum : int {
    // With firstNumber 1 and 300 sales the base is 301, so this sale gets 302, the voided range is
    // 304 to 306 and the gap 307 to 308.
    PendingOffline = 1,
    Refused = 2,
    VoidedFrom = 3,
    VoidedTo = 5,
    // No sale and no voiding uses these two offsets. Duplicate lies beyond them, so an issued
    // number follows the gap.
    GapFrom = 6,
    GapTo = 7,
    Duplicate = 8,
};

QString n9(int n) { return QString::number(n).rightJustified(9, u'0'); }

// Modulo 11 check digit: weights run 2 to 9 from the right and then start again at 2. For "12" the
// sum is 2*2 + 1*3 = 7, so the digit is 11 - 7 = 4. Remainders 0 and 1 give 0, because 11 - r
// would not fit one digit.
int keyDigit(const QString& digits)
{
    int weight = 2, sum = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// The access key of `s` with another number, emission type and code.
QString rekey(const QString& key, int number, int tpEmis, int cNF)
{
    // Keeps the first 25 digits (state, year and month, CNPJ, model, series) and rebuilds the
    // rest: 9 + 1 + 8 digits make 43, and the check digit makes 44. Padding does not shorten, so
    // cNF must not exceed eight digits.
    QString k = key.left(25) + n9(number) + QString::number(tpEmis) + QString::number(cNF).rightJustified(8, u'0');
    return k + QString::number(keyDigit(k));
}

// Appends the offset as text without converting, so dt must already hold the local time of that
// offset.
QString iso(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00"); }

bool planted(const Data& data) { return data.options.discrepancies && data.options.sales >= MinSales; }
// Computed from the options and not from data.sales.size(), so it stays the same while
// PlantFindings appends sales.
int base(const Data& data) { return data.options.firstNumber + data.options.sales; }
// Returns a pointer into data.sales, or null when no sale has the number, as for the appended
// sales if PlantFindings has not run.
const Sale* byNumber(const Data& data, int number)
{
    for (const Sale& s : data.sales)
        if (s.nfceNum == number) return &s;
    return nullptr;
}
// The sales the events are about, by their index among the generated sales.
int cancelledIndex(const Data& d) { return d.options.sales / 2; }
int stillSoldIndex(const Data& d) { return (3 * d.options.sales) / 4; }
int rejectedIndex(const Data& d) { return (5 * d.options.sales) / 6; }
int noFileIndex(const Data& d) { return d.options.sales / 3; }
int offlineIndex(const Data& d) { return (2 * d.options.sales) / 3; }
int outsideIndex(const Data& d) { return d.options.sales - 2; }

// PlantFindings names the second file with this key and WriteFindingFiles writes it. Its code
// 87654321 differs from the 11110008 that append gives the sale, so the two keys differ.
QString duplicateKey(const Sale& s) { return rekey(s.chave, s.nfceNum, 1, 87654321); }

// The event is dated ten minutes after the sale's authorisation, and its own protocol is the
// sale's with a 9 in front. The motive goes into the XML unescaped, so it must hold no markup
// characters.
QByteArray eventXml(const Data& data, const Sale& s, int status, const QString& motive)
{
    const QDateTime when = s.dataAut.addSecs(600);
    const QString key = s.chave;
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
               "<evento versao=\"1.00\"><infEvento Id=\"ID110111%101\"><cOrgao>35</cOrgao><tpAmb>1</tpAmb><CNPJ>%2</CNPJ>"
               "<chNFe>%1</chNFe><dhEvento>%3</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
               "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
               "<nProt>%4</nProt><xJust>Venda desfeita a pedido do cliente</xJust></detEvento></infEvento></evento>"
               "<retEvento versao=\"1.00\"><infEvento><tpAmb>1</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
               "<cOrgao>35</cOrgao><cStat>%5</cStat><xMotivo>%6</xMotivo><chNFe>%1</chNFe><tpEvento>110111</tpEvento>"
               "<xEvento>Cancelamento</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>%3</dhRegEvento>"
               "<nProt>9%4</nProt></infEvento></retEvento></procEventoNFe>")
        .arg(key, data.options.cnpj, iso(when), s.protocolo)
        .arg(status)
        .arg(motive)
        .toUtf8();
}

// The year in the Id, the ano field and the protocol all come from the last day of the period, and
// receipt is set to 18:00 that day. Numbers are padded to nine digits in the Id but plain in
// nNFIni and nNFFin.
QByteArray voidingXml(const Data& data, int from, int to)
{
    const QDate last = data.periodEnd();
    const QString year = last.toString(QStringLiteral("yy"));
    const QString id = QStringLiteral("ID35") + year + data.options.cnpj + QStringLiteral("65001") + n9(from) + n9(to);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
               "<inutNFe versao=\"4.00\"><infInut Id=\"%1\"><tpAmb>1</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF>"
               "<ano>%2</ano><CNPJ>%3</CNPJ><mod>65</mod><serie>1</serie><nNFIni>%4</nNFIni><nNFFin>%5</nNFFin>"
               "<xJust>Numeracao pulada por falha do terminal</xJust></infInut></inutNFe><retInutNFe versao=\"4.00\">"
               "<infInut><tpAmb>1</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>102</cStat>"
               "<xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF><ano>%2</ano><CNPJ>%3</CNPJ>"
               "<mod>65</mod><serie>1</serie><nNFIni>%4</nNFIni><nNFFin>%5</nNFFin><dhRecbto>%6</dhRecbto>"
               "<nProt>135%2%7</nProt></infInut></retInutNFe></procInutNFe>")
        .arg(id, year, data.options.cnpj)
        .arg(from)
        .arg(to)
        .arg(iso(QDateTime(last, QTime(18, 0, 0))))
        .arg(QString::number(from).rightJustified(10, u'0'))
        .toUtf8();
}

// An existing file is replaced. A failed open or a short write throws, which ends the run and
// leaves the files written before it in place.
void write(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw VerixaError(QStringLiteral("Cannot create file \"%1\". %2").arg(f.fileName(), f.errorString()));
}

}

void PlantFindings(Data& data)
{
    if (!planted(data)) return;
    const int b = base(data);
    // A copy, not a reference: append grows data.sales, and a reallocation would leave a reference
    // dangling.
    const Sale model = data.sales[size_t(data.options.sales - 1)];  // the last sale of the period
    auto note = [&](const QString& line, const QString& what) {
        data.notes.append(QStringLiteral("achado %1 (%2)").arg(line, what));
    };
    // The new sale keeps the model's items and dates but gets its own number, key and protocol;
    // number 302 in 2026 gives 135 26 0000000302. The returned reference holds only until the next
    // append.
    auto append = [&](int offset, int tpEmis) -> Sale& {
        Sale s = model;
        s.codVen = data.options.sales + offset;
        s.nfceNum = b + offset;
        s.chave = rekey(model.chave, s.nfceNum, tpEmis, 11110000 + offset);
        s.protocolo = QStringLiteral("135") + s.dataAut.toString(QStringLiteral("yy"))
                      + QString::number(s.nfceNum).rightJustified(10, u'0');
        s.hasFile = false;  // written by WriteFindingFiles in its own shape
        data.sales.push_back(std::move(s));
        return data.sales.back();
    };

    // This reference and the three taken below it are last used before the first append, which may
    // move the vector's elements. Keep that order when adding notes.
    const Sale& noFile = data.sales[size_t(noFileIndex(data))];
    note(QStringLiteral("LACUNA;001;%1;%1").arg(n9(noFile.nfceNum)), QStringLiteral("venda sem XML"));
    note(QStringLiteral("LACUNA;001;%1;%2").arg(n9(b + GapFrom), n9(b + GapTo)),
         QStringLiteral("números não emitidos; %1 a %2 inutilizados").arg(b + VoidedFrom).arg(b + VoidedTo));

    const Sale& cancelled = data.sales[size_t(cancelledIndex(data))];
    note(QStringLiteral("CANCELADA;%1;%2").arg(n9(cancelled.nfceNum), cancelled.chave),
         QStringLiteral("venda cancelada, com evento de cancelamento"));
    // The sale itself is left unchanged; only the event file from WriteFindingFiles says it was
    // cancelled.
    const Sale& stillSold = data.sales[size_t(stillSoldIndex(data))];
    note(QStringLiteral("CANCELADA;%1;%2").arg(n9(stillSold.nfceNum), stillSold.chave),
         QStringLiteral("cancelada na SEFAZ, ainda vendida no terminal"));

    const Sale& offline = data.sales[size_t(offlineIndex(data))];
    note(QStringLiteral("CONTINGENCIA;%1;%2;AUTORIZADA").arg(n9(offline.nfceNum), offline.chave),
         QStringLiteral("venda offline autorizada"));
    {
        // Emission type 9 goes into the key, and the empty protocol matches the file, which is
        // written without its protocol block.
        Sale& pending = append(PendingOffline, 9);
        pending.offline = 1;
        pending.protocolo.clear();
        note(QStringLiteral("CONTINGENCIA;%1;%2;PENDENTE").arg(n9(pending.nfceNum), pending.chave),
             QStringLiteral("venda offline ainda não transmitida"));
    }
    {
        Sale& refused = append(Refused, 1);
        // Keeps the sale out of the database rows, so the refused number exists as a file only.
        refused.inDatabase = false;
        note(QStringLiteral("SEM_AUTORIZACAO;%1;%2;302").arg(n9(refused.nfceNum), refused.chave),
             QStringLiteral("uso denegado"));
    }
    {
        Sale& twice = append(Duplicate, 1);
        twice.hasFile = true;
        QStringList names{FileName(twice), duplicateKey(twice) + QStringLiteral("-nfe.xml")};
        // The finding line lists the two names in sorted order, whichever key happens to be
        // smaller.
        names.sort();
        note(QStringLiteral("DUPLICADA;001;%1;%2;%3").arg(n9(twice.nfceNum), names[0], names[1]),
             QStringLiteral("o mesmo número em dois arquivos"));
    }
    // Looked up only now, after the last append, so the reference stays valid.
    const Sale& outside = data.sales[size_t(outsideIndex(data))];
    note(QStringLiteral("FORA_DO_PERIODO;%1;%2")
             .arg(n9(outside.nfceNum), outside.dataEmi.date().toString(QStringLiteral("dd/MM/yyyy"))),
         QStringLiteral("emitida fora do período"));
}

// Writes eight files when PlantFindings has run: three for appended sales, one voiding and four
// events. The duplicated sale's own file is not in this count. A folder that cannot be created
// shows up as the exception of the first write.
int WriteFindingFiles(const Data& data, const QString& folder)
{
    if (!planted(data)) return 0;
    QDir().mkpath(folder);
    const QDir dir(folder);
    const int b = base(data);
    int written = 0;
    auto put = [&](const QString& name, const QByteArray& bytes) {
        write(dir, name, bytes);
        ++written;
    };

    const QByteArray protocolStart = "<protNFe";
    if (const Sale* s = byNumber(data, b + PendingOffline)) {
        QByteArray xml = NfceXml(data, *s);
        const qsizetype at = xml.indexOf(protocolStart);
        // Drops everything from the protocol on, including the closing root tag, which is
        // therefore added again.
        xml = xml.left(at) + "</nfeProc>";
        put(FileName(*s), xml);
    }
    if (const Sale* s = byNumber(data, b + Refused)) {
        QByteArray xml = NfceXml(data, *s);
        // The search text must match the output of NfceXml exactly, otherwise nothing is replaced
        // and the file stays authorised. The 302 must also agree with the note made in
        // PlantFindings.
        xml.replace("<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>",
                    "<cStat>302</cStat><xMotivo>Uso Denegado: Irregularidade fiscal do destinatario</xMotivo>");
        put(FileName(*s), xml);
    }
    if (const Sale* s = byNumber(data, b + Duplicate)) {
        // The sale's own file is written with the others; the second file
        // carries the same number under another key.
        Sale copy = *s;
        copy.chave = duplicateKey(*s);
        put(copy.chave + QStringLiteral("-nfe.xml"), NfceXml(data, copy));
    }
    put(QStringLiteral("ID35%1-procInutNFe.xml").arg(n9(b + VoidedFrom)), voidingXml(data, b + VoidedFrom, b + VoidedTo));

    // The status is part of the file name as well as of the content. The index must point at a
    // sale that has a protocol, since the event quotes it.
    auto event = [&](int index, int status, const QString& motive) {
        const Sale& s = data.sales[size_t(index)];
        put(QStringLiteral("110111%1%2-procEventoNFe.xml").arg(s.chave).arg(status), eventXml(data, s, status, motive));
    };
    const QString registered = QStringLiteral("Evento registrado e vinculado a NF-e");
    event(cancelledIndex(data), 135, registered);
    event(stillSoldIndex(data), 135, registered);
    event(noFileIndex(data), 135, registered);
    // The only event with a status other than 135; PlantFindings makes no note for this sale.
    event(rejectedIndex(data), 501, QStringLiteral("Rejeicao: Prazo de cancelamento superior ao previsto na Legislacao"));
    return written;
}

QStringList FindingLines(const Data& data)
{
    QStringList lines;
    for (const QString& note : data.notes) {
        if (!note.startsWith(u"achado ")) continue;
        // The line ends at the first " (", so a finding line must not contain that pair itself.
        // The 7 is the length of "achado ", and "achado A;1 (x)" gives "A;1".
        const qsizetype end = note.indexOf(QStringLiteral(" ("));
        lines.append(note.mid(7, end - 7));
    }
    return lines;
}

}
