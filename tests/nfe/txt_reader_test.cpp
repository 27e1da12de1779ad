// The TXT-layout reader: recognition of a TXT invoice, field conversion, where
// each record goes, the version rules and bad input.
#include "base/cp1252.h"
#include "base/verixaerror.h"
#include "nfe/nfe.h"
#include "nfe/nfertxt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// The identifier has its NFe prefix, and record A is expected to give it back whole. The I52 and
// BA02 rows further down use the same 44 digits without the prefix, because a reference holds the
// bare number.
const QString kChave = QStringLiteral("NFe35230712345678000195550010000012341000012345");

QByteArray Utf8(const QString& s) { return s.toUtf8(); }

// A TXT invoice of `versao` whose records follow the header and record A.
QString Txt(const char* versao, const QString& registros)
{
    // The records are appended as they stand, so the caller supplies their line breaks; the last
    // record may end without one. Txt("4.00", "C|X|\n") gives three lines: the header,
    // A|4.00|NFe...| and C|X|.
    return QStringLiteral("NOTAFISCAL|1|\nA|") + QString::fromLatin1(versao) + u'|' + kChave +
           QStringLiteral("|\n") + registros;
}

// Reads the bytes; `aceito` tells whether the reader took them as TXT.
TNFe Ler(const QByteArray& bytes, bool* aceito = nullptr)
{
    // The reader works on the document it is constructed with, so the document has to exist first
    // and is returned once Read has filled it.
    TNFe nfe;
    TNFeRTXT reader(nfe);
    reader.LoadBytes(bytes);
    const bool ok = reader.Read();
    // A caller that passes no pointer cannot tell a declined file from an accepted one, as both
    // return a document. Tests where that matters pass the pointer and check it.
    if (aceito)
        *aceito = ok;
    return nfe;
}

// Turns the reader's exception into its text, so that a table row can compare the whole message.
QString Erro(const QByteArray& bytes)
{
    try {
        Ler(bytes);
    } catch (const VerixaError& e) {
        return e.Message();
    }
    // Reached when Read succeeds and also when it declines the bytes. The text matches no expected
    // message, so a missing exception shows up as a plain string mismatch.
    return QStringLiteral("(no error)");
}

// The time defaults to midnight, which is how a date field without a time is expected to read.
TDateTime Data(int a, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return EncodeDateTime(QDate(a, m, d), QTime(h, mi, s));
}

// ---- recognition ---------------------------------------------------------------------

struct DeteccaoCase {
    const char* nome;
    const char* texto;
    // The three ways Read can end: it returns false, it returns true, or it throws VerixaError. A
    // declined file may still be tried as another format, while an error means the bytes were
    // taken for a TXT invoice that is broken.
    enum { Recusado, Lido, Erro } resultado;
};

// The second line separates declining from failing. If it is there but unusable, as in "A|", an
// empty line or version 4.0, the file is declined; if there is no second line after a good header,
// the reader throws. The version has to match as text, so 4 and 4.0 do not pass for 4.00. The
// header is case-sensitive, but NOTAFISCAL| may stand inside the line, as in X-NOTAFISCAL|1.
const DeteccaoCase kDeteccao[] = {
    {"xml declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc><NFe/></nfeProc>", DeteccaoCase::Recusado},
    {"empty file", "", DeteccaoCase::Recusado},
    {"lower-case header", "notafiscal|1\nA|4.00|NFe1|\n", DeteccaoCase::Recusado},
    {"version 5.00", "NOTAFISCAL|1\nA|5.00|NFe1|\n", DeteccaoCase::Recusado},
    {"version 4 alone", "NOTAFISCAL|1\nA|4|NFe1|\n", DeteccaoCase::Recusado},
    {"version 4.0", "NOTAFISCAL|1\nA|4.0|NFe1|\n", DeteccaoCase::Recusado},
    {"record A too short", "NOTAFISCAL|1\nA|\n", DeteccaoCase::Recusado},
    {"empty line 2", "NOTAFISCAL|1\n\n", DeteccaoCase::Recusado},
    {"header without record A", "NOTAFISCAL|1\n", DeteccaoCase::Erro},
    {"header only, no line break", "NOTA FISCAL|1", DeteccaoCase::Erro},
    {"NOTAFISCAL", "NOTAFISCAL|1\nA|4.00|NFe1|\n", DeteccaoCase::Lido},
    {"NOTA FISCAL", "NOTA FISCAL|1\nA|3.10|NFe1|\n", DeteccaoCase::Lido},
    {"NOTAFISCAL| inside", "X-NOTAFISCAL|1\nA|2.00|NFe1\n", DeteccaoCase::Lido},
    {"version 1.10, CR LF", "NOTAFISCAL|1\r\nA|1.10|NFe1|\r\n", DeteccaoCase::Lido},
};

