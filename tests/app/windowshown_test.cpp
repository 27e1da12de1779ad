/*
 * Opens the real main window over the suite's test database and checks what a user would see:
 * caption, pages, terminals, period, XML import, the findings of a comparison and the PDF report.
 * The fixture seeds the terminals, and Show builds the window around scripted dialogs, a temporary
 * Conf.ini and a fixed date. Rows and settings that the opening depends on must therefore be
 * written before Show. After that the tests click buttons and read back widgets, database rows,
 * the settings file and the recorded dialog calls, with error messages kept in a recorder of their
 * own.
 */
#include "scriptedui.h"

#include "app/frmprincipal.h"
#include "app/programversion.h"
#include "app/verixaapplication.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "db/dm.h"
#include "fbtestdb.h"
#include "purchasexml.h"

#include "app/filelistbox.h"
#include "db/fbconnection.h"
#include "demogen.h"
#include "findingsdemo.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The main window shown over the suite's back-office database, with a
// settings file of its own and a chosen "today".
class WindowShown : public FirebirdSuite {
protected:
    void SetUp() override
    {
        FirebirdSuite::SetUp();
        // A skip or fatal failure inside the base SetUp only leaves that function, so it has to be
        // checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        // The terminals go in out of NREG order and with all three states of desativar. NULL and
        // 'NAO' count as active and 'SIM' does not, so the grid should show 1 and then 3.
        BackOfficeDb().Execute(QStringList{
            "delete from empresa", "delete from conftela", "delete from terminal",
            "insert into terminal (nreg, terminal, endereco, desativar) values (3, 'CAIXA 03', 'localhost:/pdv3.fdb', 'NAO')",
            "insert into terminal (nreg, terminal, endereco, desativar) values (1, 'CAIXA 01', 'localhost:/pdv1.fdb', NULL)",
            "insert into terminal (nreg, terminal, endereco, desativar) values (2, 'CAIXA 02', 'localhost:/pdv2.fdb', 'SIM')",
        });
        // Errors get a separate recorder, so a test can tell an error shown by the default display
        // from a dialog the window opened itself.
        DefaultErrorDisplay::SetMessages(&errors);
    }
    void TearDown() override
    {
        // The display holds a pointer to a member of this fixture and must let go of it before the
        // fixture is destroyed. The window goes before the base class tears down what it runs on.
        DefaultErrorDisplay::SetMessages(nullptr);
        window.reset();
        FirebirdSuite::TearDown();
    }

    TfrmPrincipal& Show(QDate today)
    {
        ProgramVersion = "1011";
        TWindowServices services;
        services.Messages = &ui;
        services.FileDialogs = &ui;
        services.ConfIniPath = dir.filePath("Conf.ini");
        services.Today = [today] { return today; };
        window = std::make_unique<TfrmPrincipal>(Dm(), services);
        // Leftover text placed before the window is shown, so that an empty memo afterwards proves
        // that showing it clears the memo.
        window->Memo1->setPlainText("linha antiga");
        window->show();
        return *window;
    }
    TIniFile Ini() const { return TIniFile(dir.filePath("Conf.ini")); }

    QTemporaryDir dir;
    TScriptedUi ui;
    TScriptedUi errors;
    // Declared after dir and ui, so it is destroyed before them; its services hold the address of
    // ui.
    std::unique_ptr<TfrmPrincipal> window;
};

