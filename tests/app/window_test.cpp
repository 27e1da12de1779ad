/*
 * Drives the main window without a database and checks what a user would see: captions, sizes,
 * grid layout and colours, audit amounts, the status window and error messages. Each window test
 * builds a Frame, which routes the window's own messages to one recorder and uncaught or command
 * errors to another, then acts on the window and reads back its controls or the recorded calls.
 * The error display is shared by the whole process, so whoever sets it must reset it before the
 * recorder goes away. The remaining tests cover the application's handling of uncaught errors and
 * the dotted version text.
 */
#include "scriptedui.h"

#include "app/filelistbox.h"
#include "app/frmprincipal.h"
#include "app/frmstatus.h"
#include "app/griddelegates.h"
#include "app/programversion.h"
#include "app/verixaapplication.h"
#include "audit/auditfigures.h"
#include "base/inifile.h"
#include "base/stringgrid.h"
#include "base/verixaerror.h"
#include "db/dm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A window over a data module that is not connected (the frame alone).
struct Frame {
    TDM dm;
    TScriptedUi ui;
    TScriptedUi errors;  // the default error display while the frame lives
    QTemporaryDir dir;
    // Declared last, so it is destroyed first, while the data module, the recorders and the folder
    // it was given still exist.
    std::unique_ptr<TfrmPrincipal> window;

    // The body runs before the members are destroyed, so the error display no longer points at the
    // recorder when that goes.
    ~Frame() { DefaultErrorDisplay::SetMessages(nullptr); }
    Frame()
    {
        // Set before the window is built, so an error raised during its construction is recorded
        // too.
        DefaultErrorDisplay::SetMessages(&errors);
        TWindowServices services;
        services.Messages = &ui;
        services.FileDialogs = &ui;
        services.ConfIniPath = dir.filePath("Conf.ini");
        window = std::make_unique<TfrmPrincipal>(dm, services);
    }
};

TEST(Window, EveryNamedControlCarriesItsCaption)
{
    Frame f;
    struct Case {
        const char* name;
        // Compared as stored, including the "&" of a shortcut. A hex escape swallows every hex
        // digit after it, so a literal is split where the next letter is one, as in "\xB3" "digo"
        // or "\x87" "A:".
        QString text;
    } cases[] = {
        {"btnImportarXML", "Carregar XML"},
        {"BitBtn1", "&Sair"},
        {"BitBtn2", "&Sair"},
        {"Button3", "Comparar BD x XML"},
        {"SpeedButton1", "Localizar"},
        {"Button2", "Gerar CSV"},
        {"SpeedButton2", "Limpar"},
        {"CBCad_CodBarra", QString::fromUtf8("Cadastrar produto localizado pelo c\xC3\xB3" "digo de barra")},
        {"CBCadProd_RELAC", QString::fromUtf8("Cadastrar produto n\xC3\xA3o relacionado pelo cod. do fornec")},
        {"CBCadProd_Trib", "Colocar no novo cadastrar todos produto como tributado"},
        {"LBNomeTerminal", "TERMINAL"},
        {"LBContBD", "0"},
        {"LBContXML", "0"},
        {"LBContDif", "0"},
        {"LBQtde", "0"},
        {"LBTotNFCe", "0,00"},
        {"Lbdesc", "0,00"},
        {"LBTot_5405", "0,00"},
        {"LBTot_5102", "0,00"},
        {"LBTotalNFCeBD", "0,00"},
        {"LBTotalLivroSaida", "0,00"},
        {"LBDifXMLxLivro", "0,00"},
        {"Label3", "0,00"},
        {"Label22", "0,00"},
        {"LBToltalNFCe", "0,00"},
        {"Label15", "0,00"},
        {"Label18", "0,00"},
        {"Label23", "0,00"},
        {"LBDiferencaCaption", QString::fromUtf8("DIFEREN\xC3\x87" "A:")},
    };
    for (const Case& c : cases) {
        // The lookup goes by object name at any depth, so renaming a control breaks this test even
        // if its caption stays.
        QWidget* w = f.window->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        QString text;
        // Check boxes are abstract buttons too, so these two casts cover every control in the
        // table. A control of another type would leave the text empty and fail the comparison.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        EXPECT_EQ(text, c.text) << c.name;
    }
    // These controls have no caption to compare; only their presence under the name is checked.
    for (const char* name : {"PageControl1", "TabSheet1", "TabSheet2", "trvwNFe", "ListBox1", "DBGrid1", "DTi",
                             "DTf", "Edit1", "StringGrid1", "StringGrid2", "FileListBox1", "Memo1", "Panel2",
                             "sStatusBar1"})
        EXPECT_NE(f.window->findChild<QWidget*>(name), nullptr) << name;

    EXPECT_EQ(f.window->PageControl1->tabText(0), "NF-e");
    EXPECT_EQ(f.window->PageControl1->tabText(1), "NFC-e");
    EXPECT_EQ(f.window->DTi->displayFormat(), "dd/MM/yyyy");
    EXPECT_FALSE(f.window->PanelCadastro->isEnabled());
    EXPECT_FALSE(f.window->Label23->isVisibleTo(f.window.get()));
    EXPECT_FALSE(f.window->LBDiferencaCaption->isVisibleTo(f.window.get()));
    EXPECT_FALSE(f.window->LBTotalNFCeBD->isVisibleTo(f.window.get()));
    f.window->show();  // the layout fits the client area it is given
    EXPECT_EQ(f.window->size(), QSize(1129, 744));
    EXPECT_EQ(f.window->StatusPanel(0)->width(), 500);
}