TEST(TxtDeteccao, DeclinesAnythingButATxtInvoiceAndLeavesTheDocumentUntouched)
{
    for (const DeteccaoCase& c : kDeteccao) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        // A value that a new document does not have. With an empty document, a reader that cleared
        // it before declining would go unnoticed.
        nfe.Ide.natOp = QStringLiteral("antes");
        const TNFe antes = nfe;
        TNFeRTXT reader(nfe);
        reader.LoadBytes(QByteArray(c.texto));
        switch (c.resultado) {
        case DeteccaoCase::Recusado:
            EXPECT_FALSE(reader.Read());
            EXPECT_TRUE(nfe == antes);
            break;
        case DeteccaoCase::Lido:
            EXPECT_TRUE(reader.Read());
            EXPECT_EQ(nfe.infNFe.ID, QStringLiteral("NFe1"));
            break;
        case DeteccaoCase::Erro:
            EXPECT_THROW(reader.Read(), VerixaError);
            // The header error has to come before anything is written. This differs from errors in
            // later records, which leave the earlier records in the document.
            EXPECT_TRUE(nfe == antes);
            break;
        }
    }
}

TEST(TxtDeteccao, AMissingFileIsDeclined)
{
    TNFe nfe;
    TNFeRTXT reader(nfe);
    // A missing file is reported by the return value, not by an exception. Read must then cope
    // with having no lines at all and decline, so a caller can run both calls without checking the
    // first.
    EXPECT_FALSE(reader.LoadFile(QStringLiteral("/nonexistent/nota.txt")));
    EXPECT_TRUE(reader.Lines().isEmpty());
    EXPECT_FALSE(reader.Read());
    EXPECT_TRUE(nfe == TNFe{});
}

TEST(TxtDeteccao, RecordASetsIdentifierAndVersion)
{
    for (const char* v : {"1.10", "2.00", "3.10", "4.00"}) {
        // With no further records the file ends after record A, and that is already enough to be
        // accepted.
        const TNFe nfe = Ler(Utf8(Txt(v, {})));
        EXPECT_EQ(nfe.infNFe.ID, kChave);
        EXPECT_DOUBLE_EQ(nfe.infNFe.Versao, QString::fromLatin1(v).toDouble());
    }
}

// ---- encodings --------------------------------------------------------------------------

TEST(TxtCodificacao, UnicodeAndWindowsCodePageFilesReadTheSameLetters)
{
    // The accented letters are what tells the encodings apart. In Windows-1252, Ç and Ú are the
    // bytes C7 and DA, which cannot follow each other in valid UTF-8, so a reader that took those
    // bytes for UTF-8 would lose the letters.
    const QString nome = QStringLiteral("AÇÚCAR É MAÇÃ LTDA");
    const QString texto = Txt("4.00", QStringLiteral("C|") + nome + QStringLiteral("|Fantasia|\n"));
    // The encoder writes the byte order mark itself, before its first output. toUtf8 writes none,
    // which is why the UTF-8 row with a mark puts the three bytes in front by hand.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const struct {
        const char* nome;
        QByteArray bytes;
    } casos[] = {
        {"utf-8 with BOM", QByteArray("\xEF\xBB\xBF") + texto.toUtf8()},
        {"utf-8 without BOM", texto.toUtf8()},
        {"windows-1252", EncodeCp1252(texto)},
        {"utf-16 LE with BOM", QByteArray(utf16(texto))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        bool aceito = false;
        const TNFe nfe = Ler(c.bytes, &aceito);
        // Checked before the fields, since a declined file would also leave the names empty and
        // hide the real cause.
        EXPECT_TRUE(aceito);
        EXPECT_EQ(nfe.Emit.xNome, nome);
        EXPECT_EQ(nfe.Emit.xFant, QStringLiteral("Fantasia"));
    }
}

// ---- field conversion -----------------------------------------------------------------

// One field of record I (4.00) or B, read from its text.
struct ConversaoCase {
    const char* nome;
    const char* versao;
    const char* registros;  // after H
    const char* erro;       // expected error text, or nullptr
    // Called for rows without an expected error. Rows with one leave it empty, and calling an
    // empty std::function throws.
    std::function<bool(const TNFe&)> confere;
};

