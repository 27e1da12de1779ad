// The company chooser on a real SQLite registry, with scripted message boxes
// and file dialogs; connections go to Firebird test databases on the loopback
// server.

#include "db/configpassword.h"
#include "app/frmultemp.h"
#include "base/paths.h"
#include "base/uiservices.h"
#include "db/bdutilsdbexpress.h"
#include "db/dm.h"
#include "fbtestdb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <deque>
#include <vector>

namespace {

// Records each box in place of showing it, so no modal box blocks the run. The three kinds share
// one list in the order they came, so an empty `boxes` means that nothing was shown through this
// service.
class ScriptedMessages : public IMessages {
public:
    struct Box { QString kind, caption, text; };
    std::vector<Box> boxes;
    std::deque<bool> answers;  // for Confirm; No when empty
    void ShowMessage(const QString& text) override { boxes.push_back({"message", QString(), text}); }
    void ShowError(const QString& caption, const QString& text) override { boxes.push_back({"error", caption, text}); }
    bool Confirm(const QString& caption, const QString& text) override
    {
        // Recorded before an answer is looked for, so a question no test scripted still leaves its
        // trace and can be found in `boxes`.
        boxes.push_back({"confirm", caption, text});
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Answers each request for a file with the next scripted path. Once the queue is empty the result
// is nullopt, the same as a scripted nullopt. The caption and the starting folder are kept; the
// third argument is not recorded.
class ScriptedFileDialogs : public IFileDialogs {
public:
    struct Call { QString caption, folder; };
    std::vector<Call> calls;
    std::deque<std::optional<QString>> answers;
    std::optional<QString> OpenFile(const QString& caption, const QString& initialFolder, const QString&) override
    {
        calls.push_back({caption, initialFolder});
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// One row of EMPRESAS without its id. A null QString is stored as SQL NULL and an empty one as an
// empty text; the cases on databases not given use both.
struct Company {
    QString razao, brumo_ip, brumo_db, frente_ip, frente_db;
};

const QString Password = QStringLiteral("Brumo#24");

// Runs SQL on the registry file through a connection of the test's own.
class RegistryFile {
public:
    explicit RegistryFile(QString path) : path_(std::move(path)) {}
    QVariantList Column(const QString& sql) const
    {
        // A failed query is reported and then gives an empty list, since next() is false on a
        // query that is not active. A test that expects an empty list therefore still fails
        // through the check on exec.
        QVariantList out;
        With([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            while (q.next()) out << q.value(0);
        });
        return out;
    }
    // Qt's SQLite driver runs one statement per call, so `sql` must hold just one; this goes for
    // the file with the table's definition too.
    void Exec(const QString& sql) const
    {
        With([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        });
    }
    void Insert(const Company& c) const
    {
        With([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.prepare("INSERT INTO EMPRESAS (razao, brumo_ip, brumo_db, frente_ip, frente_db) VALUES (?,?,?,?,?)");
            // Bound by position: this order must follow the column list of the INSERT. A null
            // string becomes a typed null variant so that the column receives NULL and not an
            // empty text.
            for (const QString& v : {c.razao, c.brumo_ip, c.brumo_db, c.frente_ip, c.frente_db})
                q.addBindValue(v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v));
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        });
    }
    // Opens a connection for the length of one call and hands it to `f`. What a test reads this
    // way is what is stored in the file, not what a window still holds in memory.
    template <typename F>
    void With(F f) const
    {
        // Qt keeps connections in a registry by name, and adding one under a name in use replaces
        // the earlier one. A random name keeps this connection apart from the window's and from
        // those of other calls.
        const QString name = QUuid::createUuid().toString();
        {
            // The inner block is needed: removeDatabase warns and breaks what is still in use if a
            // QSqlDatabase or a query on it is alive. The queries end with `f`, and `db` ends with
            // this block.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(path_);
            EXPECT_TRUE(db.open());
            f(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString path_;
};

// Sends a press and a release straight to `target`, whether or not its window is active. A key
// event that the target ignores goes on to its parent widgets, so the window can get a key sent to
// one of its controls.
void Key(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// One press per UTF-16 unit, with key code 0 and the character as the event's text, which is what
// a QLineEdit inserts. Unlike setText, this is treated as the user's input: a read-only box
// refuses it.
void Type(QWidget* target, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// A chooser over a registry file of the test's own.
class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        registryPath_ = dir_.filePath("multiemp.db");
        passwordFile_ = dir_.filePath("Verixa.ini");
        QFile ddl(QStringLiteral(VERIXA_TEST_DATA "/registry/empresas.sql"));
        ASSERT_TRUE(ddl.open(QIODevice::ReadOnly));
        // SQLite creates a missing file when it is first written, so this call makes both the
        // registry file and its table.
        Registry().Exec(QString::fromUtf8(ddl.readAll()));
    }
    // The window goes while the fixture is still whole: it was given pointers to the data module,
    // messages_ and files_, and callbacks that capture `this`.
    void TearDown() override { window_.reset(); }

    RegistryFile Registry() const { return RegistryFile(registryPath_); }
    // Tests that need no password leave this out; the settings file is then never written, which
    // the window must take as no password set.
    void SetPassword() { TConfigPassword(passwordFile_).Set(Password); }

    // Opens a window on the scripted services. endProgram and showError only record, so a test
    // goes on after the window has asked to quit. The assignment builds the new window before it
    // destroys the old one; tests that open several reset window_ in between so that two never
    // share the registry.
    TFrMultEmp& Open(TDM& dm)
    {
        TFrMultEmp::Services s;
        s.dm = &dm;
        s.messages = &messages_;
        s.fileDialogs = &files_;
        s.endProgram = [this](int code) { exitCodes_.push_back(code); };
        s.showError = [this](const QString& text) { errors_.push_back(text); };
        s.registryPath = registryPath_;
        s.passwordSettings = passwordFile_;
        window_ = std::make_unique<TFrMultEmp>(s);
        window_->show();
        return *window_;
    }
    TFrMultEmp& Open() { return Open(dm_); }

    // Reaches the editable page as a user does: the password is stored before the window opens,
    // then the page is shown, the password typed and Enter pressed. A hidden Edit3 is the sign of
    // success. The check is an EXPECT because an ASSERT cannot stand in a function that returns a
    // value.
    TFrMultEmp& Unlocked()
    {
        SetPassword();
        TFrMultEmp& w = Open();
        w.Button2->click();
        Type(w.Edit3, Password);
        Key(w.Edit3, Qt::Key_Return);
        EXPECT_TRUE(w.Edit3->isHidden());
        return w;
    }
    bool Showing(TFrMultEmp& w, QWidget* page) { return w.PageControl1->currentWidget() == page; }
    // The states in the order of the widgets given, to be compared as one list. isEnabled is also
    // false when a parent is disabled, so the result is what the user can really reach.
    std::vector<bool> Enabled(std::initializer_list<QWidget*> widgets)
    {
        std::vector<bool> r;
        for (QWidget* w : widgets) r.push_back(w->isEnabled());
        return r;
    }

    // Members are destroyed from the last to the first: window_ goes before the objects it points
    // to, and dir_ deletes its folder last.
    QTemporaryDir dir_;
    QString registryPath_, passwordFile_;
    TDM dm_;
    ScriptedMessages messages_;
    ScriptedFileDialogs files_;
    std::vector<int> exitCodes_;
    std::vector<QString> errors_;
    std::unique_ptr<TFrMultEmp> window_;
};

TEST_F(ChooserTest, ListsTheCompaniesWithTheFirstSelected)
{
    Registry().Insert({"MERCADO UM", "127.0.0.1", "C:\\Dados\\UM.FDB", "127.0.0.1", "C:\\Dados\\PDV1.FDB"});
    Registry().Insert({"MERCADO DOIS", "127.0.0.1", "C:\\Dados\\DOIS.FDB", "127.0.0.1", "C:\\Dados\\PDV2.FDB"});
    TFrMultEmp& w = Open();
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(w.windowTitle(), "Verixa Brumo NFC-e");
    EXPECT_EQ(w.ZQueryEmpresas()->rowCount(), 2);
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 0);
    EXPECT_EQ(w.DBEdit1->text(), "MERCADO UM");
    EXPECT_NE(w.BDUtils(), nullptr);
    EXPECT_TRUE(Showing(w, w.TSConexao));
    EXPECT_FALSE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TSConfigurar)));
    EXPECT_FALSE(w.Label3->isVisible());

    // Visible columns: "#" and "RAZÃO SOCIAL"; the others hidden.
    QStringList visible;
    for (int c = 0; c < w.ZQueryEmpresas()->columnCount(); ++c)
        if (!w.DBGrid1->isColumnHidden(c))
            visible << w.ZQueryEmpresas()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(visible, (QStringList{"#", QString::fromUtf8("RAZÃO SOCIAL")}));

    // findChild goes by objectName, so a control that exists as a member but was never given its
    // name fails here. The test of the required columns looks up its boxes by these names.
    for (const char* name : {"PageControl1", "TSConexao", "TSConfigurar", "DBGrid1", "Label3", "Label4",
                             "Button2", "BTCancelarMEmp", "BTConectar", "Edit3", "Panel1", "DBEdit1",
                             "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit5", "sSpeedButton1", "sSpeedButton4",
                             "Button3", "Button4", "Button5", "Button6", "Button7", "Button8"})
        EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(w.BTConectar->text(), "Co&nectar >>");
    EXPECT_EQ(w.Button2->text(), "C&onfigurar");
    EXPECT_EQ(w.BTCancelarMEmp->text(), "&Cancelar");
    // Selecting another row moves the boxes with it.
    w.DBGrid1->setCurrentIndex(w.ZQueryEmpresas()->index(1, 1));
    EXPECT_EQ(w.DBEdit1->text(), "MERCADO DOIS");
}

TEST_F(ChooserTest, MissingOrBrokenRegistryGivesTheFileMessageAndAnEmptyList)
{
    // `prepare` spoils a sound registry that holds one company. The three ways fail at different
    // points but must give the same message and an empty list.
    struct Case {
        const char* name;
        std::function<void(const QString& path)> prepare;
    };
    const Case cases[] = {
        {"missing file", [](const QString& p) { QFile::remove(p); }},
        {"no EMPRESAS table", [this](const QString&) { Registry().Exec("DROP TABLE EMPRESAS"); }},
        {"corrupt file",
         [](const QString& p) {
             QFile f(p);
             // An ASSERT in a lambda leaves only the lambda: the test is marked as failed, but the
             // round goes on with the file as it is.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // SQLite does not read a file on opening it, only when the first statement needs it.
             // These bytes are not a SQLite header, so the failure comes from the query and not
             // from opening the connection.
             f.write(QByteArray(8192, 'x'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left the file removed, without its table or overwritten, so each round
        // builds it anew.
        QFile::remove(registryPath_);
        QFile ddl(QStringLiteral(VERIXA_TEST_DATA "/registry/empresas.sql"));
        ASSERT_TRUE(ddl.open(QIODevice::ReadOnly));
        Registry().Exec(QString::fromUtf8(ddl.readAll()));
        Registry().Insert({"MERCADO UM", "localhost", "/x.fdb", "localhost", "/y.fdb"});
        c.prepare(registryPath_);
        // SQLite would create a missing file on opening it for writing. Taken just before the
        // window opens, this value is false for the first case and true for the other two, and
        // must be the same afterwards.
        const bool existed = QFile::exists(registryPath_);
        errors_.clear();
        messages_.boxes.clear();

        TFrMultEmp& w = Open();
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0], QString::fromUtf8("Não foi encontrado o arquivo: ") + registryPath_);
        EXPECT_EQ(w.ZQueryEmpresas()->rowCount(), 0);
        EXPECT_EQ(QFile::exists(registryPath_), existed);  // never created
        // With no row to connect, the text of Label3 changes while the label stays hidden, and no
        // box appears. The password test uses this text as its sign that a connection was asked
        // for.
        w.BTConectar->click();
        EXPECT_EQ(w.Label3->text(), QString::fromUtf8("Caminho inválido"));
        EXPECT_FALSE(w.Label3->isVisible());
        EXPECT_TRUE(messages_.boxes.empty());
        w.BTCancelarMEmp->click();
        EXPECT_EQ(exitCodes_.back(), 0);
        window_.reset();
    }
}

TEST_F(ChooserTest, LockedRegistryGivesTheFileMessage)
{
    Registry().Insert({"MERCADO UM", "localhost", "/x.fdb", "localhost", "/y.fdb"});
    QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
    locker.setDatabaseName(registryPath_);
    ASSERT_TRUE(locker.open());
    {
        QSqlQuery q(locker);
        // An exclusive transaction in the default journal mode keeps other connections from
        // reading, so here the file exists and is sound, yet the window's query fails. The user
        // gets the same message as for a missing file.
        ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
    }
    TFrMultEmp& w = Open();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], QString::fromUtf8("Não foi encontrado o arquivo: ") + registryPath_);
    EXPECT_EQ(w.ZQueryEmpresas()->rowCount(), 0);
    window_.reset();
    {
        QSqlQuery q(locker);
        q.exec("ROLLBACK");
    }
    locker.close();
    // `locker` is itself a reference to the connection; it is emptied so that none is left when
    // the connection is removed.
    locker = QSqlDatabase();
    QSqlDatabase::removeDatabase("locker");
}

TEST_F(ChooserTest, ConnectChecksTheRowInOrderBeforeAnyConnection)
{
    // Left empty on purpose: the check before connecting asks only whether the file exists, so row
    // D gets past the NFC-e check with it.
    const QString existing = dir_.filePath("existe.fdb");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString missing = dir_.filePath("falta.fdb");
    const char* nfceNotGiven = "Banco de dados do NFC-e não informado! Verifique as configurações!";
    const char* brumoNotGiven = "Banco de dados do BRUMO não informado! Verifique as configurações!";
    const char* nfceNotFound =
        "Banco de dados do NFC-e não encontrado! Verifique o caminho do arquivo e se ele existe!";
    const char* brumoNotFound =
        "Banco de dados do BRUMO não encontrado! Verifique o caminho do arquivo e se ele existe!";
    // The rows fix the order of the checks. Row B names an NFC-e file that does not exist, yet is
    // told that the BRUMO path is not given: both paths are looked at before any file. Row C lacks
    // both files and hears of the NFC-e one first. Row E has the same missing files, but its NFC-e
    // host is "localhost", so that check is passed over and BRUMO is reported.
    struct Case {
        Company row;
        const char* message;
    } cases[] = {
        {{"A", "127.0.0.1", missing, "127.0.0.1", QString()}, nfceNotGiven},
        {{"B", "127.0.0.1", QString(""), "127.0.0.1", missing}, brumoNotGiven},
        {{"C", "127.0.0.1", missing, "127.0.0.1", missing}, nfceNotFound},
        {{"D", "127.0.0.1", missing, "127.0.0.1", existing}, brumoNotFound},
        {{"E", "127.0.0.1", missing, "localhost", missing}, brumoNotFound},  // only 127.0.0.1 is checked
    };
    // The window lists the rows in the order of insertion, so a case's index is also its row in
    // the grid.
    for (const Case& c : cases) Registry().Insert(c.row);

    TFrMultEmp& w = Open();
    // A mark: if an attempt got as far as pointing the connection at the row's database, the name
    // would no longer be "antes".
    dm_.IbConexaoNFe.SetDatabaseName("antes");
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(row);
        messages_.boxes.clear();
        w.DBGrid1->setCurrentIndex(w.ZQueryEmpresas()->index(row, 1));
        w.BTConectar->click();
        ASSERT_EQ(messages_.boxes.size(), 1u);
        EXPECT_EQ(messages_.boxes[0].kind, "error");
        EXPECT_EQ(messages_.boxes[0].text, QString::fromUtf8(cases[row].message));
        EXPECT_FALSE(w.Label3->isVisible());
        EXPECT_EQ(dm_.IbConexaoNFe.DatabaseName(), "antes");
        EXPECT_FALSE(w.Connected());
    }
}

TEST_F(ChooserTest, CancelAndEscEndTheProgram)
{
    Registry().Insert({"MERCADO UM", "localhost", "/x.fdb", "localhost", "/y.fdb"});
    TFrMultEmp& w = Open();
    // endProgram only records here, so the window stays open and the three ways of leaving can be
    // tried one after another, each giving exit code 0.
    w.BTCancelarMEmp->click();
    Key(w.DBGrid1, Qt::Key_Escape);
    Key(w.BTConectar, Qt::Key_Escape);
    EXPECT_EQ(exitCodes_, (std::vector<int>{0, 0, 0}));
    // On the "Configurar" page Esc does nothing.
    w.Button2->click();
    Key(w.Edit3, Qt::Key_Escape);
    // A QDialog closes on Esc by itself. That the window is still visible and no fourth code came
    // shows that the key was held back on this page.
    EXPECT_EQ(exitCodes_.size(), 3u);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(ChooserTest, PasswordUnlocksTheConfigurationPage)
{
    // Spaces around the password do not count but case does: with two spaces before and one after
    // it unlocks, in lower case it does not. An empty entry is refused like any wrong one.
    struct Case {
        QString typed;
        bool unlocks;
    } cases[] = {
        {Password, true},
        {"  " + Password + " ", true},
        {Password.toLower(), false},
        {"errada", false},
        {"", false},
    };
    SetPassword();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TFrMultEmp& w = Open();
        w.Button2->click();
        EXPECT_TRUE(Showing(w, w.TSConfigurar));
        EXPECT_FALSE(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TSConexao)));
        // focusWidget names the child that has the window's focus even while the window is not the
        // active one, which hasFocus would need.
        EXPECT_EQ(w.focusWidget(), w.Edit3);
        EXPECT_FALSE(w.LBSemSenha->isVisible());
        Type(w.Edit3, c.typed);
        Key(w.Edit3, Qt::Key_Return);
        EXPECT_EQ(w.Panel1->isEnabled(), c.unlocks);
        // isHidden tells only of the widget's own hiding. isVisible would also be false because of
        // a hidden parent, and so prove less.
        EXPECT_EQ(w.Edit3->isHidden(), c.unlocks);
        EXPECT_EQ(w.LBSenha->isHidden(), c.unlocks);
        EXPECT_EQ(Enabled({w.Button3, w.Button4, w.Button5}), std::vector<bool>(3, c.unlocks));
        // Button7 saves an edit, and unlocking the page does not start one.
        EXPECT_FALSE(w.Button7->isEnabled());
        if (c.unlocks) {
            EXPECT_EQ(w.focusWidget(), w.Button4);
        } else {
            EXPECT_EQ(w.Edit3->text(), c.typed);  // a wrong password leaves the box as it was
            EXPECT_EQ(w.focusWidget(), w.Edit3);
        }
        EXPECT_TRUE(messages_.boxes.empty());
        EXPECT_TRUE(errors_.empty());
        // Enter on the "Configurar" page connects nothing.
        EXPECT_NE(w.Label3->text(), QString::fromUtf8("Caminho inválido"));
        window_.reset();
    }
}

