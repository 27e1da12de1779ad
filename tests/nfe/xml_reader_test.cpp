// Loading invoice XML files into documents: realistic files, encodings,
// splitting, the reader's documented quirks and bad input.
#include "base/verixaerror.h"
#include "nfe/notasfiscais.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <random>

namespace {

// Loads sample invoices and compares chosen fields of the resulting TNFe records, then checks how
// bytes become characters and where a text is cut into documents. The file tests build a path with
// Data and call LoadFromFile. The encoding tests write their bytes to a temporary file with Load,
// or hand them over as a stream or string. Loading appends to a TNotasFiscais, so within a test
// the order of loads decides the index of a document. The final test bypasses the reader and
// compares SplitDocuments with a simple version of the cutting rule on random texts.
QString Data(const char* name) { return QStringLiteral(VERIXA_TEST_DATA "/xml/") + QLatin1String(name); }

// Turns a date into text to the second, so one comparison covers both day and time. A value
// without a time shows 00:00:00, and a value without a day shows 1899-12-30, day zero of
// TDateTime.
QString When(TDateTime v) { return ToQDateTime(v).toString(u"yyyy-MM-dd HH:mm:ss"); }

// The parse result is used unchecked, so the text has to be a valid number. Values are compared,
// not their spelling: 28.90 equals 28.9.
Decimal D(const char* text) { return *Decimal::Parse(QString::fromLatin1(text)); }

// A minimal 4.00 document around the given inner text of infNFe.
QByteArray Doc(const QByteArray& inner, const QByteArray& attrs = "Id=\"NFe35000000000000000000650010000000011000000011\" versao=\"4.00\"")
{
    return "<NFe><infNFe " + attrs + ">" + inner + "</infNFe></NFe>";
}

// Loads text (code-page bytes) as LoadFromFile would after reading the file.
TNotasFiscais& Load(TNotasFiscais& notas, const QByteArray& bytes)
{
    // Removed with its file when this function returns, so the NomeArq left in notas names a file
    // that no longer exists.
    QTemporaryDir dir;
    QFile f(dir.filePath("n.xml"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Without closing first, bytes still in the buffer could be missing when the loader opens the
    // file.
    f.close();
    // The result is not checked here; callers look at the document count instead. An error raised
    // by the loader passes through to them.
    notas.LoadFromFile(f.fileName());
    return notas;
}

TEST(XmlReaderFiles, Nfce400WithProtocol)
{
    TNotasFiscais notas;
    ASSERT_TRUE(notas.LoadFromFile(Data("nfce400_proc.xml")));
    ASSERT_EQ(notas.Count(), 1);
    // The name is kept exactly as it was passed, folder included.
    EXPECT_EQ(notas.Items(0).NomeArq, Data("nfce400_proc.xml"));
    const TNFe& n = notas.Items(0).NFe;
    // The ID keeps its NFe prefix, while chNFe in the protocol further down holds the same key
    // without it.
    EXPECT_EQ(n.infNFe.ID, u"NFe35240612345678000195650010000012341000012345");
    EXPECT_DOUBLE_EQ(n.infNFe.Versao, 4.0);
    EXPECT_EQ(n.Ide.modelo, 65);
    EXPECT_EQ(n.Ide.nNF, 1234);
    EXPECT_EQ(n.Ide.cNF, 1234);
    EXPECT_EQ(When(n.Ide.dEmi), u"2024-06-15 14:32:10");
    EXPECT_EQ(n.Ide.tpImp, tiNFCe);
    EXPECT_EQ(n.Ide.indPag, ipNenhum);  // no indPag in a 4.00 ide
    EXPECT_EQ(n.Ide.indFinal, cfConsumidorFinal);
    EXPECT_EQ(n.Ide.verProc, u"PDV 5.2.1");
    EXPECT_EQ(n.Emit.CNPJCPF, u"12345678000195");
    EXPECT_EQ(n.Emit.xNome, u"MERCADO SÃO JOÃO LTDA");
    EXPECT_EQ(n.Emit.EnderEmit.xMun, u"SÃO PAULO");
    // The CEP is a number, so a leading zero is lost: 01001000 becomes 1001000.
    EXPECT_EQ(n.Emit.EnderEmit.CEP, 1001000);
    EXPECT_EQ(n.Emit.CRT, crtSimplesNacional);
    EXPECT_EQ(n.Dest.indIEDest, inNaoContribuinte);  // no dest group
    EXPECT_EQ(n.Dest.CNPJCPF, u"");

    ASSERT_EQ(n.Det.Count(), 3);
    EXPECT_EQ(n.Det[0].Prod.nItem, 1);
    EXPECT_EQ(n.Det[0].Prod.xProd, u"LEITE CONDENSADO 395G");
    EXPECT_EQ(n.Det[0].Prod.CFOP, u"5102");
    EXPECT_EQ(n.Det[0].Prod.qCom, D("2"));
    // The unit price is a double and needs a tolerant comparison, while quantity and value are
    // decimals compared exactly: 2 x 6.49 = 12.98.
    EXPECT_DOUBLE_EQ(n.Det[0].Prod.vUnCom, 6.49);
    EXPECT_EQ(n.Det[0].Prod.vProd, D("12.98"));
    EXPECT_EQ(n.Det[0].Prod.IndTot, itSomaTotalNFe);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, csosn102);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.orig, oeNacional);
    EXPECT_EQ(n.Det[0].Imposto.vTotTrib, D("3.12"));
    EXPECT_EQ(n.Det[0].Imposto.PIS.CST, pis99);
    EXPECT_EQ(n.Det[1].Prod.CFOP, u"5405");
    EXPECT_EQ(n.Det[1].Prod.CEST, u"0300700");
    EXPECT_EQ(n.Det[1].Prod.vDesc, D("0.99"));
    EXPECT_EQ(n.Det[1].Imposto.ICMS.CSOSN, csosn500);
    EXPECT_EQ(n.Det[2].Prod.xProd, u"PÃO FRANCÊS KG");
    EXPECT_EQ(n.Det[2].Prod.qCom, D("0.435"));
    EXPECT_EQ(n.Det[2].infAdProd, u"Pesado na balança 2");

    EXPECT_EQ(n.Total.ICMSTot.vProd, D("29.89"));
    EXPECT_EQ(n.Total.ICMSTot.vDesc, D("0.99"));
    // The three totals agree with each other: 29.89 - 0.99 = 28.90.
    EXPECT_EQ(n.Total.ICMSTot.vNF, D("28.90"));
    EXPECT_EQ(n.Transp.modFrete, mfSemFrete);
    ASSERT_EQ(n.pag.Count(), 2);
    // The change belongs to the list of payments itself, not to one of its entries.
    EXPECT_EQ(n.pag.vTroco, D("1.10"));
    EXPECT_EQ(n.pag[0].tPag, fpDinheiro);
    EXPECT_EQ(n.pag[0].vPag, D("20"));
    // A cash payment has no card brand, and the record says so with a value of its own instead of
    // the first brand.
    EXPECT_EQ(n.pag[0].tBand, bcNaoInformado);
    EXPECT_EQ(n.pag[0].indPag, ipVista);
    EXPECT_EQ(n.pag[1].tPag, fpCartaoCredito);
    EXPECT_EQ(n.pag[1].tBand, bcMasterCard);
    EXPECT_EQ(n.pag[1].tpIntegra, tiPagNaoIntegrado);
    EXPECT_EQ(n.pag[1].cAut, u"A1B2C3");
    // The ampersand is a single character here. XML cannot hold a bare one in text, so it has been
    // decoded.
    EXPECT_EQ(n.InfAdic.infCpl, u"Trib aprox R$ 6,97 Fonte IBPT & caixa 02");
    EXPECT_EQ(n.infRespTec.xContato, u"Suporte PDV");
    EXPECT_TRUE(n.infNFeSupl.qrCode.startsWith(u"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=3524"));
    EXPECT_TRUE(n.infNFeSupl.qrCode.endsWith(u"|ABCDEF0123456789"));
    // The signature refers to the document by its ID, so this is the ID checked above with # in
    // front.
    EXPECT_EQ(n.signature.URI, u"#NFe35240612345678000195650010000012341000012345");
    EXPECT_EQ(n.signature.DigestValue, u"q1w2e3r4t5y6u7i8o9p0AbCdEfG=");
    EXPECT_EQ(n.procNFe.nProt, u"135240001234567");
    EXPECT_EQ(n.procNFe.cStat, 100);
    EXPECT_EQ(n.procNFe.chNFe, u"35240612345678000195650010000012341000012345");
    EXPECT_EQ(When(n.procNFe.dhRecbto), u"2024-06-15 14:32:12");
    EXPECT_EQ(n.procNFe.tpAmb, taProducao);
    // The stored text begins with the declaration, so it covers more than the NFe element.
    EXPECT_TRUE(notas.Items(0).XMLOriginal().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST(XmlReaderFiles, Nfe400ItemKindsTransportBillingPayment)
{
    TNotasFiscais notas;
    ASSERT_TRUE(notas.LoadFromFile(Data("nfe400_proc.xml")));
    ASSERT_EQ(notas.Count(), 1);
    const TNFe& n = notas.Items(0).NFe;
    EXPECT_EQ(n.Ide.modelo, 55);
    EXPECT_EQ(When(n.Ide.dSaiEnt), u"2024-07-10 11:00:00");
    EXPECT_EQ(n.Ide.idDest, doInterestadual);
    EXPECT_EQ(n.Ide.indPres, pcOutros);
    EXPECT_EQ(n.Ide.indIntermed, iiOperacaoSemIntermediador);
    // The two references are of different kinds: the first is given by its access key, the second
    // by separate fields such as number and model.
    ASSERT_EQ(n.Ide.NFref.Count(), 2);
    EXPECT_EQ(n.Ide.NFref[0].refNFe, u"41240698765432000110550010000456001234567891");
    EXPECT_EQ(n.Ide.NFref[1].RefNF.nNF, 778);
    EXPECT_EQ(n.Ide.NFref[1].RefNF.AAMM, u"2405");
    EXPECT_EQ(n.Ide.NFref[1].RefNF.modelo, 1);
    EXPECT_EQ(n.Emit.xNome, u"DISTRIBUIDORA PARANÁ S/A");
    EXPECT_EQ(n.Emit.EnderEmit.xCpl, u"GALPÃO 4");
    EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);        // absent: 1058
    EXPECT_EQ(n.Emit.EnderEmit.xPais, u"BRASIL");   // absent: BRASIL
    EXPECT_EQ(n.Emit.IEST, u"123456789012");
    EXPECT_EQ(n.Emit.CRT, crtRegimeNormal);
    EXPECT_EQ(n.Dest.CNPJCPF, u"11222333000181");
    EXPECT_EQ(n.Dest.indIEDest, inContribuinte);
    EXPECT_EQ(n.Dest.Email, u"compras@santacatarina.com.br");
    EXPECT_EQ(n.Dest.EnderDest.xMun, u"FLORIANÓPOLIS");
    // The spelling differs from the BRASIL filled in for the issuer above, so a given country name
    // must not be replaced by the default.
    EXPECT_EQ(n.Dest.EnderDest.xPais, u"Brasil");
    ASSERT_EQ(n.autXML.Count(), 2);
    // CNPJ and CPF share one field. These 11 digits are a CPF; a CNPJ such as the recipient's
    // above has 14.
    EXPECT_EQ(n.autXML[1].CNPJCPF, u"12345678909");

    ASSERT_EQ(n.Det.Count(), 3);
    const TDetCollectionItem& i1 = n.Det[0];
    EXPECT_EQ(i1.Prod.vFrete, D("12.5"));
    EXPECT_EQ(i1.Prod.xPed, u"PC-2024-77");
    EXPECT_EQ(i1.Imposto.ICMS.CST, cst00);
    EXPECT_EQ(i1.Imposto.ICMS.modBC, dbiValorOperacao);
    EXPECT_EQ(i1.Imposto.ICMS.vICMS, D("56.1"));
    // Expects the value for not informed, so an item without substitution tax is not taken for one
    // with the first kind of calculation base.
    EXPECT_EQ(i1.Imposto.ICMS.modBCST, dbisNaoInformado);
    EXPECT_EQ(i1.Imposto.IPI.CST, ipi50);
    EXPECT_EQ(i1.Imposto.IPI.cEnq, u"999");
    EXPECT_EQ(i1.Imposto.IPI.vIPI, D("22.75"));
    EXPECT_EQ(i1.Imposto.PIS.CST, pis01);
    EXPECT_EQ(i1.Imposto.PIS.pPIS, D("1.65"));
    EXPECT_EQ(i1.Imposto.COFINS.vCOFINS, D("34.58"));
    const TDetCollectionItem& i2 = n.Det[1];
    EXPECT_EQ(i2.Prod.xProd, u"ÓLEO LUBRIFICANTE 1L");
    EXPECT_EQ(i2.Prod.indEscala, ieRelevante);
    EXPECT_EQ(i2.Imposto.ICMS.CST, cst10);
    EXPECT_EQ(i2.Imposto.ICMS.modBCST, dbisMargemValorAgregado);
    EXPECT_EQ(i2.Imposto.ICMS.vICMSST, D("120.3"));
    EXPECT_EQ(i2.Imposto.IPI.CST, ipi53);
    EXPECT_EQ(i2.Imposto.PIS.CST, pis04);
    const TDetCollectionItem& i3 = n.Det[2];
    EXPECT_EQ(i3.Imposto.ICMS.CST, cstRep60);  // CST 60 inside an ICMSST group
    EXPECT_EQ(i3.Imposto.ICMS.vICMSSTRet, D("17"));
    EXPECT_EQ(i3.Imposto.IPI.CST, ipi00);      // no IPI group: default
    // The numeric reference is expected as the plain characters &#186; and not as the sign it
    // stands for.
    EXPECT_EQ(i3.infAdProd, u"Lote conforme laudo n&#186; 33");
    ASSERT_EQ(i3.Prod.rastro.Count(), 1);
    EXPECT_EQ(i3.Prod.rastro[0].nLote, u"L2024-33");
    // A date without a time is read as midnight.
    EXPECT_EQ(When(i3.Prod.rastro[0].dVal), u"2026-03-01 00:00:00");

    EXPECT_EQ(n.Total.ICMSTot.vNF, D("1480.55"));
    EXPECT_EQ(n.Total.ICMSTot.vST, D("120.3"));
    EXPECT_EQ(n.Transp.modFrete, mfContaEmitente);
    EXPECT_EQ(n.Transp.Transporta.xNome, u"TRANSPORTES RÁPIDO SUL LTDA");
    EXPECT_EQ(n.Transp.veicTransp.placa, u"ABC1D23");
    ASSERT_EQ(n.Transp.Vol.Count(), 2);
    EXPECT_EQ(n.Transp.Vol[0].qVol, 3);
    EXPECT_EQ(n.Transp.Vol[0].pesoB, D("130"));
    // Seals are nested in their volume. The first has two and the second none, so the seals of one
    // volume must not spill over into the next.
    ASSERT_EQ(n.Transp.Vol[0].Lacres.Count(), 2);
    EXPECT_EQ(n.Transp.Vol[0].Lacres[1].nLacre, u"LAC-002");
    EXPECT_EQ(n.Transp.Vol[1].esp, u"PALETE");
    EXPECT_EQ(n.Transp.Vol[1].Lacres.Count(), 0);
    EXPECT_EQ(n.Cobr.Fat.vLiq, D("1480.55"));
    ASSERT_EQ(n.Cobr.Dup.Count(), 2);
    EXPECT_EQ(n.Cobr.Dup[1].nDup, u"002");
    EXPECT_EQ(When(n.Cobr.Dup[1].dVenc), u"2024-09-08 00:00:00");
    EXPECT_EQ(n.Cobr.Dup[1].vDup, D("740.27"));
    ASSERT_EQ(n.pag.Count(), 1);
    EXPECT_EQ(n.pag[0].tPag, fpBoletoBancario);
    // In this 4.00 file the payment term sits on the payment. In the 3.10 file of the next test it
    // is read from ide.
    EXPECT_EQ(n.pag[0].indPag, ipPrazo);
    EXPECT_EQ(n.InfAdic.infAdFisco, u"ICMS ST RECOLHIDO ANTERIORMENTE");
    ASSERT_EQ(n.InfAdic.obsCont.Count(), 2);
    EXPECT_EQ(n.InfAdic.obsCont[0].xCampo, u"Vendedor");  // single quotes
    EXPECT_EQ(n.InfAdic.obsCont[0].xTexto, u"JOÃO");
    EXPECT_EQ(n.InfAdic.obsCont[1].xCampo, u"Rota");
    EXPECT_EQ(n.signature.SignatureValue, u"c2lnbmF0dXJl");
    EXPECT_EQ(n.procNFe.nProt, u"141240000123456");
    EXPECT_EQ(n.procNFe.verAplic, u"PR-v4_8_7");
}

TEST(XmlReaderFiles, Nfe310PaymentsPerPagGroup)
{
    TNotasFiscais notas;
    ASSERT_TRUE(notas.LoadFromFile(Data("nfe310.xml")));
    const TNFe& n = notas.Items(0).NFe;
    EXPECT_DOUBLE_EQ(n.infNFe.Versao, 3.1);
    EXPECT_EQ(n.Ide.indPag, ipPrazo);
    EXPECT_EQ(When(n.Ide.dEmi), u"2017-05-20 16:40:00");
    EXPECT_EQ(n.Ide.tpAmb, taHomologacao);
    EXPECT_EQ(n.Emit.CNPJCPF, u"12345678909");  // CPF when there is no CNPJ
    EXPECT_EQ(n.Dest.indIEDest, inNaoContribuinte);
    EXPECT_EQ(n.Dest.CNPJCPF, u"98765432100");
    ASSERT_EQ(n.Det.Count(), 1);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, csosn101);
    EXPECT_EQ(n.Det[0].Imposto.ICMS.pCredSN, D("2.56"));
    // The item carries a CSOSN, so the CST keeps its empty value instead of a code that could pass
    // for a real one.
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, cstVazio);
    // The two payments come from separate pag groups, and both must land in the one list in file
    // order.
    ASSERT_EQ(n.pag.Count(), 2);
    EXPECT_EQ(n.pag[1].tPag, fpCartaoCredito);
    EXPECT_EQ(n.pag[1].tBand, bcVisa);
    EXPECT_EQ(n.pag[1].vPag, D("500"));
    // No change is given in this file, and the missing value reads as zero.
    EXPECT_EQ(n.pag.vTroco, Decimal());
    EXPECT_EQ(n.procNFe.tpAmb, taHomologacao);
}