// FromRaw counts in ten-thousandths, so 10,5 is 105000 and 1.234,56 is 12345600. When both
// separators occur, the last one is the decimal mark. Half a unit goes to the even neighbour:
// 0.00005 is 0.5 units and gives 0, while 0.00015 is 1.5 units and gives 2. An integer field drops
// all but its digits, so -1.500 becomes 1500, sign included. A bad number or date raises an error,
// but an unknown code quietly takes the first member.
const ConversaoCase kConversoes[] = {
    {"decimal with comma", "4.00", "I|1||Prod||||UN|10,5|", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.qCom == Decimal::FromRaw(105000); }},
    {"decimal with point", "4.00", "I|1||Prod||||UN|10.5|", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.qCom == Decimal::FromRaw(105000); }},
    {"decimal with blanks around", "4.00", "I|1||Prod||||UN|  10.5  |", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.qCom == Decimal::FromRaw(105000); }},
    {"decimal with grouping", "4.00", "I|1||Prod||||UN|1.234,56|", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.qCom == Decimal::FromRaw(12345600); }},
    {"decimal, grouping the other way", "4.00", "I|1||Prod||||UN|1,234.56|", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.qCom == Decimal::FromRaw(12345600); }},
    {"decimal rounded to four places, ties to even", "4.00", "I|1||Prod||||UN|0.00005|", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.qCom == Decimal::FromRaw(0); }},
    {"decimal rounded up", "4.00", "I|1||Prod||||UN|0.00015|", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.qCom == Decimal::FromRaw(2); }},
    {"empty decimal", "4.00", "I|1||Prod||||UN||", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.qCom == Decimal{}; }},
    {"unit price as floating point", "4.00", "I|1||Prod||||UN|1|2,3456789|", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.vUnCom == 2.3456789; }},
    {"letters in a decimal", "4.00", "I|1||Prod||||UN|abc|",
     "Erro ao ler o campo QCom. Conteúdo inválido = abc", nullptr},
    {"blank inside a decimal", "4.00", "I|1||Prod||||UN|10 5|",
     "Erro ao ler o campo QCom. Conteúdo inválido = 10 5", nullptr},
    {"decimal too large", "4.00", "I|1||Prod||||UN|99999999999999999999|",
     "Erro ao ler o campo QCom. Conteúdo inválido = 99999999999999999999", nullptr},
    {"CFOP as it stands", "4.00", "I|1||Prod|||  5102  |", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.CFOP == QStringLiteral("5102  "); }},
    {"text decoded and trimmed", "4.00", "I|1|| A &amp; B &#xE9; |", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.xProd == QStringLiteral("A & B \u00E9"); }},
    {"a field starting with the marker is empty", "4.00", "I|1||\u00A7x|", nullptr,
     [](const TNFe& n) { return n.Det[0].Prod.xProd.isEmpty(); }},
    {"integer keeps only digits", "4.00", "I50|-1.500|\nX26|-1.500|", nullptr,
     [](const TNFe& n) { return n.Transp.Vol[0].qVol == 1500; }},
    {"integer out of range", "4.00", "X26|99999999999|",
     "Erro ao ler o campo QVol. Conteúdo inválido = 99999999999", nullptr},
    {"date", "4.00", "Y07|001|2023-08-15|10|", nullptr,
     [](const TNFe& n) { return n.Cobr.Dup[0].dVenc == Data(2023, 8, 15); }},
    {"invalid date", "4.00", "Y07|001|2023-13-40|10|",
     "Erro ao ler o campo DVenc. Conteúdo inválido = 2023-13-40", nullptr},
    {"short date", "4.00", "Y07|001|2023-08|10|",
     "Erro ao ler o campo DVenc. Conteúdo inválido = 2023-08", nullptr},
    {"letters in a year", "4.00", "Y07|001|2O23-08-15|10|",
     "Erro ao ler o campo DVenc. Conteúdo inválido = 2O23-08-15", nullptr},
    {"code converted from its text", "4.00", "X|9|", nullptr,
     [](const TNFe& n) { return n.Transp.modFrete == mfSemFrete; }},
    {"unknown code takes the first member", "4.00", "X|7|", nullptr,
     [](const TNFe& n) { return n.Transp.modFrete == mfContaEmitente; }},
};

TEST(TxtConversao, FieldsConvertByTheirKindOrFailWithTheFieldNameAndText)
{
    for (const ConversaoCase& c : kConversoes) {
        SCOPED_TRACE(c.nome);
        const QByteArray bytes = Utf8(Txt(c.versao, QStringLiteral("H|1||\n") + QString::fromUtf8(c.registros) + u'\n'));
        if (c.erro) {
            EXPECT_EQ(Erro(bytes), QString::fromUtf8(c.erro));
        } else {
            bool aceito = false;
            const TNFe nfe = Ler(bytes, &aceito);
            // Must stop the test here: confere indexes into lists such as Det[0] and Dup[0], which
            // are empty when the file was declined.
            ASSERT_TRUE(aceito);
            EXPECT_TRUE(c.confere(nfe));
        }
    }
}

struct DataHoraCase {
    const char* versao;
    const char* registroB;
    const char* erro;
    // Expected values for rows that read well. Error rows leave them empty and they are not
    // compared.
    TDateTime dEmi, dSaiEnt, hSaiEnt;
};