TEST(Window, StringGridsKeepTheirColumnsRowsAndHeaders)
{
    Frame f;
    struct Case {
        QTableView* view;
        const int* widths;
        int columns;
    } cases[] = {
        {f.window->StringGrid1, TfrmPrincipal::StringGrid1Widths, 13},
        {f.window->StringGrid2, TfrmPrincipal::StringGrid2Widths, 18},
    };
    // Models attached later (the NFC-e page's own) get the same layout.
    TStringGrid other1(13, 2), other2(18, 2);
    // Round 0 checks the models the window starts with, round 1 the ones attached in their place,
    // both against the same width tables.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) f.window->AttachStringGrids(other1, other2);
        for (const Case& c : cases) {
            // Stops the test on a wrong count, because the loop below indexes the width array up
            // to that number of columns.
            ASSERT_EQ(c.view->model()->columnCount(), c.columns);
            for (int col = 0; col < c.columns; ++col) EXPECT_EQ(c.view->columnWidth(col), c.widths[col]) << col;
            EXPECT_EQ(c.view->rowHeight(0), 24);
            EXPECT_EQ(c.view->editTriggers(), QAbstractItemView::NoEditTriggers);
        }
    }
    // The layout checks would also pass on the old models, so the swap itself is confirmed here.
    EXPECT_EQ(f.window->StringGrid1->model(), &other1);
    EXPECT_EQ(f.window->StringGrid2Model(), &other2);
}

TEST(Window, ComparisonGridColours)
{
    QPalette palette;
    const QColor base = palette.color(QPalette::Base), highlight = palette.color(QPalette::Highlight);
    // The rows fix an order of precedence: a header cell is grey even if selected or reading
    // "DIF"; then "<- DIF" is red with white text, selected or not; then selection; then the
    // column. Columns 0 and 7 are green, 9 and 15 blue, while 8 and 16 keep the base colour.
    struct Case {
        const char* text;
        int column;
        bool header, selected;
        QColor background, textColor;
    } cases[] = {
        {"<- DIF", 17, false, false, QColor(255, 0, 0), Qt::white},
        {"<- DIF", 17, false, true, QColor(255, 0, 0), Qt::white},
        {"NFCe BD", 0, true, false, QColor(192, 192, 192), palette.color(QPalette::Text)},
        {"DIF", 17, true, true, QColor(192, 192, 192), palette.color(QPalette::Text)},
        {"12", 0, false, false, QColor(192, 220, 192), palette.color(QPalette::Text)},
        {"12", 7, false, false, QColor(192, 220, 192), palette.color(QPalette::Text)},
        {"", 8, false, false, base, palette.color(QPalette::Text)},
        {"12", 9, false, false, QColor(166, 202, 240), palette.color(QPalette::Text)},
        {"12", 15, false, false, QColor(166, 202, 240), palette.color(QPalette::Text)},
        {"1,00", 16, false, false, base, palette.color(QPalette::Text)},
        {"12", 3, false, true, highlight, palette.color(QPalette::HighlightedText)},
    };
    for (const Case& c : cases) {
        // Both functions are static and take the palette as an argument, so the colours are
        // checked without painting a cell.
        EXPECT_EQ(TComparisonGridDelegate::CellBackground(c.text, c.column, c.header, c.selected, palette),
                  c.background)
            << c.text << " col " << c.column;
        EXPECT_EQ(TComparisonGridDelegate::CellTextColor(c.text, c.header, c.selected, palette), c.textColor)
            << c.text << " col " << c.column;
    }
}