TEST_F(ChooserTest, UnlockLastsAndReturningGoesStraightToTheUnlockedPage)
{
    TFrMultEmp& w = Unlocked();
    w.Button6->click();
    EXPECT_TRUE(Showing(w, w.TSConexao));
    // Nothing is typed this second time: the unlock belongs to the window and lasts as long as it
    // does, and the focus goes where it went after the password.
    w.Button2->click();
    EXPECT_TRUE(Showing(w, w.TSConfigurar));
    EXPECT_TRUE(w.Edit3->isHidden());
    EXPECT_EQ(w.focusWidget(), w.Button4);
}

TEST_F(ChooserTest, WithoutPasswordThePageStaysLockedAndSaysHowToSetOne)
{
    TFrMultEmp& w = Open();
    w.Button2->click();
    EXPECT_TRUE(w.LBSemSenha->isVisible());
    EXPECT_TRUE(w.LBSemSenha->text().contains("verixa-cli password set"));
    // An empty entry is tried as well as a text, since an unset password compared as a plain
    // string would equal it.
    Key(w.Edit3, Qt::Key_Return);
    Type(w.Edit3, "qualquer");
    Key(w.Edit3, Qt::Key_Return);
    EXPECT_FALSE(w.Panel1->isEnabled());
    EXPECT_FALSE(w.Button3->isEnabled());
}