TEST_F(WindowShown, CaptionPagesTerminalsSwitchesAndStatusBar)
{
    BackOfficeDb().Execute(QStringList{
        "insert into empresa (codigo, nome, cpf_cgc) values (1, 'MERCADO BOM PRECO LTDA', '12345678000190')",
        "insert into conftela (sigla, status) values ('IMPXML_CAD_BARRA', 'SIM')",
        "insert into conftela (sigla, status) values ('IMPXML_CAD_P', 'sim')",
    });
    TfrmPrincipal& w = Show(QDate(2025, 1, 10));

    EXPECT_EQ(w.windowTitle(), "BRUMO VERIXA v 1.0.1.1");
    EXPECT_EQ(ProgramVersion, "1.0.1.1");
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);
    EXPECT_TRUE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabSheet1)));
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());

    // Active terminals in NREG order, the first selected.
    QAbstractItemModel* terminals = w.DBGrid1->model();
    ASSERT_EQ(terminals->rowCount(), 2);
    EXPECT_EQ(terminals->index(0, 0).data().toString(), "CAIXA 01");
    EXPECT_EQ(terminals->index(1, 0).data().toString(), "CAIXA 03");
    EXPECT_EQ(terminals->index(1, 1).data().toString(), "localhost:/pdv3.fdb");
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 0);
    EXPECT_EQ(Dm().TBTerminal.FieldByName("ENDERECO").AsString(), "localhost:/pdv1.fdb");
    // Choosing another row makes it the terminal of the audit.
    w.DBGrid1->selectRow(1);
    // The dataset's current record follows the grid's selection, and later commands read the
    // terminal from that record.
    EXPECT_EQ(Dm().TBTerminal.FieldByName("TERMINAL").AsString(), "CAIXA 03");

    // "SIM" only: lower case and a missing row count as off.
    struct Switch {
        QCheckBox* box;
        bool on;
    } switches[] = {{w.CBCad_CodBarra, true}, {w.CBCadProd_RELAC, false}, {w.CBCadProd_Trib, false}};
    for (const Switch& s : switches) {
        EXPECT_EQ(s.box->isChecked(), s.on) << s.box->objectName().toStdString();
        // isEnabledTo looks at the box only up to the panel, so a disabled panel or page around it
        // would not hide the box's own state.
        EXPECT_EQ(s.box->isEnabledTo(w.PanelCadastro), s.on) << s.box->objectName().toStdString();
    }

    EXPECT_EQ(w.StatusPanel(0)->text(), "MERCADO BOM PRECO LTDA");
    EXPECT_EQ(w.StatusPanel(1)->text(), BackOfficeDb().Name());
    EXPECT_TRUE(errors.Calls.empty());
    EXPECT_TRUE(ui.Calls.empty());
}

TEST_F(WindowShown, PeriodFromTodayAndFromTheSettingsFile)
{
    // With no saved date the period is the whole month before today: 10/03/2024 gives 01/02 to
    // 29/02. 31/12/2023 checks that stepping back from a 31st lands in November, which has 30
    // days. Start and end fall back separately, as "saved start only" shows.
    struct Case {
        const char* name;
        QDate today;
        QString dataIni, dataFin;
        QDate dti, dtf;
    } cases[] = {
        {"January", {2025, 1, 10}, "", "", {2024, 12, 1}, {2024, 12, 31}},
        {"leap February", {2024, 3, 10}, "", "", {2024, 2, 1}, {2024, 2, 29}},
        {"December", {2023, 12, 31}, "", "", {2023, 11, 1}, {2023, 11, 30}},
        {"saved start only", {2024, 3, 10}, "05/05/2023", "", {2023, 5, 5}, {2024, 2, 29}},
        {"saved period", {2024, 3, 10}, "01/06/2023", "30/06/2023", {2023, 6, 1}, {2023, 6, 30}},
    };
    for (const Case& c : cases) {
        // Both keys are written in each pass, empty ones too, or a date saved by an earlier case
        // would carry over into the next.
        Ini().WriteString("NFE", "DATA_INI", c.dataIni);
        Ini().WriteString("NFE", "DATA_FIN", c.dataFin);
        TfrmPrincipal& w = Show(c.today);
        EXPECT_EQ(w.DTi->date(), c.dti) << c.name;
        EXPECT_EQ(w.DTf->date(), c.dtf) << c.name;
        // PeriodStart and PeriodEnd keep the text as read from the settings, so they stay empty
        // where the date box shows a default.
        EXPECT_EQ(w.PeriodStart, c.dataIni) << c.name;
        EXPECT_EQ(w.PeriodEnd, c.dataFin) << c.name;
        window.reset();
    }
    EXPECT_TRUE(errors.Calls.empty());
}

TEST_F(WindowShown, AnInvalidSavedDateIsShownAndTheWindowStillOpens)
{
    BackOfficeDb().Execute("insert into empresa (codigo, nome) values (1, 'EMPRESA')");
    // Well formed as text but not a day of the calendar, so the conversion itself has to fail.
    Ini().WriteString("NFE", "DATA_INI", "31/02/2024");
    TfrmPrincipal& w = Show(QDate(2024, 3, 10));
    ASSERT_EQ(errors.Calls.size(), 1u);
    EXPECT_EQ(errors.Calls[0].text, "'31/02/2024' is not a valid date");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.DTi->date(), QDate(2024, 2, 1));  // the default, set before
    EXPECT_TRUE(w.StatusPanel(0)->text().isEmpty());  // the later steps did not run
    // Both active terminals are listed, so filling the grid does not depend on the step that
    // failed.
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 2);
    EXPECT_FALSE(w.Busy());
}