// The audit's figures land on the labels of the form, each in its number
// format (counts plain, the listing's discount and CFOP totals grouped, the
// other amounts with two decimals and no grouping); the summary panel keeps
// its form's texts until a comparison reached the output book, and the
// difference shows only when the totals differ.
TEST(Window, AuditFiguresLandOnTheirLabels)
{
    Frame f;
    // Parsed from text rather than given as floating-point numbers, so each amount is exact. The
    // input uses a decimal point, the labels a comma.
    auto amount = [](const char* text) { return Decimal::Parse(QString::fromLatin1(text)).value(); };
    auto text = [&](const char* name) { return f.window->findChild<QLabel*>(name)->text(); };
    TAuditFigures figures;
    figures.listedCount = 304;
    figures.listedTotal = amount("53629.74");
    figures.listedDiscount = amount("1069.90");
    figures.listed5102 = amount("30448.22");
    // Three decimals on purpose: 23168.325 must appear as 23.168,33. The tie goes up, where
    // rounding to the even digit would give 23.168,32.
    figures.listed5405 = amount("23168.325");
    figures.databaseTotal = amount("53317.30");
    figures.bookCount = 298;
    // The figures are handed over finished: the window shows this -6 and does not need to work out
    // 298 - 304 itself.
    figures.countDifference = -6;
    figures.bookTotal = amount("52181.29");
    figures.bookDifference = amount("-13.20");
    figures.bookDiscount = amount("1064.15");
    figures.bookDiscountShare = amount("4");
    figures.generalTotal = amount("52237.34");
    figures.terminalCount = 1;
    // No summary is set yet, so the terminal name, Label15 and Label18 must still show the form's
    // own texts.
    f.window->ShowAuditFigures(figures);
    // isHidden: the NFC-e page is not the current tab, so nothing on it is
    // visible; what matters is whether the label itself is hidden.
    const std::pair<const char*, const char*> shown[] = {
        {"LBContXML", "304"},          {"LBTotNFCe", "53629,74"},         {"Lbdesc", "1.069,90"},
        {"LBTot_5102", "30.448,22"},   {"LBTot_5405", "23.168,33"},       {"LBTotalNFCeBD", "53317,30"},
        {"LBContBD", "298"},           {"LBContDif", "-6"},               {"LBTotalLivroSaida", "52181,29"},
        {"LBDifXMLxLivro", "-13,20"},  {"Label3", "1064,15"},             {"Label22", "4,00"},
        {"LBToltalNFCe", "52237,34"},  {"LBQtde", "1"},
        {"LBNomeTerminal", "TERMINAL"}, {"Label15", "0,00"},              {"Label18", "0,00"},
    };
    for (const auto& [name, expected] : shown) EXPECT_EQ(text(name), expected) << name;
    EXPECT_TRUE(f.window->Label23->isHidden());

    struct Case {
        bool differ;
        const char* difference;  // Label23 once shown
    } cases[] = {{true, "-13,20"}, {false, "-13,20"}};
    // The shown state must be tried before the hidden one: the second pass then proves that the
    // labels are hidden again, not merely left as they were.
    for (const Case& c : cases) {
        // The two totals are the same in both passes (52181.29 - 52194.49 = -13.20) and only the
        // flag changes. Visibility therefore follows the flag, not the amounts, and Label23 keeps
        // its text while hidden.
        figures.summary = TAuditFigures::Summary{"CAIXA02", amount("52181.29"), amount("52194.49"), c.differ};
        f.window->ShowAuditFigures(figures);
        EXPECT_EQ(text("LBNomeTerminal"), "CAIXA02");
        EXPECT_EQ(text("Label15"), "52181,29");
        EXPECT_EQ(text("Label18"), "52194,49");
        EXPECT_EQ(text("Label23"), c.difference);
        EXPECT_EQ(f.window->Label23->isHidden(), !c.differ);
        EXPECT_EQ(f.window->LBDiferencaCaption->isHidden(), !c.differ);
    }
}

TEST(Window, StatusWindowShowsAndHidesTheProgressText)
{
    Frame f;
    f.window->show();  // without a database: the shown state stops at the terminals
    // Exactly one error: the comparison is with the whole list, so a second message on showing the
    // window would fail it.
    EXPECT_EQ(f.errors.Texts(TScriptedUi::Kind::Error), std::vector<QString>{"Database name is missing"});
    EXPECT_EQ(f.window->frmStatus(), nullptr);  // created on first use
    f.window->Status("Aguarde, alimentando tabela");
    // Fetched only after the first Status call, because the pointer is null until then.
    TfrmStatus* status = f.window->frmStatus();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->size(), QSize(439, 55));
    EXPECT_EQ(status->lbl1->text(), "Aguarde...");
    EXPECT_EQ(status->lblStatus->text(), "Aguarde, alimentando tabela");
    EXPECT_TRUE(status->lblStatus->font().bold());
    // An empty text hides the status window but does not destroy it, so the pointer held here
    // stays valid for the checks below.
    f.window->Status("");
    EXPECT_FALSE(status->isVisible());
    f.window->Status("Comparando com banco de dados: 000000001");
    EXPECT_EQ(f.window->frmStatus(), status);  // the one instance, shown again
    EXPECT_TRUE(status->isVisible());
    f.window->Status(QString());
}