TEST_F(ChooserTest, AddsACompanyWithTheBrowseButtons)
{
    Registry().Insert({"MERCADO UM", "127.0.0.1", "C:\\UM.FDB", "127.0.0.1", "C:\\PDV.FDB"});
    TFrMultEmp& w = Unlocked();
    w.Button3->click();
    // While a row is being edited only Panel1, Button7 (save) and Button8 (discard) can be used.
    // The user cannot start another row, delete one or leave the page with an edit open.
    EXPECT_EQ(Enabled({w.Panel1, w.Button3, w.Button4, w.Button5, w.Button6, w.Button7, w.Button8}),
              (std::vector<bool>{true, false, false, false, false, true, true}));
    EXPECT_EQ(w.focusWidget(), w.DBEdit1);
    // The new row is already in the model before it is saved: one stored company and one being
    // typed.
    EXPECT_EQ(w.ZQueryEmpresas()->rowCount(), 2);
    EXPECT_TRUE(w.DBEdit1->text().isEmpty());

    // Capitals are made as the name is typed, accented letters included. The paths chosen below
    // keep their lower case.
    Type(w.DBEdit1, QString::fromUtf8("padaria são joão"));
    EXPECT_EQ(w.DBEdit1->text(), QString::fromUtf8("PADARIA SÃO JOÃO"));
    // Used up in the order of the clicks below. sSpeedButton4 fills the BRUMO path in DBEdit2 and,
    // if it is empty, the address in DBEdit4; sSpeedButton1 does the same for NFC-e with DBEdit3
    // and DBEdit5.
    files_.answers = {QString("/dados/LOJA2.FDB"), QString("/pdv/CAIXA1.FDB")};
    w.sSpeedButton4->click();
    w.sSpeedButton1->click();
    ASSERT_EQ(files_.calls.size(), 2u);
    EXPECT_EQ(files_.calls[0].caption, "Localize o banco de dados do BRUMO");
    EXPECT_EQ(files_.calls[0].folder, Paths::BrumoDataFolder);
    EXPECT_EQ(files_.calls[1].caption, "Localize o banco de dados do BRUMO NFC-e");
    EXPECT_EQ(files_.calls[1].folder, Paths::DatabaseFolder);
    EXPECT_EQ(w.DBEdit2->text(), "/dados/LOJA2.FDB");
    EXPECT_EQ(w.DBEdit4->text(), "127.0.0.1");
    EXPECT_EQ(w.DBEdit3->text(), "/pdv/CAIXA1.FDB");
    EXPECT_EQ(w.DBEdit5->text(), "127.0.0.1");
    // An IP already typed is kept.
    w.DBEdit4->setText("192.168.0.10");
    files_.answers = {QString("/dados/OUTRO.FDB")};
    w.sSpeedButton4->click();
    EXPECT_EQ(w.DBEdit4->text(), "192.168.0.10");

    w.Button7->click();
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? "" : errors_[0].toStdString());
    EXPECT_EQ(Enabled({w.Panel1, w.Button3, w.Button4, w.Button5, w.Button6, w.Button7, w.Button8}),
              (std::vector<bool>{false, true, true, true, true, false, false}));
    // Joined into one text, so a single comparison covers the five columns. In SQL a NULL in a
    // chain of || makes the whole result NULL, so a column that was not written cannot go
    // unnoticed.
    EXPECT_EQ(Registry().Column("SELECT razao || '|' || brumo_ip || '|' || brumo_db || '|' || frente_ip || '|' "
                                "|| frente_db FROM EMPRESAS ORDER BY id"),
              (QVariantList{"MERCADO UM|127.0.0.1|C:\\UM.FDB|127.0.0.1|C:\\PDV.FDB",
                            QString::fromUtf8("PADARIA SÃO JOÃO|192.168.0.10|/dados/OUTRO.FDB|127.0.0.1|/pdv/CAIXA1.FDB")}));
    EXPECT_EQ(w.DBEdit1->text(), QString::fromUtf8("PADARIA SÃO JOÃO"));  // the saved row stays selected
    EXPECT_EQ(w.ZQueryEmpresas()->rowCount(), 2);
}