TEST(TxtConversao, IssueDateAndTimeByVersion)
{
    // Up to 3.10 record B has one more field after natOp than in 4.00. Version 2.00 gives the
    // leaving time in a field of its own, which is held as a time on the day 1899-12-30; from 3.10
    // on the time is part of the date field. The offset is dropped without converting, so
    // 10:05:00-03:00 stays 10:05. A bad part is reported with the whole field text, not just the
    // wrong piece.
    const DataHoraCase casos[] = {
        {"2.00", "B|35|1|Venda|0|55|1|1|2012-05-31|2012-06-01|14:30:00|", nullptr,
         Data(2012, 5, 31), Data(2012, 6, 1), TDateTime{Data(1899, 12, 30, 14, 30).Value}},
        {"1.10", "B|35|1|Venda|0|55|1|1|2012-05-31|2012-06-01|", nullptr,
         Data(2012, 5, 31), Data(2012, 6, 1), {}},
        {"4.00", "B|35|1|Venda|55|1|1|2023-07-17T10:05:00-03:00|2023-07-17T11:00:30-03:00|", nullptr,
         Data(2023, 7, 17, 10, 5), Data(2023, 7, 17, 11, 0, 30), {}},
        {"3.10", "B|35|1|Venda|0|55|1|1|2023-07-17T10:05:00|||", nullptr,
         Data(2023, 7, 17, 10, 5), {}, {}},
        {"4.00", "B|35|1|Venda|55|1|1|2023-13-40T10:00:00-03:00|",
         "Erro ao ler o campo dhEmi. Conteúdo inválido = 2023-13-40T10:00:00-03:00", {}, {}, {}},
        {"4.00", "B|35|1|Venda|55|1|1|2023-07-17T1O:05:00|",
         "Erro ao ler o campo dhEmi. Conteúdo inválido = 2023-07-17T1O:05:00", {}, {}, {}},
        {"2.00", "B|35|1|Venda|0|55|1|1|2012-05-31||14:3a:00|",
         "Erro ao ler o campo hSaiEnt. Conteúdo inválido = 14:3a:00", {}, {}, {}},
        {"2.00", "B|35|1|Venda|0|55|1|1|2012-05-31||25:00:00|",
         "Erro ao ler o campo hSaiEnt. Conteúdo inválido = 25:00:00", {}, {}, {}},
    };
    for (const DataHoraCase& c : casos) {
        SCOPED_TRACE(std::string(c.versao) + " " + c.registroB);
        const QByteArray bytes = Utf8(Txt(c.versao, QString::fromLatin1(c.registroB)));
        if (c.erro) {
            EXPECT_EQ(Erro(bytes), QString::fromUtf8(c.erro));
            // The record stops at the bad field, so there is no document left to compare.
            continue;
        }
        const TNFe nfe = Ler(bytes);
        EXPECT_EQ(nfe.Ide.dEmi, c.dEmi);
        EXPECT_EQ(nfe.Ide.dSaiEnt, c.dSaiEnt);
        // A time of day is a fraction of a day in floating point, hence a comparison that
        // tolerates the last bits.
        EXPECT_DOUBLE_EQ(nfe.Ide.hSaiEnt.Value, c.hSaiEnt.Value);
        EXPECT_EQ(nfe.Ide.cUF, 35);
        EXPECT_EQ(nfe.Ide.natOp, QStringLiteral("Venda"));
        // Guards the shift between the layouts. Read with the older layout, the 4.00 text
        // "Venda|55|1|1" would give 1 as the model, not 55.
        EXPECT_EQ(nfe.Ide.modelo, 55);
    }
}

// ---- records ------------------------------------------------------------------------------

TEST(TxtRegistros, RecordsThatNeedALastEntryFailWhenTheListIsEmpty)
{
    // Each record here fills an entry that an earlier record must have opened. The message names
    // the record in upper case even when the file has n02. In 4.00, YA opens no payment, so YA04
    // still lacks its YA01 although YA is there.
    const struct {
        const char* registros;
        const char* erro;
    } casos[] = {
        {"I|1|", "Erro ao ler o registro I: falta o registro H que o antecede."},
        {"n02|0|00|", "Erro ao ler o registro N02: falta o registro H que o antecede."},
        {"H|1||\nI25|1|1|", "Erro ao ler o registro I25: falta o registro I18 que o antecede."},
        {"H|1||\nI52|1|", "Erro ao ler o registro I52: falta o registro I50 que o antecede."},
        {"X33|L1|", "Erro ao ler o registro X33: falta o registro X26 que o antecede."},
        {"YA|\nYA04|123|01|A1|", "Erro ao ler o registro YA04: falta o registro YA01 que o antecede."},
        {"BA13|12345678000195|", "Erro ao ler o registro BA13: falta o registro BA10 que o antecede."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.registros);
        EXPECT_EQ(Erro(Utf8(Txt("4.00", QString::fromLatin1(c.registros)))), QString::fromUtf8(c.erro));
    }
}

TEST(TxtRegistros, RecordsBeforeAnErrorStayInTheDocument)
{
    // The document is declared outside the call that throws, because Ler would lose it together
    // with the exception.
    TNFe nfe;
    TNFeRTXT reader(nfe);
    reader.LoadBytes(Utf8(Txt("4.00", QStringLiteral("C|Emitente|\nH|1||\nI|P1||Prod|\nY07|1|2023-02-30|\nX|9|\n"))));
    EXPECT_THROW(reader.Read(), VerixaError);
    EXPECT_EQ(nfe.Emit.xNome, QStringLiteral("Emitente"));
    ASSERT_EQ(nfe.Det.Count(), 1);
    EXPECT_EQ(nfe.Det[0].Prod.cProd, QStringLiteral("P1"));
    // The entry is added to the list before its date is converted, so the failing Y07 leaves one
    // instalment behind. Code that catches the error must not take the document for complete.
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 1);
    // Reading stops at the failing record. Had the X|9| after it been read, this would be
    // mfSemFrete; it is still the value of a new document.
    EXPECT_EQ(nfe.Transp.modFrete, mfContaEmitente);
}