TEST(XmlReaderFiles, Nfe200Latin1DatesAndEntryIpi)
{
    TNotasFiscais notas;
    ASSERT_TRUE(notas.LoadFromFile(Data("nfe200_latin1.xml")));
    const TNFe& n = notas.Items(0).NFe;
    EXPECT_DOUBLE_EQ(n.infNFe.Versao, 2.0);
    // In Latin-1 the accented letters take one byte each. Read as UTF-8 they would be invalid, so
    // this checks that the file's own encoding was used.
    EXPECT_EQ(n.Ide.natOp, u"VENDA DE PRODUÇÃO");
    EXPECT_EQ(When(n.Ide.dEmi), u"2012-06-01 00:00:00");
    EXPECT_EQ(When(n.Ide.dSaiEnt), u"2012-06-02 00:00:00");
    // A time without a date lands on day zero, so just the part 08:30:15 has meaning.
    EXPECT_EQ(When(n.Ide.hSaiEnt), u"1899-12-30 08:30:15");
    EXPECT_EQ(n.Ide.tpNF, tnEntrada);
    EXPECT_EQ(n.Emit.EnderEmit.cPais, 1058);  // 0 becomes 1058
    EXPECT_EQ(n.Emit.EnderEmit.CEP, 3001000);
    EXPECT_EQ(n.Emit.xNome, u"INDÚSTRIA ANTIGA LTDA");
    ASSERT_EQ(n.Det.Count(), 1);
    EXPECT_EQ(n.Det[0].Prod.xProd, u"PEÇA USINADA");
    EXPECT_EQ(n.Det[0].Prod.qCom, D("100"));
    EXPECT_DOUBLE_EQ(n.Det[0].Prod.vUnCom, 2.5);
    EXPECT_EQ(n.Det[0].Prod.vProd, D("1250"));  // written 1.250,00
    EXPECT_EQ(n.Det[0].Imposto.IPI.CST, ipi53);  // entry invoice, IPI without IPITrib
    EXPECT_EQ(n.Det[0].Imposto.ICMS.CST, cst41);
    EXPECT_EQ(n.pag.Count(), 0);                  // no payments below 3.00
    EXPECT_EQ(n.procNFe.nProt, u"");
}