TEST_F(WindowShown, NoCompanyRowLeavesTheCompanyPanelEmptyWithoutAMessage)
{
    TfrmPrincipal& w = Show(QDate(2025, 6, 1));
    EXPECT_TRUE(w.StatusPanel(0)->text().isEmpty());
    EXPECT_EQ(w.StatusPanel(1)->text(), BackOfficeDb().Name());
    EXPECT_TRUE(errors.Calls.empty());
    EXPECT_TRUE(ui.Calls.empty());
}

TEST_F(WindowShown, ProgramVersionWithoutVersionInformation)
{
    // Built by hand because Show would set the version back to "1011". Each digit becomes one part
    // of the version.
    ProgramVersion = "1000";
    TWindowServices services;
    services.Messages = &ui;
    services.ConfIniPath = dir.filePath("Conf.ini");
    window = std::make_unique<TfrmPrincipal>(Dm(), services);
    window->show();
    EXPECT_EQ(window->windowTitle(), "BRUMO VERIXA v 1.0.0.0");
}

// "Carregar XML": the chosen file is listed, imported, shown as a tree and
// reported; the terminal grid of the NFC-e page keeps its rows; a cancelled
// dialog changes nothing.
TEST_F(WindowShown, CarregarXmlImportsTheChosenFileAndKeepsTheTerminalGrid)
{
    // The purchase tables start empty so that the queries below, which name no document, can only
    // meet the invoice imported here.
    BackOfficeDb().Execute(QStringList{
        "delete from lancnf2", "delete from lancnf1", "delete from fornec",
        "insert into empresa (codigo, nome, cpf_cgc, estado) values (1, 'MERCADO BOM PRECO LTDA', '12345678000190', 'MG')",
    });
    PurchaseXml::Invoice inv;
    inv.number = 4321;
    inv.emitter.cnpj = "98765432000110";
    inv.emitter.name = "DISTRIBUIDORA DEMO";
    inv.recipient.cnpj = "12345678000190";
    inv.recipient.name = "MERCADO BOM PRECO LTDA";
    PurchaseXml::Item item;
    item.code = "X-1";
    item.name = "CAFE 500G";
    inv.items = {item};
    const QString file = dir.filePath("compra.xml");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PurchaseXml::Document(inv));
    }
    Ini().WriteString("NFE", "CAMINHOIMP_XML", dir.path() + "/");
    TfrmPrincipal& w = Show(QDate(2026, 12, 1));
    ASSERT_EQ(w.DBGrid1->model()->rowCount(), 2);

    // One queued path answers one open dialog. The later click without a queued path is the
    // cancelled case.
    ui.Files.push_back(file);
    w.btnImportarXML->click();
    EXPECT_EQ(ui.Texts(TScriptedUi::Kind::OpenFile), std::vector<QString>{dir.path() + "/"});
    EXPECT_EQ(ui.Texts(TScriptedUi::Kind::Message), std::vector<QString>{"Importação completada "});
    ASSERT_EQ(w.ListBox1->count(), 1);
    EXPECT_EQ(w.ListBox1->item(0)->text(), "compra.xml");
    EXPECT_GT(w.trvwNFe->topLevelItemCount(), 10);
    // The invoice number 4321 is stored padded to nine digits, and the settings file remembers it
    // in the same form.
    EXPECT_EQ(BackOfficeDb().QueryValue("select ndoc from lancnf1").AsString(), "000004321");
    EXPECT_EQ(Ini().ReadString("NFE", "NDOC_XML"), "000004321");
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 2);

    // Cancelled: the saved folder stays, nothing else happens.
    const int treeItems = w.trvwNFe->topLevelItemCount();
    w.btnImportarXML->click();
    EXPECT_EQ(Ini().ReadString("NFE", "CAMINHOIMP_XML"), dir.path() + "/");
    EXPECT_EQ(w.ListBox1->count(), 1);
    EXPECT_EQ(w.trvwNFe->topLevelItemCount(), treeItems);

    // The same file again: refused as already imported.
    ui.Files.push_back(file);
    w.btnImportarXML->click();
    // The recorder keeps the messages of the whole test, so only the last one belongs to this
    // click.
    EXPECT_EQ(ui.Texts(TScriptedUi::Kind::Message).back(), "Nota: 000004321 Já importada, VERIFIQUE!");
    EXPECT_EQ(BackOfficeDb().QueryValue("select count(*) from lancnf1").AsInteger(), 1);
}