TEST(TxtRegistros, IdentifiersIgnoreCaseAndUnknownOrShortRecordsAreHarmless)
{
    // Record B ends after the model and c02 has no closing bar, so this covers fields that are cut
    // off as well as lines that are skipped: an unknown identifier, an empty one and a blank line.
    const TNFe nfe = Ler(Utf8(Txt("4.00", QStringLiteral(
        "b|35|77|Venda|55|\n"
        "ZZ99|lixo|1|2|\n"
        "|sem identificador|\n"
        "c02|12345678000195\n"
        "c05|Rua A\n"
        "\n"))));
    EXPECT_EQ(nfe.Ide.cUF, 35);
    EXPECT_EQ(nfe.Ide.cNF, 77);
    EXPECT_EQ(nfe.Ide.modelo, 55);
    // Fields past the end of a record read as if they were empty: numbers become 0 and tpNF
    // becomes tnEntrada, with no error.
    EXPECT_EQ(nfe.Ide.nNF, 0);
    EXPECT_EQ(nfe.Ide.tpNF, tnEntrada);
    EXPECT_EQ(nfe.Emit.CNPJCPF, QStringLiteral("12345678000195"));
    EXPECT_EQ(nfe.Emit.EnderEmit.xLgr, QStringLiteral("Rua A"));
    EXPECT_EQ(nfe.Emit.EnderEmit.cMun, 0);
}