TEST(XmlReaderFiles, TwoDocumentsInOneFile)
{
    TNotasFiscais notas;
    ASSERT_TRUE(notas.LoadFromFile(Data("two_nfce.xml")));
    ASSERT_EQ(notas.Count(), 2);
    EXPECT_EQ(notas.Items(0).NFe.Ide.nNF, 1234);
    EXPECT_EQ(notas.Items(1).NFe.Ide.nNF, 1235);
    // Both documents keep their own protocol. That depends on cutting after the closing tag of the
    // wrapper and not at </NFe>, which stands before the protocol.
    EXPECT_EQ(notas.Items(0).NFe.procNFe.nProt, u"135240001234567");
    EXPECT_EQ(notas.Items(1).NFe.procNFe.nProt, u"135240001234568");
    EXPECT_EQ(notas.Items(1).NFe.Total.ICMSTot.vNF, D("31.5"));
    EXPECT_EQ(notas.Items(1).NFe.Emit.xNome, u"MERCADO SÃO JOÃO LTDA");
    // Documents from the same file share its name.
    EXPECT_EQ(notas.Items(1).NomeArq, Data("two_nfce.xml"));
    // Loading appends; Clear empties.
    ASSERT_TRUE(notas.LoadFromFile(Data("nfe310.xml")));
    // 2 documents from the first file and 1 from the second.
    EXPECT_EQ(notas.Count(), 3);
    notas.Clear();
    EXPECT_EQ(notas.Count(), 0);
}

