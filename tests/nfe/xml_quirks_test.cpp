// The reader's documented behaviours on small inline documents, its errors, and
// bad input that must read or fail cleanly.
#include "base/verixaerror.h"
#include "nfe/notasfiscais.h"
#include "nfe/xmlscanner.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>

namespace {

// Feeds short XML texts to TNotasFiscais and compares the TNFe records that come out. The tests
// are mostly tables: a row holds a text and what must come of it, and a loop loads the text into a
// fresh TNotasFiscais, so no row sees the documents of another. Texts go in through LoadFromBytes,
// or through a temporary file where damaged input is tried, and records are read back with
// Items(i).NFe. The last test also changes a size limit inside xmlscan that outlives the call, so
// it has to set it again before the next text.
const QByteArray Attrs = "Id=\"NFe35000000000000000000650010000000011000000011\" versao=\"4.00\"";

// Pastes both arguments in as they are, with no escaping or check, so a caller can leave out Id or
// versao, use other quotes or pass unbalanced tags. The result has no XML declaration.
QByteArray Doc(const QByteArray& inner, const QByteArray& attrs = Attrs)
{
    return "<NFe><infNFe " + attrs + ">" + inner + "</infNFe></NFe>";
}

// Dereferences the parse result without a test, so the text must be a valid number. Meant for
// literals such as "1234.56".
Decimal D(const char* text) { return *Decimal::Parse(QString::fromLatin1(text)); }

// One row of the table below. The text must load as exactly one document, which is then handed to
// check.
struct Quirk {
    const char* nome;
    QByteArray texto;
    // Returns void because the ASSERT macros need that. A failed ASSERT inside it leaves this one
    // check, and the loop goes on with the next row.
    std::function<void(const TNFe&)> check;
};

TEST(XmlReaderQuirks, DocumentedBehaviours)
{
    // Shared by two rows: alone it yields no item because no <total follows it, and with a <total>
    // after it the same text is read as an item.
    const QByteArray item1 = "<det nItem=\"1\"><prod><xProd>A</xProd></prod></det>";
    const Quirk cases[] = {
        {"item number with a leading zero stays empty",
         Doc("<det nItem=\"01\"><prod><xProd>A</xProd><vProd>5</vProd></prod></det><total/>"),
         [](const TNFe& n) {
             // The item is still counted and its number 01 reads as 1, yet neither the name A nor
             // the value 5 reaches the record.
             ASSERT_EQ(n.Det.Count(), 1);
             EXPECT_EQ(n.Det[0].Prod.nItem, 1);
             EXPECT_EQ(n.Det[0].Prod.xProd, u"");
             EXPECT_EQ(n.Det[0].Prod.vProd, Decimal());
         }},
        {"no <total: no items", Doc(item1),
         [](const TNFe& n) { EXPECT_EQ(n.Det.Count(), 0); }},
        {"items in file order, CRLF inside items removed",
         Doc("<det nItem=\"2\"><prod><xProd>B</xProd></prod><infAdProd>l1\r\nl2</infAdProd></det>\r\n"
             + item1 + "<total></total>"),
         [](const TNFe& n) {
             // Item 2 stands before item 1 in the text, so index 0 must hold number 2: items are
             // neither sorted nor placed by their number.
             ASSERT_EQ(n.Det.Count(), 2);
             EXPECT_EQ(n.Det[0].Prod.nItem, 2);
             EXPECT_EQ(n.Det[0].Prod.xProd, u"B");
             // The line break goes without a space in its place, so l1 and l2 run together.
             EXPECT_EQ(n.Det[0].infAdProd, u"l1l2");
             EXPECT_EQ(n.Det[1].Prod.xProd, u"A");
         }},
        {"single-quoted document reads items with the apostrophe",
         "<NFe><infNFe Id='NFe1' versao='4.00'><det nItem='1'><prod><xProd>Q</xProd></prod></det>"
         "<total/></infNFe></NFe>",
         [](const TNFe& n) {
             ASSERT_EQ(n.Det.Count(), 1);
             EXPECT_EQ(n.Det[0].Prod.xProd, u"Q");
         }},
        {"no dest: not a taxpayer", Doc("<emit><xNome>E</xNome></emit>"),
         [](const TNFe& n) {
             // A missing dest group and a dest group without the field differ: the first gives
             // inNaoContribuinte, the second, in the next row, inContribuinte.
             EXPECT_EQ(n.Dest.indIEDest, inNaoContribuinte);
             EXPECT_EQ(n.Dest.xNome, u"");
         }},
        {"dest without indIEDest", Doc("<dest><xNome>D</xNome></dest>"),
         [](const TNFe& n) { EXPECT_EQ(n.Dest.indIEDest, inContribuinte); }},
        {"cNF 0 and missing cNF give -2", Doc("<ide><cNF>0</cNF></ide>"),
         [](const TNFe& n) { EXPECT_EQ(n.Ide.cNF, -2); }},
        {"missing cNF", Doc("<ide><nNF>7</nNF></ide>"),
         [](const TNFe& n) {
             // A missing cNF and a cNF of 0 both end as -2, so the record cannot tell them apart.
             // The nNF of 7 shows that the group itself was read.
             EXPECT_EQ(n.Ide.cNF, -2);
             EXPECT_EQ(n.Ide.nNF, 7);
         }},
        {"no ide keeps the defaults of a new document", Doc(""),
         [](const TNFe& n) {
             // The document holds nothing but its attributes, so these values were there before
             // reading and a missing group must leave them alone.
             EXPECT_EQ(n.Ide.modelo, 65);
             EXPECT_EQ(n.Ide.tpNF, tnSaida);
             EXPECT_EQ(n.Ide.tpAmb, taHomologacao);
             EXPECT_EQ(n.Emit.EnderEmit.nro, u"SEM NUMERO");
             EXPECT_FALSE(n.Ide.verProc.isEmpty());
         }},
        {"enderEmit without country", Doc("<emit><enderEmit><nro>1</nro></enderEmit></emit>"),
         [](const TNFe& n) {
             // The group is present but has neither cPais nor xPais, so both are filled in, while
             // nro replaces the default SEM NUMERO seen in the row above.
             EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);
             EXPECT_EQ(n.Emit.EnderEmit.xPais, u"BRASIL");
             EXPECT_EQ(n.Emit.EnderEmit.nro, u"1");
         }},
        {"retirada keeps no country", Doc("<retirada><xLgr>R</xLgr></retirada>"),
         [](const TNFe& n) {
             // The country defaults belong to the issuer's address. Here the absent fields stay 0
             // and empty, though the group was read, as xLgr shows.
             EXPECT_EQ(n.Retirada.cPais, 0);
             EXPECT_EQ(n.Retirada.xPais, u"");
             EXPECT_EQ(n.Retirada.xLgr, u"R");
         }},
        {"ICMSPart turns 90 into cstPart90",
         Doc("<det nItem=\"1\"><imposto><ICMS><ICMSPart><CST>90</CST></ICMSPart></ICMS></imposto></det><total/>"),
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, cstPart90); }},
        {"ICMSPart turns 10 into cstPart10",
         Doc("<det nItem=\"1\"><imposto><ICMS><ICMSPart><CST>10</CST></ICMSPart></ICMS></imposto></det><total/>"),
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, cstPart10); }},
        {"ICMSST turns 41 into cstRep41",
         Doc("<det nItem=\"1\"><imposto><ICMS><ICMSST><CST>41</CST></ICMSST></ICMS></imposto></det><total/>"),
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, cstRep41); }},
        {"ICMS60 stays cst60",
         Doc("<det nItem=\"1\"><imposto><ICMS><ICMS60><CST>60</CST></ICMS60></ICMS></imposto></det><total/>"),
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, cst60); }},
        {"sn in any case, unknown CST gives the first pair",
         Doc("<det nItem=\"1\"><imposto><ICMS><x><CST>sn</CST></x></ICMS></imposto></det>"
             "<det nItem=\"2\"><imposto><ICMS><x><CST>5</CST></x></ICMS></imposto></det><total/>"),
         [](const TNFe& n) {
             // The group is named x in both items, so the CST is found without a known group name.
             // Lower-case sn is accepted, and 5, which matches no code, gives cstVazio instead of
             // an error.
             EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, cstICMSSN);
             EXPECT_EQ(n.Det[1].Imposto.ICMS.CST, cstVazio);
         }},
        {"IPI of an exit without IPITrib is 03",
         Doc("<ide><tpNF>1</tpNF></ide><det nItem=\"1\"><imposto><IPI><cEnq>999</cEnq></IPI></imposto></det><total/>"),
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.IPI.CST, ipi03); }},
        {"IPI of an entry without IPITrib is 53",
         Doc("<ide><tpNF>0</tpNF></ide><det nItem=\"1\"><imposto><IPI><cEnq>999</cEnq></IPI></imposto></det><total/>"),
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.IPI.CST, ipi53); }},
        {"escaped entity in a name ends as <", Doc("<emit><xNome>A &amp;lt; B</xNome></emit>"),
         [](const TNFe& n) { EXPECT_EQ(n.Emit.xNome, u"A < B"); }},
        {"CDATA in a text field", Doc("<infAdic><infCpl><![CDATA[a <b> &amp; c]]></infCpl></infAdic>"),
         [](const TNFe& n) { EXPECT_EQ(n.InfAdic.infCpl, u"a <b> & c"); }},
        {"tag case does not matter for fields",
         Doc("<det nItem=\"1\"><prod><comb><UFcons>SP</UFcons><ICMSCons><ufcons>RJ</ufcons></ICMSCons>"
             "</comb></prod></det><total/>"),
         [](const TNFe& n) {
             // The field occurs at two depths and the two values must not mix: SP outside, RJ
             // inside ICMSCons. In the next row, without that group, the inner field takes the
             // outer SP.
             EXPECT_EQ(n.Det[0].Prod.comb.UFcons, u"SP");
             EXPECT_EQ(n.Det[0].Prod.comb.ICMSCons.UFcons, u"RJ");
         }},
        {"comb without ICMSCons", Doc("<det nItem=\"1\"><prod><comb><UFCons>SP</UFCons></comb></prod></det><total/>"),
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Prod.comb.ICMSCons.UFcons, u"SP"); }},
        {"groups match only in their exact case", Doc("<EMIT><xNome>E</xNome></EMIT>"),
         [](const TNFe& n) { EXPECT_EQ(n.Emit.xNome, u""); }},
        {"numbers with both separators",
         Doc("<total><ICMSTot><vProd>1.234,56</vProd><vNF>1,234.56</vNF><vDesc>abc</vDesc></ICMSTot></total>"),
         [](const TNFe& n) {
             // In both texts the last separator is the decimal one, so 1.234,56 and 1,234.56 give
             // the same 1234.56. Text that is no number, such as abc, gives zero here and raises
             // nothing.
             EXPECT_EQ(n.Total.ICMSTot.vProd, D("1234.56"));
             EXPECT_EQ(n.Total.ICMSTot.vNF, D("1234.56"));
             EXPECT_EQ(n.Total.ICMSTot.vDesc, Decimal());
         }},
        {"dhEmi forms", Doc("<ide><dhEmi>17/07/2023 10:05:00</dhEmi><dhSaiEnt>2023-07-17T10:05</dhSaiEnt></ide>"),
         [](const TNFe& n) {
             // A day-first date with a blank and an ISO date with T and no seconds must give the
             // same moment, with the missing seconds taken as 0.
             EXPECT_EQ(ToQDateTime(n.Ide.dEmi), QDateTime(QDate(2023, 7, 17), QTime(10, 5)));
             EXPECT_EQ(ToQDateTime(n.Ide.dSaiEnt), QDateTime(QDate(2023, 7, 17), QTime(10, 5)));
         }},
        {"a 4.00 document ignores dEmi", Doc("<ide><dEmi>2020-01-01</dEmi></ide>"),
         [](const TNFe& n) { EXPECT_EQ(n.Ide.dEmi.Value, 0.0); }},
        {"a 2.00 document reads dEmi",
         Doc("<ide><dEmi>2020-01-01</dEmi><dhEmi>garbage</dhEmi></ide>",
             "Id=\"NFe3500\" versao=\"2.00\""),
         [](const TNFe& n) { EXPECT_EQ(ToQDate(n.Ide.dEmi), QDate(2020, 1, 1)); }},
        {"a plain NFe has empty protocol fields", Doc("<ide/>"),
         [](const TNFe& n) {
             EXPECT_EQ(n.procNFe.nProt, u"");
             EXPECT_EQ(n.procNFe.cStat, 0);
         }},
        {"default namespace removed, other namespaces stay",
         "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe " + Attrs
             + "><emit xmlns:x=\"u\"><xNome>E</xNome></emit></infNFe></NFe>",
         [](const TNFe& n) { EXPECT_EQ(n.Emit.xNome, u"E"); }},
        {"indTot read as a number", Doc("<det nItem=\"1\"><prod><indTot>1.0</indTot></prod></det><total/>"),
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Prod.IndTot, itSomaTotalNFe); }},
        {"CSOSN read as an integer", Doc("<det nItem=\"1\"><imposto><ICMS><a><CSOSN>0102</CSOSN></a></ICMS></imposto></det><total/>"),
         [](const TNFe& n) { EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, csosn102); }},
        {"cana totals and occurrences",
         Doc("<cana><safra>2024</safra><forDia dia='3'><qtde>1,5</qtde></forDia><forDia dia=\"4\"><qtde>2</qtde></forDia>"
             "<qTotMes>3.5</qTotMes></cana>"),
         [](const TNFe& n) {
             // The dia attribute is accepted in single and in double quotes within one document.
             // That differs from nItem of det, where an apostrophe in a double-quoted document is
             // an error, as the error table further down shows.
             ASSERT_EQ(n.cana.fordia.Count(), 2);
             EXPECT_EQ(n.cana.fordia[0].dia, 3);
             EXPECT_EQ(n.cana.fordia[0].qtde, D("1.5"));
             EXPECT_EQ(n.cana.fordia[1].dia, 4);
             EXPECT_DOUBLE_EQ(n.cana.qTotMes, 3.5);
         }},
    };
    for (const Quirk& q : cases) {
        SCOPED_TRACE(q.nome);
        TNotasFiscais notas;
        notas.LoadFromBytes(q.texto);
        // Items(0) below needs a document, so a wrong count ends the whole test here instead of
        // just this row.
        ASSERT_EQ(notas.Count(), 1);
        q.check(notas.Items(0).NFe);
    }
}