TEST(TxtRegistros, ItemsListsAndEntriesInFileOrder)
{
    // A record belongs to the entry opened last at its level. The I05a lines after the second H go
    // to the second item, I25 goes to the I18 before it, and both X33 lines go to the first X26,
    // because the second X26 comes after them.
    const TNFe nfe = Ler(Utf8(Txt("4.00", QStringLiteral(
        "H|7|primeiro|\nI|A1||Arroz|\nH|99||\nI|B2||Feijao|\nI05a|123456|\nI05a|654321|\n"
        "I18|DI1|2023-01-02|Santos|SP|2023-01-03|1|10,00|1|||EXP|\nI25|1|2|FAB|0,5|DRW|\n"
        "I50|D1|\nI52|RE1|35230712345678000195550010000012341000012345|3|\n"
        "I80|L1|2|2023-01-01|2024-01-01|AG|\n"
        "K|ANV1|Isento|12,34|\nL|1|S1|C1|Desc|\n"
        "X26|1|CX|Marca|V1|1,5|2|\nX33|LAC1|\nX33|LAC2|\nX26|2|\n"
        "Y07|001|2023-08-15|10,00|\nY07|002|2023-09-15|20,00|\n"
        "Z04|campo1|texto1|\nZ07|campo2|texto2|\nZ10|P1|1|\n"
        "BA02|35230712345678000195550010000012341000012345|\nBA10|35|2307|123|4|1|2|\nBA13|11222333000181|\n"
        "GA02|11222333000181|\nGA03|12345678909|\n"))));
    ASSERT_EQ(nfe.Det.Count(), 2);
    // Items are numbered by their position in the file. The H records say 7 and 99, and those
    // numbers are not used.
    EXPECT_EQ(nfe.Det[0].Prod.nItem, 1);
    EXPECT_EQ(nfe.Det[1].Prod.nItem, 2);
    EXPECT_EQ(nfe.Det[0].infAdProd, QStringLiteral("primeiro"));
    EXPECT_EQ(nfe.Det[0].Prod.xProd, QStringLiteral("Arroz"));
    const TProd& p = nfe.Det[1].Prod;
    EXPECT_EQ(p.xProd, QStringLiteral("Feijao"));
    ASSERT_EQ(p.NVE.Count(), 2);
    EXPECT_EQ(p.NVE[1].NVE, QStringLiteral("654321"));
    ASSERT_EQ(p.DI.Count(), 1);
    EXPECT_EQ(p.DI[0].nDi, QStringLiteral("DI1"));
    EXPECT_EQ(p.DI[0].dDesemb, Data(2023, 1, 3));
    EXPECT_EQ(p.DI[0].vAFRMM, Decimal::FromInt(10));
    EXPECT_EQ(p.DI[0].cExportador, QStringLiteral("EXP"));
    ASSERT_EQ(p.DI[0].adi.Count(), 1);
    EXPECT_EQ(p.DI[0].adi[0].nSeqAdi, 2);
    // 0,5 is half of 10000 raw units.
    EXPECT_EQ(p.DI[0].adi[0].vDescDI, Decimal::FromRaw(5000));
    ASSERT_EQ(p.detExport.Count(), 1);
    EXPECT_EQ(p.detExport[0].nRE, QStringLiteral("RE1"));
    EXPECT_EQ(p.detExport[0].qExport, Decimal::FromInt(3));
    ASSERT_EQ(p.rastro.Count(), 1);
    EXPECT_EQ(p.rastro[0].dVal, Data(2024, 1, 1));
    ASSERT_EQ(p.med.Count(), 1);
    EXPECT_EQ(p.med[0].cProdANVISA, QStringLiteral("ANV1"));
    EXPECT_EQ(p.med[0].vPMC, Decimal::FromRaw(123400));
    ASSERT_EQ(p.arma.Count(), 1);
    EXPECT_EQ(p.arma[0].tpArma, taUsoRestrito);
    ASSERT_EQ(nfe.Transp.Vol.Count(), 2);
    ASSERT_EQ(nfe.Transp.Vol[0].Lacres.Count(), 2);
    EXPECT_EQ(nfe.Transp.Vol[0].Lacres[1].nLacre, QStringLiteral("LAC2"));
    EXPECT_EQ(nfe.Transp.Vol[0].pesoL, Decimal::FromRaw(15000));
    EXPECT_EQ(nfe.Transp.Vol[1].qVol, 2);
    ASSERT_EQ(nfe.Cobr.Dup.Count(), 2);
    EXPECT_EQ(nfe.Cobr.Dup[0].nDup, QStringLiteral("001"));
    EXPECT_EQ(nfe.Cobr.Dup[1].nDup, QStringLiteral("002"));
    EXPECT_EQ(nfe.Cobr.Dup[1].vDup, Decimal::FromInt(20));
    ASSERT_EQ(nfe.InfAdic.obsCont.Count(), 1);
    EXPECT_EQ(nfe.InfAdic.obsFisco[0].xTexto, QStringLiteral("texto2"));
    EXPECT_EQ(nfe.InfAdic.procRef[0].indProc, ipJusticaFederal);
    // BA02 and BA10 each add a reference. BA13 adds none: it completes the one BA10 opened, so
    // there are two entries and not three.
    ASSERT_EQ(nfe.Ide.NFref.Count(), 2);
    EXPECT_EQ(nfe.Ide.NFref[0].refNFe, QStringLiteral("35230712345678000195550010000012341000012345"));
    EXPECT_EQ(nfe.Ide.NFref[1].RefNFP.modelo, QStringLiteral("4"));
    EXPECT_EQ(nfe.Ide.NFref[1].RefNFP.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(nfe.Ide.NFref[1].RefNFP.IE, QStringLiteral("123"));
    // GA02 and GA03 fill the same list, one with a company number and the other with a personal
    // one.
    ASSERT_EQ(nfe.autXML.Count(), 2);
    EXPECT_EQ(nfe.autXML[1].CNPJCPF, QStringLiteral("12345678909"));
}

TEST(TxtRegistros, IcmsRecordsAdjustTheTaxSituationOfPartitionAndPassingOn)
{
    // The code alone does not decide the result; the record it stands in does. Code 10 is
    // cstPart10 in N10a but cst10 in N03, and 41 is cstRep41 in N10b but cst41 in N06. Codes
    // without a special member keep the ordinary one, as 00 does in N10a and 90 does in N10b.
    const struct {
        const char* registro;
        TCSTIcms cst;
    } casos[] = {
        {"N10a|0|10|", cstPart10}, {"N10a|0|90|", cstPart90}, {"N10a|0|00|", cst00},
        {"N10b|0|41|", cstRep41},  {"N10b|0|60|", cstRep60},  {"N10b|0|90|", cst90},
        {"N03|0|10|", cst10},      {"N10|0|90|", cst90},      {"N06|0|41|", cst41},
        {"N08|0|60|", cst60},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.registro);
        const TNFe nfe = Ler(Utf8(Txt("4.00", QStringLiteral("H|1||\n") + QString::fromLatin1(c.registro))));
        EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CST, c.cst);
    }
}

TEST(TxtRegistros, IcmsRecordReadsEveryIcmsFieldAbsentOnesAsEmpty)
{
    TNFe nfe = Ler(Utf8(Txt("4.00", QStringLiteral(
        "H|1||\nN10h|2|900|3|100,00|10|18|16,20|4|40|0|150|18|10,80|1|2|3|1,5|2,5|\n"))));
    // A reference into nfe, which is why the document is kept in a local variable here.
    const TICMS& i = nfe.Det[0].Imposto.ICMS;
    EXPECT_EQ(i.orig, oeEstrangeiraAdquiridaBrasil);
    EXPECT_EQ(i.CSOSN, csosn900);
    EXPECT_EQ(i.modBC, dbiValorOperacao);
    EXPECT_EQ(i.vBC, Decimal::FromInt(100));
    EXPECT_EQ(i.pRedBC, Decimal::FromInt(10));
    EXPECT_EQ(i.vICMS, Decimal::FromRaw(162000));
    EXPECT_EQ(i.modBCST, dbisMargemValorAgregado);
    EXPECT_EQ(i.vICMSST, Decimal::FromRaw(108000));
    EXPECT_EQ(i.vBCFCPST, Decimal::FromInt(1));
    EXPECT_EQ(i.vCredICMSSN, Decimal::FromRaw(25000));
    // N10h carries a CSOSN and no CST, so the CST has to end up as the empty member and not as a
    // real code.
    EXPECT_EQ(i.CST, cstVazio);
    EXPECT_EQ(i.motDesICMS, mdiNaoInformado);  // absent from N10h: an empty code
}