// ---- encodings ---------------------------------------------------------------------

TEST(XmlReaderEncoding, DeclarationDecidesHowBytesRead)
{
    // The é is written as its two UTF-8 bytes, C3 A9. Under an ISO-8859-1 declaration the same
    // bytes must therefore read as the two characters Ã and ©.
    const QByteArray body = Doc("<emit><xNome>Jos\xC3\xA9</xNome></emit>");
    // A false UTF-8 declaration does no harm: a lone E9 is not valid UTF-8 and still reads as é.
    // In the row with symbols, € is kept, the arrow becomes one question mark, and the emoji
    // becomes two because it takes two UTF-16 units.
    const struct {
        QByteArray bytes;
        const char* nome;  // UTF-8
    } cases[] = {
        {body, "José"},                                                               // no declaration: UTF-8
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body, "José"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body, "José"},   // byte-order mark
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body, "JosÃ©"},          // two characters
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Doc("<emit><xNome>Jos\xE9</xNome></emit>"), "José"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Doc("<emit><xNome>Jos\xE9</xNome></emit>"), "José"},  // not UTF-8 after all
        {Doc("<emit><xNome>\xE2\x82\xAC \xE2\x86\x92 \xF0\x9F\x98\x80</xNome></emit>"), "€ ? ??"},  // outside the code page
        {Doc("<emit><xNome>Jos&eacute; &Ccedil;</xNome></emit>"), "José Ç"},
    };
    for (const auto& c : cases) {
        TNotasFiscais notas;
        Load(notas, c.bytes);
        ASSERT_EQ(notas.Count(), 1) << c.bytes.constData();
        EXPECT_EQ(notas.Items(0).NFe.Emit.xNome, QString::fromUtf8(c.nome)) << c.bytes.constData();
    }
}

