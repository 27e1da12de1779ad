/*
 * Tests the document model without any input or output: the values a new TNFe starts with, the
 * defaults of collection items, the independence of copies, and two small accessors. Collections
 * grow through New, which returns the new item for filling in place, or through Add, which takes a
 * finished one. The tests build their own objects and share nothing.
 */
#include "nfe/nfe.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(NFeModel, NewDocumentDefaults)
{
    TNFe nfe;
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Dest.EnderDest.xPais, "BRASIL");
    EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
    // crtRegimeNormal has ordinal 2, so a zero-initialized field would not pass here.
    EXPECT_EQ(nfe.Emit.CRT, crtRegimeNormal);
    EXPECT_EQ(nfe.infNFe.Versao, 0.0);
    // Pickup and delivery places get no country defaults.
    EXPECT_EQ(nfe.Retirada.cPais, 0);
    EXPECT_TRUE(nfe.Entrega.xPais.isEmpty());
    // Codes without a written default start at their first member.
    EXPECT_EQ(nfe.Ide.tpNF, tnEntrada);
    EXPECT_EQ(nfe.Dest.indIEDest, inContribuinte);
    EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, RTISSMicroempresaMunicipal);
    EXPECT_EQ(nfe.Det.Count(), 0);
    EXPECT_EQ(nfe.pag.Count(), 0);
    EXPECT_EQ(nfe.pag.vTroco, Decimal());
    EXPECT_EQ(nfe.procNFe.dhRecbto.Value, 0.0);
    EXPECT_TRUE(nfe.procNFe.chNFe.isEmpty());
}

TEST(NFeModel, NewAndAddGiveItemDefaults)
{
    TNFe nfe;
    // New appends the item and returns a reference, so changes through det reach the document.
    TDetCollectionItem& det = nfe.Det.New();
    EXPECT_EQ(det.Prod.indEscala, ieNenhum);
    EXPECT_EQ(MemberToText(det.Prod.indEscala), "");

    TpagCollectionItem& pag = nfe.pag.New();
    // ipNenhum and bcNaoInformado are not zero either, so both New and a directly built item must
    // start from the defaults written in the type.
    EXPECT_EQ(pag.indPag, ipNenhum);
    EXPECT_EQ(pag.tBand, bcNaoInformado);
    EXPECT_EQ(MemberToText(pag.tBand), "");

    TpagCollectionItem card;
    card.tPag = fpCartaoCredito;
    card.tBand = bcElo;
    nfe.pag.Add(card);
    // Fatal, because the accesses below need two items: the one from New at 0 and the added one at
    // 1.
    ASSERT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.pag[1].tBand, bcElo);
    EXPECT_EQ(nfe.pag.Items(1).tPag, fpCartaoCredito);
    EXPECT_EQ(nfe.pag[0].tBand, bcNaoInformado);

    // With two items the valid indexes are 0 and 1, so 2 is the first one that must throw.
    EXPECT_THROW(nfe.pag.Items(2), std::out_of_range);
    nfe.pag.Clear();
    EXPECT_EQ(nfe.pag.Count(), 0);
}

TEST(NFeModel, CopyIsDeep)
{
    TNFe original;
    original.Ide.nNF = 42;
    original.Ide.NFref.New().refNFe = QStringLiteral("35230000000000000000550010000000011000000010");
    TDetCollectionItem& det = original.Det.New();
    det.Prod.CFOP = QStringLiteral("5102");
    // Nests three collections, Det, DI and adi, so that a copy sharing storage at one of these
    // depths would show up.
    det.Prod.DI.New().adi.New().nAdicao = 3;
    original.Transp.Vol.New().Lacres.New().nLacre = QStringLiteral("L1");
    original.pag.vTroco = Decimal::FromRaw(15000);

    TNFe copy = original;
    // Compared before the changes, so that the inequality at the end can only come from them.
    EXPECT_EQ(copy, original);

    copy.Det[0].Prod.DI[0].adi[0].nAdicao = 9;
    copy.Det[0].Prod.CFOP = QStringLiteral("5405");
    copy.Transp.Vol[0].Lacres[0].nLacre = QStringLiteral("L2");
    // Covers removal as well as changed fields: the original must keep its one reference.
    copy.Ide.NFref.Clear();
    // vTroco sits beside the items in the collection, so copying the items alone would not be
    // enough.
    copy.pag.vTroco = Decimal();

    EXPECT_EQ(original.Det[0].Prod.DI[0].adi[0].nAdicao, 3);
    EXPECT_EQ(original.Det[0].Prod.CFOP, "5102");
    EXPECT_EQ(original.Transp.Vol[0].Lacres[0].nLacre, "L1");
    EXPECT_EQ(original.Ide.NFref.Count(), 1);
    EXPECT_EQ(original.pag.vTroco, Decimal::FromRaw(15000));
    EXPECT_NE(copy, original);
}

TEST(NFeModel, VersionAccessorGivesTwoWhenNothingPositiveIsStored)
{
    // Zero and negative versions read as 2.0, and positive ones come back unchanged.
    struct Case { double stored; double read; } cases[] = {
        {0, 2.0}, {-1, 2.0}, {3.1, 3.1}, {4.0, 4.0},
    };
    for (const Case& c : cases) {
        TInfNFe inf;
        inf.Versao = c.stored;
        EXPECT_DOUBLE_EQ(inf.GetVersao(), c.read) << c.stored;
    }
}

TEST(NFeModel, FuelDescription)
{
    // Known codes match by number, so "1" and "01" both give "01 - ALCOOL". Texts outside the
    // list, such as "0", "19", "abc" or the empty text, come back as they were.
    struct Case { const char* tpComb; const char* text; } cases[] = {
        {"16", "16 - ALCOOL/GASOLINA"}, {"1", "01 - ALCOOL"}, {"01", "01 - ALCOOL"},
        {"18", "18 - GASOLINA/ELETRICO"}, {"99", "99"}, {"0", "0"}, {"19", "19"},
        {"abc", "abc"}, {"", ""},
    };
    for (const Case& c : cases) {
        TveicProd veic;
        veic.tpComb = QString::fromUtf8(c.tpComb);
        EXPECT_EQ(veic.CombDescricao().toStdString(), c.text) << c.tpComb;
    }
}