TEST_F(ChooserTest, OkRefusesAnEmptyCompanyName)
{
    TFrMultEmp& w = Unlocked();
    w.Button3->click();
    // Something besides the name is filled in, to show that the refusal keeps what was typed and
    // leaves the edit open.
    w.DBEdit4->setText("localhost");
    w.Button7->click();
    ASSERT_EQ(messages_.boxes.size(), 1u);
    EXPECT_EQ(messages_.boxes[0].kind, "error");
    EXPECT_EQ(messages_.boxes[0].text, QString::fromUtf8("O campo Razão Social e obrigatório!"));
    EXPECT_EQ(w.focusWidget(), w.DBEdit1);
    EXPECT_TRUE(w.Button7->isEnabled());  // still editing
    EXPECT_EQ(w.DBEdit4->text(), "localhost");
    EXPECT_TRUE(Registry().Column("SELECT id FROM EMPRESAS").isEmpty());
}

TEST_F(ChooserTest, RowWithoutARequiredColumnIsRefusedAndStaysUnsaved)
{
    // The name is given, so the window's own check passes and the table's NOT NULL constraints
    // refuse the row. The database's text comes through showError, not as a message box. A box
    // left empty must therefore reach the table as NULL, since an empty text would satisfy the
    // constraint. DBEdit3 (frente_db) is not among the cases because that column may be NULL.
    struct Case {
        const char* leftEmpty;
        const char* error;
    } cases[] = {
        {"DBEdit4", "NOT NULL constraint failed: EMPRESAS.brumo_ip"},
        {"DBEdit2", "NOT NULL constraint failed: EMPRESAS.brumo_db"},
        {"DBEdit5", "NOT NULL constraint failed: EMPRESAS.frente_ip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftEmpty);
        // The recorder belongs to the fixture and outlives each round's window, so the count of
        // one below needs it emptied first.
        errors_.clear();
        TFrMultEmp& w = Unlocked();
        w.Button3->click();
        Type(w.DBEdit1, "LOJA");
        for (QLineEdit* e : {w.DBEdit4, w.DBEdit2, w.DBEdit5, w.DBEdit3})
            if (e->objectName() != c.leftEmpty) e->setText("x");
        w.Button7->click();
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0], c.error);
        EXPECT_TRUE(Registry().Column("SELECT id FROM EMPRESAS").isEmpty());

        // "Altera" opens the unsaved row again; completed, it is saved once.
        w.Button4->click();
        EXPECT_EQ(w.DBEdit1->text(), "LOJA");
        w.findChild<QLineEdit*>(c.leftEmpty)->setText("y");
        w.Button7->click();
        EXPECT_EQ(errors_.size(), 1u);
        EXPECT_EQ(Registry().Column("SELECT count(*) FROM EMPRESAS WHERE razao = 'LOJA'"), QVariantList{1});
        // The next round uses the same name and expects an empty table after its own refusal.
        Registry().Exec("DELETE FROM EMPRESAS");
        window_.reset();
    }
}