// One text and the number of documents it must be cut into. A count of 0 also means that loading
// returns false without raising an error.
struct Split {
    const char* nome;
    QByteArray texto;
    int count;
};

TEST(XmlReaderQuirks, SplittingDocuments)
{
    // While </NFe> lies ahead, a document ends at the next </nfeProc>, failing that at the next
    // </procNFe>, failing that at </NFe>. So a plain NFe followed by an nfeProc runs on to
    // </nfeProc> and is one document, while the reverse order is cut after </nfeProc> and leaves
    // the plain one as a second.
    const QByteArray nfe = Doc("<ide><nNF>1</nNF></ide>");
    // Its number 2 differs from the 1 of the plain document, so the check after the loop can tell
    // which ide group was read.
    const QByteArray proc = "<nfeProc>" + Doc("<ide><nNF>2</nNF></ide>") + "<protNFe><nProt>9</nProt></protNFe></nfeProc>";
    const Split cases[] = {
        {"one plain NFe", nfe, 1},
        {"two nfeProc", proc + "\r\n\t " + proc, 2},
        {"plain NFe then nfeProc: one document", nfe + proc, 1},
        {"nfeProc then plain NFe", proc + nfe, 2},
        {"procNFe wrapper", "<procNFe>" + nfe + "</procNFe>" + "<procNFe>" + nfe + "</procNFe>", 2},
        {"no </NFe>", "<nfeProc><infNFe Id=\"NFe1\" versao=\"4.00\"/></nfeProc>", 0},
        {"closing tag in another case", "<nfe><infNFe " + Attrs + "/></nfe>", 0},
        {"empty", "", 0},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.nome);
        TNotasFiscais notas;
        EXPECT_EQ(notas.LoadFromBytes(c.texto), c.count > 0);
        EXPECT_EQ(notas.Count(), c.count);
    }
    TNotasFiscais notas;
    notas.LoadFromBytes(nfe + proc);
    // Both ide groups lie in the one text and the first supplies the number, hence 1 and not 2.
    EXPECT_EQ(notas.Items(0).NFe.Ide.nNF, 1);
    EXPECT_EQ(notas.Items(0).NFe.procNFe.nProt, u"9");  // the text spans both
}

