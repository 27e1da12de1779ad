/*
 * Checks the NAME=TEXT lines that AuditConsole builds from a set of audit figures. One sample goes
 * through ListingFigureLines and then, with three states of its optional summary, through
 * FigureLines. The summary's lines are expected between a fixed head and a fixed tail, and whole
 * lists are compared, so a changed order fails just as a changed text does.
 */
#include "audit/auditconsole.h"

#include <gtest/gtest.h>

namespace {

Decimal amount(const char* text)
{
    return Decimal::Parse(QString::fromLatin1(text)).value();
}

TAuditFigures sample()
{
    TAuditFigures f;
    f.listedCount = 304;
    f.listedTotal = amount("53629.74");
    f.listedDiscount = amount("1069.90");
    f.listed5102 = amount("30448.22");
    // The third decimal is a half: the line expected for it reads 23.168,33, so the text form
    // rounds it up.
    f.listed5405 = amount("23168.325");
    f.databaseTotal = amount("53317.30");
    f.bookCount = 298;
    f.countDifference = -6;
    f.bookTotal = amount("52181.29");
    f.bookDifference = amount("-13.20");
    f.bookDiscount = amount("1064.15");
    f.bookDiscountShare = amount("4");
    f.generalTotal = amount("52237.34");
    f.terminalCount = 1;
    return f;
}

}

// verixa-cli's NAME=TEXT lines: the window's label names and number formats
// (grouped only for the listing's discount and CFOP totals), in the order a
// comparison first sets them; the summary's lines once the book was
// compared, its difference only when the totals differ.
TEST(FigureLines, NamesFormatsAndOrder)
{
    const QStringList listing = {"LBContXML=304", "LBTotNFCe=53629,74", "Lbdesc=1.069,90", "LBTot_5102=30.448,22",
                                 "LBTot_5405=23.168,33"};
    EXPECT_EQ(AuditConsole::ListingFigureLines(sample()), listing);

    const QStringList head = {"LBContXML=304", "LBContBD=298", "LBContDif=-6", "LBTotNFCe=53629,74",
                              "Lbdesc=1.069,90", "LBTot_5102=30.448,22", "LBTot_5405=23.168,33",
                              "LBTotalNFCeBD=53317,30", "LBTotalLivroSaida=52181,29", "LBDifXMLxLivro=-13,20",
                              "Label3=1064,15", "Label22=4,00"};
    const QStringList tail = {"LBToltalNFCe=52237,34", "LBQtde=1"};
    struct Case {
        const char* what;
        std::optional<TAuditFigures::Summary> summary;
        // Label23 is expected only where the last member of the summary is true; its -13,20 is
        // 52181.29 less 52194.49. In the false case the totals lie a thousandth apart, and both
        // print as 10,00.
        QStringList middle;
    } cases[] = {
        {"book not compared", std::nullopt, {}},
        {"totals differ", TAuditFigures::Summary{"CAIXA01", amount("52181.29"), amount("52194.49"), true},
         {"Label15=52181,29", "Label18=52194,49", "Label23=-13,20", "LBNomeTerminal=CAIXA01"}},
        {"totals agree", TAuditFigures::Summary{"CAIXA01", amount("10"), amount("10.001"), false},
         {"Label15=10,00", "Label18=10,00", "LBNomeTerminal=CAIXA01"}},
    };
    for (const Case& c : cases) {
        TAuditFigures f = sample();
        f.summary = c.summary;
        EXPECT_EQ(AuditConsole::FigureLines(f), head + c.middle + tail) << c.what;
    }
}