// Rules of the versions on top of their layouts.
TEST(TxtVersoes, FieldsReadOnlyInSomeVersions)
{
    const QString b310 = QStringLiteral("B|35|1|Venda|1|55|1|1|2023-07-17T10:00:00|||\n");
    const QString b400 = QStringLiteral("B|35|1|Venda|55|1|1|2023-07-17T10:00:00||\n");
    // indPag is read before 4.00 only; 4.00 keeps the document's value.
    EXPECT_EQ(Ler(Utf8(Txt("3.10", b310))).Ide.indPag, ipPrazo);
    // The 3.10 text uses 1 because 0 would give ipVista, the same as a new document, and the two
    // versions could not be told apart.
    EXPECT_EQ(Ler(Utf8(Txt("4.00", b400))).Ide.indPag, ipVista);

    // K: 4.00 reads the ANVISA fields, older versions the batch.
    const TMedCollectionItem m400 =
        Ler(Utf8(Txt("4.00", QStringLiteral("H|1||\nK|ANV1|Isento|9,99|\n")))).Det[0].Prod.med[0];
    EXPECT_EQ(m400.cProdANVISA, QStringLiteral("ANV1"));
    EXPECT_EQ(m400.xMotivoIsencao, QStringLiteral("Isento"));
    EXPECT_EQ(m400.nLote, QString());
    EXPECT_EQ(m400.vPMC, Decimal::FromRaw(99900));
    const TMedCollectionItem m200 =
        Ler(Utf8(Txt("2.00", QStringLiteral("H|1||\nK|L1|5|2023-01-01|2024-01-01|9,99|\n")))).Det[0].Prod.med[0];
    // The price is the fifth field in this layout and the third in 4.00, so the same figure of
    // 9,99 in both texts shows that each version finds it in its own place.
    EXPECT_EQ(m200.nLote, QStringLiteral("L1"));
    EXPECT_EQ(m200.qLote, Decimal::FromInt(5));
    EXPECT_EQ(m200.dVal, Data(2024, 1, 1));
    EXPECT_EQ(m200.vPMC, Decimal::FromRaw(99900));
    EXPECT_EQ(m200.cProdANVISA, QString());

    // ICMS: the FCP fields only in 4.00 (N02 of 3.10 has six fields).
    const QString n02 = QStringLiteral("H|1||\nN02|0|00|3|100|18|18|2|2|\n");
    // The two fields after the sixth are 2 and 2. Version 3.10 ends its layout before them and
    // ignores them without an error.
    EXPECT_EQ(Ler(Utf8(Txt("4.00", n02))).Det[0].Imposto.ICMS.vFCP, Decimal::FromInt(2));
    EXPECT_EQ(Ler(Utf8(Txt("3.10", n02))).Det[0].Imposto.ICMS.vFCP, Decimal{});

    // I18: vAFRMM and the intermediation fields from 3.10 on.
    const QString i18 = QStringLiteral("H|1||\nI18|DI|2023-01-02|Santos|SP|2023-01-03|EXP|\n");
    // Copied out of the document, because the one Ler returns is gone at the end of the statement.
    const TDICollectionItem di200 = Ler(Utf8(Txt("2.00", i18))).Det[0].Prod.DI[0];
    EXPECT_EQ(di200.cExportador, QStringLiteral("EXP"));
    EXPECT_EQ(di200.vAFRMM, Decimal{});

    // O: clEnq up to 3.10.
    const QString o = QStringLiteral("H|1||\nO|999|12345678000195|S|1|999|\n");
    // The same text shifts by one field between the versions: the first 999 is clEnq in 3.10,
    // while 4.00 starts with CNPJProd and therefore puts 999 there.
    EXPECT_EQ(Ler(Utf8(Txt("3.10", o))).Det[0].Imposto.IPI.clEnq, QStringLiteral("999"));
    EXPECT_EQ(Ler(Utf8(Txt("4.00", o))).Det[0].Imposto.IPI.clEnq, QString());
    EXPECT_EQ(Ler(Utf8(Txt("4.00", o))).Det[0].Imposto.IPI.CNPJProd, QStringLiteral("999"));

    // YA: one payment per record before 4.00; in 4.00 it only opens the group.
    const QString ya = QStringLiteral("YA|03|50,00|1|12345678000195|02|AUT1|\n");
    const TNFe p310 = Ler(Utf8(Txt("3.10", ya)));
    ASSERT_EQ(p310.pag.Count(), 1);
    EXPECT_EQ(p310.pag[0].tPag, fpCartaoCredito);
    EXPECT_EQ(p310.pag[0].vPag, Decimal::FromInt(50));
    EXPECT_EQ(p310.pag[0].tpIntegra, tiPagIntegrado);
    EXPECT_EQ(p310.pag[0].tBand, bcMasterCard);
    EXPECT_EQ(p310.pag[0].cAut, QStringLiteral("AUT1"));
    // The extra fields after YA are ignored in 4.00, where YA01 is the record that adds a payment.
    EXPECT_EQ(Ler(Utf8(Txt("4.00", ya))).pag.Count(), 0);

    // ZD07 is a 4.00 record; in 3.10 its fields read as zero and empty.
    const QString zd07 = QStringLiteral("ZD07|12|HASH|\n");
    EXPECT_EQ(Ler(Utf8(Txt("4.00", zd07))).infRespTec.idCSRT, 12);
    EXPECT_EQ(Ler(Utf8(Txt("4.00", zd07))).infRespTec.hashCSRT, QStringLiteral("HASH"));
    EXPECT_EQ(Ler(Utf8(Txt("3.10", zd07))).infRespTec.idCSRT, 0);
    EXPECT_EQ(Ler(Utf8(Txt("3.10", zd07))).infRespTec.hashCSRT, QString());
}