// "Comparar BD x XML" on the demo's folder and databases: the list under the
// grids holds the findings the demo planted, in their order, and selecting
// one explains it with the difference of the comparison it accounts for.
TEST_F(WindowShown, ComparisonListsTheFindingsAndExplainsTheSelectedOne)
{
    BackOfficeDb().Execute("delete from terminal");  // the demo brings its own
    DemoGen::Data data = DemoGen::Generate(DemoGen::Options{});
    DemoGen::PlantFindings(data);
    // Set before the loaders run, since they take data as it stands at that moment.
    data.options.posDatabase = PosDb().Name();
    // Both pairs must have the same type to share one list, so the two loaders need the same
    // signature.
    for (auto [db, load] : {std::pair{&PosDb(), &DemoGen::LoadPos}, std::pair{&BackOfficeDb(), &DemoGen::LoadBackOffice}}) {
        FbConnection c;
        FbTestServer::Login(c);
        c.SetDatabaseName(db->Name());
        load(data, c);
        c.Disconnect();
    }
    const QString xml = dir.filePath("xml");
    ASSERT_TRUE(QDir().mkpath(xml));
    DemoGen::WriteXmlFiles(data, xml);
    DemoGen::WriteFindingFiles(data, xml);

    TfrmPrincipal& w = Show(data.periodEnd());
    w.Edit1->setText(xml);
    w.FileListBox1->SetDirectory(xml);
    // Replaces the default period, which would be the month before the date given to Show, with
    // the period the demo data covers.
    w.DTi->setDate(data.periodStart());
    w.DTf->setDate(data.periodEnd());
    w.Button3->click();

    // These widgets are looked up by object name, so renaming one in the window makes the lookup
    // return null and stops the test at the assertion.
    auto* list = w.findChild<QListWidget*>("ListAchados");
    auto* memo = w.findChild<QPlainTextEdit*>("MemoAchado");
    ASSERT_TRUE(list && memo);
    QStringList lines;
    for (int row = 0; row < list->count(); ++row) lines.append(list->item(row)->text());
    EXPECT_EQ(lines, DemoGen::FindingLines(data));
    QStringList explained;
    for (int row = 0; row < list->count(); ++row) {
        list->setCurrentRow(row);
        explained.append(memo->toPlainText());
        EXPECT_FALSE(explained.back().isEmpty()) << lines[row].toStdString();
    }
    EXPECT_EQ(explained.filter("ainda consta no livro de saída").size(), 1) << "the cancelled sale still sold";
    // Picks the contingency finding whose line ends in PENDENTE. The index is asserted before it
    // is used, because indexOf gives -1 when nothing matches.
    const qsizetype pending = lines.indexOf(QRegularExpression("^CONTINGENCIA;.*;PENDENTE$"));
    ASSERT_GE(pending, 0);
    EXPECT_TRUE(explained[pending].contains("ainda não tem autorização")) << explained[pending].toStdString();
    EXPECT_TRUE(explained[pending].contains("a venda não consta nele")) << explained[pending].toStdString();

    // "Relatório PDF" writes the report into the program's folder, made when
    // the machine has none yet.
    const QTemporaryDir root;
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing; the restore below relies on that difference.
    const QByteArray oldRoot = qgetenv("VERIXA_ROOT");
    qputenv("VERIXA_ROOT", root.path().toUtf8());
    const QString pdf = Paths::Local(Paths::NfceReport);
    ASSERT_TRUE(pdf.startsWith(root.path())) << pdf.toStdString();
    // The folder must be absent beforehand, otherwise the test could not show that the button
    // creates it.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(pdf).path()));
    w.findChild<QPushButton*>("BtnRelatorioPDF")->click();
    if (oldRoot.isNull()) qunsetenv("VERIXA_ROOT");
    else qputenv("VERIXA_ROOT", oldRoot);
    QFile report(pdf);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << pdf.toStdString();
    // A PDF file begins with these five bytes, so the check proves the kind of file without
    // depending on its contents.
    EXPECT_EQ(report.read(5), "%PDF-");
    EXPECT_EQ(ui.Texts(TScriptedUi::Kind::Message).back(), "Relatório gravado em " + QDir::toNativeSeparators(pdf));
}

}
