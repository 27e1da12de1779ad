// Invoice files as every command loads them: TXT first, XML when the TXT reader
// declines. A TXT invoice and its XML twin give the same document.
#include "base/verixaerror.h"
#include "nfe/invoiceloader.h"
#include "nfe/nfejson.h"
#include "nfe/notasfiscais.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

QString Dados(const char* nome)
{
    return QStringLiteral(VERIXA_TEST_DATA "/txt/") + QString::fromLatin1(nome);
}

QJsonObject Json(const TNFe& nfe)
{
    return QJsonDocument::fromJson(NFeToJson(nfe, QString())).object();
}

// Removes the member at a dotted path ("Ide.indPag"; "Det[].Imposto.ICMS.x" for
// every entry of a list) and returns the values it held.
QJsonValue Remover(QJsonObject& raiz, const QStringList& caminho)
{
    const QString chave = caminho.first();
    if (chave.endsWith(QStringLiteral("[]"))) {
        const QString lista = chave.chopped(2);
        QJsonArray a = raiz.value(lista).toArray();
        QJsonArray removidos;
        for (qsizetype i = 0; i < a.size(); ++i) {
            QJsonObject o = a[i].toObject();
            removidos.append(Remover(o, caminho.mid(1)));
            a[i] = o;
        }
        raiz[lista] = a;
        return removidos;
    }
    if (caminho.size() == 1)
        return raiz.take(chave);
    QJsonObject filho = raiz.value(chave).toObject();
    const QJsonValue v = Remover(filho, caminho.mid(1));
    raiz[chave] = filho;
    return v;
}

// Fields in which the two readers differ by design, with the value each gives.
struct Diferenca {
    const char* caminho;
    const char* txt;  // JSON text of the value from the TXT reader
    const char* xml;  // and from the XML reader
};

struct Gemeos {
    const char* txt;
    const char* xml;
    std::vector<Diferenca> diferencas;
};

const Gemeos kGemeos[] = {
    {"nfe400.txt", "nfe400.xml", {
        // indPag is a field of the 4.00 TXT layout's record B no more: the
        // document keeps the value of a new document. The XML reader reads the
        // absent tag as an empty code.
        {"Ide.indPag", "\"0\"", "\"\""},
        // The XML reader reads every tag of the ICMS group; no ICMS record of
        // the TXT layout carries motDesICMSST, so it keeps the model default.
        {"Det[].Imposto.ICMS.motDesICMSST", "[\"1\",\"1\"]", "[\"\",\"\"]"},
    }},
    {"nfe310.txt", "nfe310.xml", {
        {"Det[].Imposto.ICMS.motDesICMSST", "[\"1\",\"1\"]", "[\"\",\"\"]"},
    }},
    {"nfe200.txt", "nfe200.xml", {
        {"Det[].Imposto.ICMS.motDesICMSST", "[\"1\",\"1\"]", "[\"\",\"\"]"},
    }},
};