TEST(Window, CommandsDoNotNestAndErrorsLeaveTheWindowUsable)
{
    Frame f;
    TScriptedUi& errors = f.errors;
    int inner = 0;
    // Starts as true so that the later check for false proves the inner call returned and was
    // refused.
    bool nested = true;
    EXPECT_TRUE(f.window->RunCommand([&] {
        EXPECT_TRUE(f.window->Busy());
        // While a command runs, a second RunCommand returns false without calling its function, so
        // inner stays 0. The outer command still completes and returns true.
        nested = f.window->RunCommand([&] { ++inner; });
        // A click arriving while the status window lets events through.
        f.window->Button3->click();
    }));
    EXPECT_FALSE(nested);
    EXPECT_EQ(inner, 0);

    EXPECT_FALSE(f.window->RunCommand([] { throw VerixaError("Unable to write to C:\\Windows\\Conf.ini"); }));
    // The busy state must be cleared on the error path too; otherwise every later command would be
    // refused as nested.
    EXPECT_FALSE(f.window->Busy());
    // Errors that are not a VerixaError are handled the same way: RunCommand returns false and
    // shows their text.
    EXPECT_FALSE(f.window->RunCommand([] { throw std::runtime_error("falhou"); }));
    EXPECT_TRUE(f.window->RunCommand([&] { ++inner; }));
    EXPECT_EQ(inner, 1);

    // Two messages for the two throwing commands. The refused nested call and the click on Button3
    // add none to this recorder.
    ASSERT_EQ(errors.Calls.size(), 2u);
    EXPECT_EQ(errors.Calls[0].kind, TScriptedUi::Kind::Error);
    EXPECT_EQ(errors.Calls[0].caption, "Verixa Brumo NFC-e");
    EXPECT_EQ(errors.Calls[0].text, "Unable to write to C:\\Windows\\Conf.ini");
    EXPECT_EQ(errors.Calls[1].text, "falhou");
}

TEST(Window, SairClosesTheWindowButNotInTheMiddleOfACommand)
{
    Frame f;
    f.window->show();
    ASSERT_TRUE(f.window->isVisible());
    // A close request handled while a command lets events through waits.
    f.window->RunCommand([&] { f.window->close(); });
    // The refused close is not carried out later: the window is still open after the command has
    // ended, and it takes a new request, here the button, to close it.
    EXPECT_TRUE(f.window->isVisible());
    f.window->BitBtn2->click();
    EXPECT_FALSE(f.window->isVisible());
}

// An object whose event handler fails, as a handler outside the window's
// commands might.
class Failing : public QObject {
public:
    int handled = 0;
    bool event(QEvent* e) override
    {
        // Other event types go to the base class, so only the test's own User events are counted.
        if (e->type() != QEvent::User) return QObject::event(e);
        ++handled;
        if (handled == 1) throw VerixaError("Arquivo NFe Inv\xC3\xA1lido");
        if (handled == 2) throw std::logic_error("other");
        // From the third event on the handler succeeds, which shows that the two errors before did
        // not stop delivery.
        return true;
    }
};

TEST(DefaultErrorDisplay, ShowsTheTextOfAnyUncaughtErrorAndGoesOn)
{
    // sendEvent passes through the application object, so the errors below are caught only if the
    // test program runs in a TVerixaApplication. With another type they would escape, hence the
    // ASSERT.
    ASSERT_NE(qobject_cast<TVerixaApplication*>(QCoreApplication::instance()), nullptr);
    TScriptedUi errors;
    DefaultErrorDisplay::SetMessages(&errors);
    Failing target;
    for (int i = 0; i < 3; ++i) {
        // sendEvent does not take ownership, so the event can live on the stack. The posted one
        // below must be on the heap, because the queue deletes it.
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&target, &e);
    }
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    // Reset before the local recorder goes out of scope.
    DefaultErrorDisplay::SetMessages(nullptr);

    // Three events sent and one posted. The first two throw, so four are handled but only two
    // texts are recorded.
    EXPECT_EQ(target.handled, 4);
    std::vector<QString> expected = {QString::fromUtf8("Arquivo NFe Inv\xC3\xA1lido"), "other"};
    EXPECT_EQ(errors.Texts(TScriptedUi::Kind::Error), expected);
    for (const auto& call : errors.Calls) EXPECT_EQ(call.caption, "Verixa Brumo NFC-e");
}

TEST(ProgramVersion, DotsGoBeforeTheSecondFourthAndSixthCharacters)
{
    struct Case {
        QString digits, dotted;
    } cases[] = {{"1011", "1.0.1.1"}, {"1000", "1.0.0.0"}, {"210035", "2.1.0.035"}, {"1", "1"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(DottedVersion(c.digits), c.dotted) << c.digits.toStdString();
}

}