// A record that continues a tax group keeps the tax value of the record before
// it where its own layout lacks that value.
TEST(TxtVersoes, ContinuingTaxRecordsKeepTheValueOfTheRecordBefore)
{
    for (const char* v : {"1.10", "2.00", "3.10", "4.00"}) {
        SCOPED_TRACE(v);
        // O10 continues O07 and Q07 continues Q05. The continuing records must add their base and
        // rate without resetting the tax situation set just before.
        const TNFe nfe = Ler(Utf8(Txt(v, QStringLiteral(
            "H|1||\nO07|50|7,50|\nO10|50,00|15|\nQ05|99|1,65|\nQ07|100,00|1,65|\n"))));
        const TImposto& i = nfe.Det[0].Imposto;
        EXPECT_EQ(i.IPI.CST, ipi50);
        EXPECT_EQ(i.IPI.vBC, Decimal::FromInt(50));
        EXPECT_EQ(i.PIS.CST, pis99);
        EXPECT_EQ(i.PIS.vPIS, Decimal::FromRaw(16500));
        EXPECT_EQ(i.PIS.vBC, Decimal::FromInt(100));
        // Comparing the versions as text works because they all have the form digit, point, two
        // digits. Before 3.10 the 7,50 of O07 survives as 75000; from 3.10 on the missing third
        // field of O10 overwrites it with zero.
        if (QString::fromLatin1(v) >= QStringLiteral("3.10"))
            EXPECT_EQ(i.IPI.vIPI, Decimal{});  // O10 of 3.10 and 4.00 carries vIPI, empty here
        else
            EXPECT_EQ(i.IPI.vIPI, Decimal::FromRaw(75000));
    }
}

TEST(TxtVersoes, PaymentsAndCardOf400)
{
    // YA04 comes after the first YA01 and before the second, so the card data must land on the
    // first payment alone.
    const TNFe nfe = Ler(Utf8(Txt("4.00", QStringLiteral(
        "YA|\nYA01|0|03|100,00|\nYA04|12345678000195|01|AUT|\nYA01|1|01|20,00|\nYA09|5,00|\n"))));
    ASSERT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.pag[0].indPag, ipVista);
    EXPECT_EQ(nfe.pag[0].tPag, fpCartaoCredito);
    // No field in these lines holds a code for tpIntegra. The payment with a YA04 record is
    // expected as tiPagIntegrado, and the one without it stays tiNaoInformado.
    EXPECT_EQ(nfe.pag[0].tpIntegra, tiPagIntegrado);
    EXPECT_EQ(nfe.pag[0].tBand, bcVisa);
    EXPECT_EQ(nfe.pag[1].indPag, ipPrazo);
    EXPECT_EQ(nfe.pag[1].tpIntegra, tiNaoInformado);
    EXPECT_EQ(nfe.pag[1].tBand, bcNaoInformado);
    // The change belongs to the payment list as a whole, not to the payment read last.
    EXPECT_EQ(nfe.pag.vTroco, Decimal::FromInt(5));
}

TEST(TxtArquivo, ReadsAFileFromDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nota.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Windows-1252 on disk, so that the É passes through the same decoding as in the byte tests,
    // this time by way of LoadFile.
    f.write(EncodeCp1252(Txt("4.00", QStringLiteral("C|JOSÉ|\n"))));
    // Closing writes out the buffered bytes. Without it the reader could open the file while it is
    // still empty.
    f.close();
    TNFe nfe;
    TNFeRTXT reader(nfe);
    ASSERT_TRUE(reader.LoadFile(path));
    // Header, record A and record C. The line break at the end of the file does not count as a
    // fourth, empty line.
    EXPECT_EQ(reader.Lines().size(), 3);
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(nfe.Emit.xNome, QStringLiteral("JOSÉ"));
    // A folder exists but is not a file.
    EXPECT_THROW(reader.LoadFile(dir.path()), VerixaError);
}

} // namespace