QByteArray Texto(const QJsonValue& v)
{
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

TEST(TxtGemeos, TxtInvoiceReadsLikeItsXmlTwin)
{
    for (const Gemeos& g : kGemeos) {
        SCOPED_TRACE(g.txt);
        TNotasFiscais notas;
        ASSERT_EQ(LoadInvoiceFile(notas, Dados(g.txt)), InvoiceReader::Txt);
        ASSERT_EQ(notas.Count(), 1);
        QJsonObject txt = Json(notas[0].NFe);
        ASSERT_EQ(LoadInvoiceFile(notas, Dados(g.xml)), InvoiceReader::Xml);
        ASSERT_EQ(notas.Count(), 1);
        QJsonObject xml = Json(notas[0].NFe);

        for (const Diferenca& d : g.diferencas) {
            const QStringList caminho = QString::fromLatin1(d.caminho).split(u'.');
            EXPECT_EQ(Texto(Remover(txt, caminho)), QByteArray(d.txt)) << d.caminho;
            EXPECT_EQ(Texto(Remover(xml, caminho)), QByteArray(d.xml)) << d.caminho;
        }
        // Compared group by group so that a difference names its group.
        for (auto it = xml.begin(); it != xml.end(); ++it)
            EXPECT_EQ(Texto(txt.value(it.key())), Texto(it.value())) << it.key().toStdString();
        EXPECT_EQ(txt.keys(), xml.keys());

        // A few figures directly, so that an empty pair cannot pass.
        const TNFe& n = notas[0].NFe;
        EXPECT_EQ(n.Det.Count(), 2);
        EXPECT_EQ(n.Total.ICMSTot.vNF, Decimal::FromRaw(2775000));
        EXPECT_EQ(n.Emit.xNome, QStringLiteral("DISTRIBUIDORA ÁGUA & CIA LTDA"));
        EXPECT_EQ(n.Det[1].Imposto.ICMS.CST, cst60);
        EXPECT_FALSE(n.Cobr.Dup.IsEmpty());
    }
}

TEST(TxtGemeos, TheTxtTwinsFillEveryGroupTheyCarry)
{
    TNotasFiscais notas;
    ASSERT_EQ(LoadInvoiceFile(notas, Dados("nfe400.txt")), InvoiceReader::Txt);
    const TNFe& n = notas[0].NFe;
    EXPECT_EQ(n.infNFe.ID, QStringLiteral("NFe35230711222333000181550010000043211000043215"));
    EXPECT_EQ(n.Ide.nNF, 4321);
    EXPECT_EQ(n.Ide.dEmi, EncodeDateTime(QDate(2023, 7, 17), QTime(10, 5)));
    EXPECT_EQ(n.Emit.EnderEmit.xBairro, QStringLiteral("JARDIM AMÉRICA"));
    EXPECT_EQ(n.Dest.CNPJCPF, QStringLiteral("44555666000199"));
    EXPECT_EQ(n.Det[0].Prod.vUnCom, 18.5);
    EXPECT_EQ(n.Det[0].Imposto.IPI.vIPI, Decimal::FromRaw(95000));
    EXPECT_EQ(n.Det[0].Imposto.COFINS.vCOFINS, Decimal::FromRaw(144400));
    EXPECT_EQ(n.Det[1].infAdProd, QStringLiteral("LOTE 55"));
    EXPECT_EQ(n.Det[1].Imposto.IPI.CST, ipi53);
    EXPECT_EQ(n.Transp.Transporta.xMun, QStringLiteral("JUNDIAÍ"));
    ASSERT_EQ(n.Transp.Vol.Count(), 1);
    EXPECT_EQ(n.Transp.Vol[0].Lacres.Count(), 2);
    ASSERT_EQ(n.pag.Count(), 2);
    EXPECT_EQ(n.pag[0].tBand, bcMasterCard);
    EXPECT_EQ(n.pag[1].vPag, Decimal::FromRaw(1775000));
    EXPECT_EQ(n.InfAdic.obsCont[0].xTexto, QStringLiteral("JOSÉ"));
    EXPECT_EQ(n.infRespTec.xContato, QStringLiteral("FULANO DE TAL"));

    ASSERT_EQ(LoadInvoiceFile(notas, Dados("nfe200.txt")), InvoiceReader::Txt);
    const TNFe& v2 = notas[0].NFe;
    EXPECT_EQ(v2.Ide.dEmi, EncodeDateTime(QDate(2012, 5, 31)));
    EXPECT_EQ(v2.Ide.hSaiEnt.Value, EncodeDateTime(QDate(1899, 12, 30), QTime(14, 30)).Value);
    EXPECT_EQ(v2.Det[0].Imposto.IPI.vIPI, Decimal::FromRaw(95000));
    EXPECT_EQ(v2.Det[1].Imposto.PIS.vPIS, Decimal::FromRaw(5000));
    EXPECT_EQ(v2.InfAdic.infAdFisco, QStringLiteral("Fisco diz <ok>"));
}

// ---- the loader ------------------------------------------------------------------------

class LoaderTest : public ::testing::Test {
protected:
    QString Arquivo(const char* nome, const QByteArray& conteudo)
    {
        const QString path = dir_.filePath(QString::fromLatin1(nome));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(LoaderTest, EachKindOfFileEndsWithItsReaderOrItsError)
{
    const QByteArray txtValido = "NOTAFISCAL|1\nA|4.00|NFe1|\nC|EMITENTE|\n";
    enum Fim { Txt, Xml, ErroXml, ErroTxt };
    const struct {
        const char* nome;
        QByteArray conteudo;  // a null array: no file at all
        Fim fim;
        int documentos;
    } casos[] = {
        {"txt.txt", txtValido, Txt, 1},
        {"xml.xml", QByteArray(), Xml, 1},  // filled below from the twin fixture
        {"missing.xml", QByteArray(), ErroXml, 0},
        {"nothing.xml", "just some text\n", ErroXml, 0},
        {"noid.xml", "<NFe><infNFe versao=\"4.00\"><ide/></infNFe></NFe>", ErroXml, 1},
        {"badfield.txt", "NOTAFISCAL|1\nA|4.00|NFe1|\nY07|1|2023-13-40|\n", ErroTxt, 1},
        {"header.txt", "NOTAFISCAL|1\n", ErroTxt, 1},
        {"lowercase.txt", "notafiscal|1\nA|4.00|NFe1|\n", ErroXml, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QString path;
        if (QByteArray(c.nome) == "xml.xml")
            path = Dados("nfe400.xml");
        else if (QByteArray(c.nome) == "missing.xml")
            path = dir_.filePath(QStringLiteral("missing.xml"));
        else
            path = Arquivo(c.nome, c.conteudo);
        TNotasFiscais notas;
        notas.Add();
        notas.Add();
        switch (c.fim) {
        case Txt:
            EXPECT_EQ(LoadInvoiceFile(notas, path), InvoiceReader::Txt);
            break;
        case Xml:
            EXPECT_EQ(LoadInvoiceFile(notas, path), InvoiceReader::Xml);
            break;
        case ErroXml:
            EXPECT_THROW(LoadInvoiceFile(notas, path), InvoiceXmlLoadError);
            break;
        case ErroTxt:
            try {
                LoadInvoiceFile(notas, path);
                ADD_FAILURE() << "no error";
            } catch (const InvoiceXmlLoadError&) {
                ADD_FAILURE() << "reported as an XML load error";
            } catch (const VerixaError&) {
            }
            break;
        }
        EXPECT_EQ(notas.Count(), c.documentos);
    }
}

} // namespace