TEST_F(ChooserTest, AltersOrDiscardsTheSelectedRow)
{
    Registry().Insert({"MERCADO UM", "127.0.0.1", "C:\\UM.FDB", "127.0.0.1", "C:\\PDV.FDB"});
    Registry().Insert({"MERCADO DOIS", "127.0.0.1", "C:\\DOIS.FDB", "127.0.0.1", "C:\\PDV2.FDB"});
    TFrMultEmp& w = Unlocked();
    EXPECT_TRUE(w.DBEdit1->isReadOnly());  // no typing before an edit starts
    w.DBGrid1->setCurrentIndex(w.ZQueryEmpresas()->index(1, 1));
    w.Button4->click();
    EXPECT_FALSE(w.DBEdit1->isReadOnly());
    // Altering works on the selected row; unlike Button3, it adds none to the list.
    EXPECT_EQ(w.ZQueryEmpresas()->rowCount(), 2);
    w.DBEdit2->setText("C:\\NOVO.FDB");
    w.Button8->click();  // Cancelar
    // Discarding puts the stored value back in the box, and the table, read over a separate
    // connection, was never touched.
    EXPECT_EQ(w.DBEdit2->text(), "C:\\DOIS.FDB");
    EXPECT_EQ(Registry().Column("SELECT brumo_db FROM EMPRESAS ORDER BY id"),
              (QVariantList{"C:\\UM.FDB", "C:\\DOIS.FDB"}));
    EXPECT_EQ(Enabled({w.Panel1, w.Button3, w.Button4, w.Button5, w.Button6, w.Button7, w.Button8}),
              (std::vector<bool>{false, true, true, true, true, false, false}));

    w.Button4->click();
    w.DBEdit2->setText("C:\\NOVO.FDB");
    w.Button7->click();
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(Registry().Column("SELECT brumo_db FROM EMPRESAS ORDER BY id"),
              (QVariantList{"C:\\UM.FDB", "C:\\NOVO.FDB"}));
    EXPECT_EQ(w.DBEdit1->text(), "MERCADO DOIS");
}