TEST(XmlReaderErrors, MessagesAndPartialDocuments)
{
    // An Id that is just NFe, or a versao that is x or has no value, is reported with the same
    // message as an absent attribute. When both are missing, as in the bare </NFe>, Id is the one
    // named.
    const struct {
        QByteArray texto;
        const char* mensagem;  // UTF-8; empty: any conversion error
    } cases[] = {
        {"</NFe>", "Não encontrei o atributo: Id"},
        {Doc("", "versao=\"4.00\""), "Não encontrei o atributo: Id"},
        {Doc("", "Id=\"NFe\" versao=\"4.00\""), "Não encontrei o atributo: Id"},
        {Doc("", "Id=\"NFe1\""), "Não encontrei o atributo: versao"},
        {Doc("", "Id=\"NFe1\" versao=\"x\""), "Não encontrei o atributo: versao"},
        {Doc("", "Id=\"NFe1\" versao=\"\""), "Não encontrei o atributo: versao"},
        {Doc("<ide><dhEmi>2023-02-30T10:00:00</dhEmi></ide>"), ""},
        {Doc("<ide><dhEmi>2023-07-17</dhEmi></ide>"), ""},
        {Doc("<det nItem=\"x\"><prod/></det><total/>"), ""},
        {Doc("<det nItem='1'><prod/></det><total/>"), ""},  // apostrophe in a double-quoted document
        {Doc("<transp><retTransp><vServ>1</vServ></retTransp></transp>"), ""},
        {Doc("<transp><retTransp><cMunFG>35A</cMunFG></retTransp></transp>"), ""},
        {Doc("<cobr><dup><dVenc>2024-13-01</dVenc></dup></cobr>"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texto.constData());
        TNotasFiscais notas;
        try {
            notas.LoadFromBytes(c.texto);
            // Records the failure without leaving the loop body, so the count below is still
            // checked for this row.
            ADD_FAILURE() << "no error";
        } catch (const VerixaError& e) {
            // Missing attributes are compared by their full text, conversion errors by a fragment,
            // since the rest of such a message varies with the value.
            if (*c.mensagem) EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
            else EXPECT_TRUE(e.Message().contains(u"is not a valid")) << e.what();
        }
        EXPECT_EQ(notas.Count(), 1);  // the failed document stays
    }

    // Documents before the failing one are complete.
    TNotasFiscais notas;
    const QByteArray good = Doc("<ide><nNF>5</nNF></ide>");
    // The second document fails at its dhEmi. The count of 2 below is the good one plus the failed
    // one, which stays in the list with the nNF read before the error.
    EXPECT_THROW(notas.LoadFromBytes(good + Doc("<ide><nNF>6</nNF><dhEmi>x</dhEmi></ide>")), VerixaError);
    ASSERT_EQ(notas.Count(), 2);
    EXPECT_EQ(notas.Items(0).NFe.Ide.nNF, 5);
    EXPECT_EQ(notas.Items(1).NFe.Ide.nNF, 6);  // read up to the failure

    // A file that cannot be opened raises the same error type as bad content.
    EXPECT_THROW(notas.LoadFromFile(QStringLiteral("/nonexistent/folder/file.xml")), VerixaError);
}

// ---- bad input ----------------------------------------------------------------------

// Loads the bytes as a file; true when read, false when it failed with VerixaError.
bool LoadsOrFails(const QByteArray& bytes)
{
    // Lives until the program ends and is shared by all calls. Each call overwrites the same
    // bad.xml, so calls must not run at the same time.
    static QTemporaryDir dir;
    QFile f(dir.filePath("bad.xml"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(bytes);
    // Closing writes out what QFile still buffers, so the loader sees the complete file.
    f.close();
    TNotasFiscais notas;
    try {
        // Passes on the loader's own result, so false can also come without an exception when the
        // text holds no document. Exceptions of other types are not caught here and make the
        // calling test fail.
        return notas.LoadFromFile(f.fileName());
    } catch (const VerixaError&) {
        return false;
    }
}

// The folder comes from a macro that must be a string literal, because it is joined with "/xml/"
// at compile time. A file that cannot be opened records a failure and gives empty bytes.
QByteArray ReadData(const char* name)
{
    QFile f(QStringLiteral(VERIXA_TEST_DATA "/xml/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(XmlReaderBadInput, TruncatedFilesReadOrFail)
{
    for (const char* name : {"nfce400_proc.xml", "nfe400_proc.xml"}) {
        const QByteArray full = ReadData(name);
        int lidos = 0;
        // Starts with an empty file and grows by 7 bytes a step; true adds 1 to the count. Cuts
        // inside the protocol part can still read, because without </nfeProc> the document ends at
        // </NFe>.
        for (qsizetype n = 0; n < full.size(); n += 7) lidos += LoadsOrFails(full.left(n));
        // Every cut after the last </NFe> still holds the whole document.
        EXPECT_GT(lidos, 0) << name;
        EXPECT_TRUE(LoadsOrFails(full));
    }
}

TEST(XmlReaderBadInput, GarbageAndOddShapes)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(20240615);
    for (int i = 0; i < 200; ++i) {
        // The length is 0 to 3999. The bytes may start uninitialized because the next line writes
        // all of them.
        QByteArray junk(qsizetype(rng.bounded(4000)), Qt::Uninitialized);
        for (char& c : junk) c = char(rng.bounded(256));
        EXPECT_FALSE(LoadsOrFails(junk));  // no "</NFe>": nothing to read
        // Puts a document with unclosed det and prod tags in the middle of the noise, so that
        // there is now an end marker to find.
        junk.insert(junk.size() / 2, Doc("<det nItem=\"1\"><prod>"));
        LoadsOrFails(junk);  // reads or fails, never crashes
    }
    // In this table false stands for both outcomes, nothing to read and an error. The item number
    // 2147483648 is one above the largest signed 32-bit integer. The row with zero bytes passes
    // its length, 3 + 6 = 9, because a plain C string would end at the first zero.
    const struct {
        QByteArray bytes;
        bool lido;
    } odd[] = {
        {QByteArray(5000, '<'), false},
        {QByteArray(5000, '&'), false},
        {"</NFe></NFe></NFe>", false},
        {Doc("<ide><cUF></cUF><natOp/><nNF> </nNF></ide>"), true},
        {Doc("<det nItem=\"1\"><det nItem=\"1\"></det></det><total/>"), true},
        {Doc("</det><det nItem=\"1\"></det><total/>"), true},
        {Doc("<det nItem=\"1\"><prod><xProd>a</xProd></prod><total/>"), true},
        {Doc("<det nItem=\"1\">&#x;&#xG1;&#x4</det><total/>"), true},
        {Doc("<det nItem=\"2147483648\"></det><total/>"), false},
        {Doc("<ide><dhEmi>99/99/9999 99:99:99</dhEmi></ide>"), false},
        {"<?xml encoding=\"UTF-8\"" + Doc(""), true},
        {"<?" + Doc("") + "?>", true},
        {QByteArray("\xEF\xBB\xBF"), false},
        {QByteArray("\0\0\0</NFe>", 9), false},
    };
    for (const auto& c : odd) EXPECT_EQ(LoadsOrFails(c.bytes), c.lido) << c.bytes.left(80).constData();
}

TEST(XmlReaderBadInput, HundredMegabyteFile)
{
    // One document whose additional information holds 100 MB, plus items.
    QByteArray big = "<nfeProc><NFe><infNFe " + Attrs + "><ide><nNF>9</nNF></ide>";
    // Numbers run from 1 to 2000 at 1.00 each, which is the 2000.00 written in the total.
    for (int i = 1; i <= 2000; ++i)
        big += "<det nItem=\"" + QByteArray::number(i) + "\"><prod><vProd>1.00</vProd></prod></det>";
    big += "<total><ICMSTot><vNF>2000.00</vNF></ICMSTot></total><infAdic><infCpl>";
    big += QByteArray(100 * 1024 * 1024, 'x');
    big += "</infCpl></infAdic></infNFe></NFe></nfeProc>";
    TNotasFiscais notas;
    ASSERT_TRUE(notas.LoadFromBytes(big));
    const TNFe& n = notas.Items(0).NFe;
    EXPECT_EQ(n.Det.Count(), 2000);
    // Index 1999 is the last item, as numbering starts at 1. It shows that the items were read
    // through to the end.
    EXPECT_EQ(n.Det[1999].Prod.nItem, 2000);
    EXPECT_EQ(n.Total.ICMSTot.vNF, D("2000"));
    // An x is one character, so the length must match the byte count exactly; a shorter text would
    // mean it was cut.
    EXPECT_EQ(n.InfAdic.infCpl.size(), 100 * 1024 * 1024);
}

}  // namespace

namespace {

// The tag index must find exactly what a plain scan finds: every sample file
// and a set of odd documents read to equal documents (or the same error) both ways.
TEST(XmlReaderIndex, IndexAndScanReadTheSame)
{
    // Gathers the sample files and then three odd texts: a field tag in capitals, a stray </det>
    // between items, and repeated dup groups next to a prefixed b:dup and a tag with an attribute.
    std::vector<QByteArray> textos;
    for (const char* name : {"nfce400_proc.xml", "nfe400_proc.xml", "nfe310.xml", "nfe200_latin1.xml",
                             "two_nfce.xml"})
        textos.push_back(ReadData(name));
    textos.push_back(Doc("<det nItem=\"1\"><prod><xProd>a</xProd></prod></det>\r\n<det nItem=\"2\">"
                         "<prod><XPROD>b</XPROD></prod></det><total/>"));
    textos.push_back(Doc("<det nItem=\"1\"><imposto><ICMS><ICMSPart><CST>10</CST></ICMSPart></ICMS>"
                         "</imposto></det></det><det nItem=\"2\"></det><total/>"));
    textos.push_back(Doc("<ide><dhEmi>2020-01-01T10:00:00</dhEmi></ide><emit><xNome a='1'>x</xNome>"
                         "</emit><dup><nDup>1</nDup></dup><dup><nDup>2</nDup></dup><b:dup>3</b:dup>"));
    // Returns the error text, empty on success, and appends whatever documents were loaded. A
    // failed document stays in the list, so partly read records are compared too.
    auto ler = [](const QByteArray& t, std::vector<TNFe>& docs) -> QString {
        TNotasFiscais notas;
        QString erro;
        try {
            notas.LoadFromBytes(t);
        } catch (const VerixaError& e) {
            erro = e.Message();
        }
        // Copies the records out, since notas is destroyed when the lambda returns.
        for (int i = 0; i < notas.Count(); ++i) docs.push_back(notas.Items(i).NFe);
        return erro;
    };
    for (const QByteArray& t : textos) {
        std::vector<TNFe> comIndice, semIndice;
        const QString e1 = ler(t, comIndice);
        // With a limit of 0 the second reading has to do without the index.
        xmlscan::SetMaxIndexedSize(0);
        const QString e2 = ler(t, semIndice);
        // Has to come before the next text is read, or both readings would be plain scans. It also
        // stands before the ASSERT below, so an early exit does not leave the limit at 0 for later
        // tests.
        xmlscan::SetMaxIndexedSize(4 * 1024 * 1024);
        EXPECT_EQ(e1, e2);
        // The loop below uses one index for both lists, so unequal lengths must stop the test
        // first.
        ASSERT_EQ(comIndice.size(), semIndice.size());
        // Two empty lists would compare as equal and prove nothing.
        EXPECT_FALSE(comIndice.empty());
        for (std::size_t i = 0; i < comIndice.size(); ++i)
            EXPECT_TRUE(comIndice[i] == semIndice[i]) << t.left(120).constData() << " #" << i;
    }
}

}  // namespace