TEST(XmlReaderEncoding, StreamAndStringPathsAddNoDeclaration)
{
    const QByteArray body = Doc("<emit><xNome>Jos\xC3\xA9</xNome></emit>");
    TNotasFiscais notas;
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    // Leaves the stream in the middle of the text, so loading from the current position would miss
    // the start of the document.
    buffer.seek(5);
    ASSERT_TRUE(notas.LoadFromStream(buffer));  // read from position 0
    // Without a declaration the bytes C3 and A9 become one character each. LoadFromFile reads the
    // same bytes as é, as the first row of the table above shows.
    EXPECT_EQ(notas.Items(0).NFe.Emit.xNome, u"JosÃ©");
    EXPECT_EQ(notas.Items(0).NomeArq, u"");
    // A text handed over as characters: declared UTF-8, its bytes are decoded.
    ASSERT_TRUE(notas.LoadFromString(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + QString::fromLatin1(body)));
    ASSERT_EQ(notas.Count(), 2);
    // fromLatin1 had turned the two bytes into the characters Ã and ©. The UTF-8 declaration makes
    // the loader take them as bytes again and decode them to é.
    EXPECT_EQ(notas.Items(1).NFe.Emit.xNome, u"José");
}

}  // namespace

// Documents are cut at the end markers exactly as a plain search for each
// marker would cut them, wherever the markers fall in the text.
TEST(XmlReaderFiles, DocumentsCutAtTheEndMarkersWherever)
{
    // Besides the three real markers there are fragments, a near match and a longer filler, so
    // markers follow one another directly, stand next to their own beginnings and fall at many
    // different offsets.
    static const char* pieces[] = {"</NFe>", "</nfeProc>", "</procNFe>", "<NFe>", "x", "</N", "/p", "<", " ",
                                   "</nfeProcX>", "</p", "abcdefghijklmnop"};
    // The cutting rule with plain searches.
    auto plain = [](const std::string& all) {
        std::vector<std::string> docs;
        // A working copy, because its end is trimmed as documents are cut off.
        std::string text = all;
        std::size_t ini = 0;
        auto at = [&](const char* m) { return text.find(m, ini); };
        // Without a </NFe> ahead the rest is dropped, even if it holds a wrapper's closing tag.
        while (at("</NFe>") != std::string::npos) {
            std::size_t corte;
            // The 10 and the 6 below are the lengths of the markers, so a document includes its
            // end marker. The order of the tests matters: "</NFe>x</nfeProc>" is one document of
            // 17 characters. In "</nfeProc></NFe>" the first cut falls at 10, which leaves
            // "</NFe>" as a second document.
            if (at("</nfeProc>") != std::string::npos) corte = at("</nfeProc>") + 10;
            else if (at("</procNFe>") != std::string::npos) corte = at("</procNFe>") + 10;
            else corte = at("</NFe>") + 6;
            docs.push_back(text.substr(ini, corte - ini));
            // The next document starts after any blanks. Bytes up to the space count as blank,
            // compared as unsigned so that bytes from 0x80 up are not taken for blanks.
            ini = corte;
            while (ini < text.size() && static_cast<unsigned char>(text[ini]) <= ' ') ++ini;
            std::size_t fim = text.size();
            while (fim > ini && static_cast<unsigned char>(text[fim - 1]) <= ' ') --fim;
            // The end of the text is trimmed after a cut and not before the first one, just as
            // blanks in front of the first document stay part of it.
            text.resize(fim);
        }
        return docs;
    };
    // A fixed seed, so the same 5000 texts come up on each run.
    std::mt19937 rng(99);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        // Joins 0 to 29 pieces, so the empty text is covered too.
        for (int k = 0, n = int(rng() % 30); k < n; ++k) text += pieces[rng() % std::size(pieces)];
        // The pieces returned are views into text, so they are copied into strings before being
        // compared, and text must not change while they are read.
        std::vector<std::string> got;
        for (QByteArrayView d : notasfiscais::SplitDocuments(QByteArrayView(text.data(), qsizetype(text.size()))))
            got.emplace_back(d.data(), std::size_t(d.size()));
        // Stops at the first mismatch and prints the text that caused it.
        ASSERT_EQ(got, plain(text)) << text;
    }
}