TEST_F(ChooserTest, DeletesOnlyAfterConfirmation)
{
    Registry().Insert({"MERCADO UM", "127.0.0.1", "C:\\UM.FDB", "127.0.0.1", "C:\\PDV.FDB"});
    Registry().Insert({"MERCADO DOIS", "127.0.0.1", "C:\\DOIS.FDB", "127.0.0.1", "C:\\PDV2.FDB"});
    TFrMultEmp& w = Unlocked();
    // The same click is answered first with No and then with Yes; the row may go only the second
    // time.
    messages_.answers = {false, true};
    w.Button5->click();
    ASSERT_EQ(messages_.boxes.size(), 1u);
    EXPECT_EQ(messages_.boxes[0].kind, "confirm");
    EXPECT_EQ(messages_.boxes[0].text, QString::fromUtf8("Confirma a exclusão?"));
    EXPECT_EQ(Registry().Column("SELECT razao FROM EMPRESAS ORDER BY id").size(), 2);
    w.Button5->click();
    EXPECT_EQ(Registry().Column("SELECT razao FROM EMPRESAS ORDER BY id"), QVariantList{"MERCADO DOIS"});
    EXPECT_EQ(w.ZQueryEmpresas()->rowCount(), 1);
    // With the selected row gone, the selection and the boxes move to the one that is left.
    EXPECT_EQ(w.DBEdit1->text(), "MERCADO DOIS");
}

// Connecting needs the Firebird test server.
class ChooserConnectTest : public FirebirdSuite {
protected:
    void SetUp() override
    {
        FirebirdSuite::SetUp();
        // A skip in the base's SetUp leaves only that function, so it has to be asked for here, or
        // the set-up would go on without a server.
        if (IsSkipped()) return;
        ASSERT_TRUE(dir_.isValid());
        registryPath_ = dir_.filePath("multiemp.db");
        QFile ddl(QStringLiteral(VERIXA_TEST_DATA "/registry/empresas.sql"));
        ASSERT_TRUE(ddl.open(QIODevice::ReadOnly));
        RegistryFile(registryPath_).Exec(QString::fromUtf8(ddl.readAll()));
        // BackOfficeDb().Name() is "localhost:<path>".
        const QString name = BackOfficeDb().Name();
        // Cut at the first colon only: "localhost:/data/a.fdb" has it at index 9 and gives
        // "/data/a.fdb", and a path with a drive letter keeps its own colon.
        backOfficePath_ = name.mid(name.indexOf(':') + 1);
    }
    void TearDown() override
    {
        // The window was given the suite's data module, so it has to go before the suite is taken
        // down.
        window_.reset();
        FirebirdSuite::TearDown();
    }
    // As in ChooserTest, but on the suite's data module, so that the tests can look at the state
    // of its real connection. No password is set, since connecting needs none.
    TFrMultEmp& Open()
    {
        TFrMultEmp::Services s;
        s.dm = &Dm();
        s.messages = &messages_;
        s.fileDialogs = &files_;
        s.endProgram = [this](int code) { exitCodes_.push_back(code); };
        s.showError = [this](const QString& text) { errors_.push_back(text); };
        s.registryPath = registryPath_;
        s.passwordSettings = dir_.filePath("Verixa.ini");
        window_ = std::make_unique<TFrMultEmp>(s);
        window_->show();
        return *window_;
    }

    QTemporaryDir dir_;
    QString registryPath_, backOfficePath_;
    ScriptedMessages messages_;
    ScriptedFileDialogs files_;
    std::vector<int> exitCodes_;
    std::vector<QString> errors_;
    std::unique_ptr<TFrMultEmp> window_;
};

TEST_F(ChooserConnectTest, ConnectsTheChosenCompanyByEachWayOfAsking)
{
    VERIXA_NEED_FIREBIRD();
    struct Case {
        const char* how;
        const char* host;
        std::function<void(TFrMultEmp&)> ask;
    } cases[] = {
        {"button", "localhost", [](TFrMultEmp& w) { w.BTConectar->click(); }},
        {"double click", "127.0.0.1",
         [](TFrMultEmp& w) { emit w.DBGrid1->doubleClicked(w.DBGrid1->currentIndex()); }},
        {"Enter in the list", "localhost", [](TFrMultEmp& w) { Key(w.DBGrid1, Qt::Key_Return); }},
        {"Enter on Configurar button", "localhost", [](TFrMultEmp& w) { Key(w.Button2, Qt::Key_Enter); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RegistryFile(registryPath_).Exec("DELETE FROM EMPRESAS");
        // Put first so that the right company is not the row selected on opening: a window that
        // ignored the selection would try this one and fail.
        RegistryFile(registryPath_).Insert({"OUTRA", "localhost", "/nao/existe.fdb", "localhost", "/pdv.fdb"});
        RegistryFile(registryPath_).Insert({"MERCADO", c.host, backOfficePath_, "localhost", "/pdv.fdb"});
        // The data module is shared by the rounds, and the one before left it connected. Closed
        // here, a connection found below is this round's own.
        Dm().IbConexaoNFe.Disconnect();
        TFrMultEmp& w = Open();
        w.DBGrid1->setCurrentIndex(w.ZQueryEmpresas()->index(1, 1));
        c.ask(w);
        EXPECT_TRUE(messages_.boxes.empty()) << (messages_.boxes.empty() ? "" : messages_.boxes[0].text.toStdString());
        EXPECT_TRUE(w.Connected());
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(Dm().IbConexaoNFe.Connected());
        // The name is the row's host and BRUMO path joined by a colon. "/pdv.fdb" does not have to
        // exist, as the connection goes to the BRUMO database.
        EXPECT_EQ(Dm().IbConexaoNFe.DatabaseName(), QString(c.host) + ":" + backOfficePath_);
        // These texts belong to the attempt; success closes the window without changing them.
        EXPECT_EQ(w.Label3->text(), "Aguarde...");
        EXPECT_EQ(w.Label4->text(), "Conectando ao banco de dados");
        window_.reset();
    }
}

TEST_F(ChooserConnectTest, ServerRefusalKeepsTheWindowOpenWithTheServersMessage)
{
    VERIXA_NEED_FIREBIRD();
    // "localhost" skips the file checks; the server finds no such file.
    RegistryFile(registryPath_).Insert({"MERCADO", "localhost", "/nao/existe/DADOS.FDB", "localhost", "/nao/pdv.fdb"});
    TFrMultEmp& w = Open();
    w.BTConectar->click();
    ASSERT_EQ(messages_.boxes.size(), 1u);
    EXPECT_EQ(messages_.boxes[0].kind, "error");
    // The server's own text follows the two line breaks. It is not fixed, so the test asks only
    // that something comes after the prefix.
    const QString prefix = QString::fromUtf8("Erro na conexão com NFC-e, VERIFIQUE!\n\n");
    EXPECT_TRUE(messages_.boxes[0].text.startsWith(prefix)) << messages_.boxes[0].text.toStdString();
    EXPECT_GT(messages_.boxes[0].text.size(), prefix.size());
    EXPECT_EQ(w.Label3->text(), "Erro");
    EXPECT_EQ(w.Label4->text(), QString::fromUtf8("Não foi possível conectar, VERIFIQUE!"));
    EXPECT_TRUE(w.Label3->isVisible());
    EXPECT_TRUE(w.Label4->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.Connected());
    EXPECT_FALSE(Dm().IbConexaoNFe.Connected());

    // Another attempt after fixing the row succeeds.
    RegistryFile(registryPath_).Insert({"CERTA", "localhost", backOfficePath_, "localhost", "/pdv.fdb"});
    // A new window reads the registry again and finds the added company as its second row.
    window_.reset();
    messages_.boxes.clear();
    TFrMultEmp& again = Open();
    again.DBGrid1->setCurrentIndex(again.ZQueryEmpresas()->index(1, 1));
    again.BTConectar->click();
    EXPECT_TRUE(messages_.boxes.empty());
    EXPECT_TRUE(Dm().IbConexaoNFe.Connected());
}

TEST_F(ChooserConnectTest, ShowModalReturnsAcceptedOnlyAfterConnecting)
{
    VERIXA_NEED_FIREBIRD();
    RegistryFile(registryPath_).Insert({"MERCADO", "localhost", "/nao/existe.fdb", "localhost", "/pdv.fdb"});
    RegistryFile(registryPath_).Insert({"CERTA", "localhost", backOfficePath_, "localhost", "/pdv.fdb"});
    Dm().IbConexaoNFe.Disconnect();
    TFrMultEmp::Services s;
    s.dm = &Dm();
    s.messages = &messages_;
    s.fileDialogs = &files_;
    s.endProgram = [this](int code) { exitCodes_.push_back(code); };
    s.showError = [this](const QString& text) { errors_.push_back(text); };
    s.registryPath = registryPath_;
    s.passwordSettings = dir_.filePath("Verixa.ini");
    // ShowModal does not return until the window is done, so the steps are queued beforehand as
    // timers and run inside its event loop. They are tied to `w` and are dropped if it is
    // destroyed.
    TFrMultEmp w(s);
    // While the window runs: a failing attempt, a close request, then the right company.
    QTimer::singleShot(0, &w, [&] {
        // The first row is selected on opening, and its database does not exist: this attempt
        // fails and leaves the one box counted at the end.
        w.BTConectar->click();
        // close and reject are how a QDialog is normally dismissed. Neither may end ShowModal, and
        // neither may ask for the program's end, as the empty exitCodes_ shows.
        w.close();
        w.reject();
        QTimer::singleShot(0, &w, [&] {
            // Checked from a second timer, after control has gone back to the event loop: a
            // dismissal that had been let through would have taken effect by now.
            EXPECT_TRUE(w.isVisible());
            w.DBGrid1->setCurrentIndex(w.ZQueryEmpresas()->index(1, 1));
            w.BTConectar->click();
        });
    });
    // Accepted can come only from the second attempt, since the failed one and the two requests to
    // close went before it.
    EXPECT_EQ(w.ShowModal(), QDialog::Accepted);
    EXPECT_EQ(messages_.boxes.size(), 1u);
    EXPECT_TRUE(Dm().IbConexaoNFe.Connected());
    EXPECT_TRUE(exitCodes_.empty());
}

}  // namespace
