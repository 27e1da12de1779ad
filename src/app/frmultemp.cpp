/*
 * Lets the user pick a company and opens its database, and keeps the company list behind a
 * password. FormShow, run once by the first showEvent, opens the registry and loads EMPRESAS into
 * ZQueryEmpresas_, which feeds the grid and, through dsEmpresas, the edit boxes. On Ok, edits go
 * from the boxes to the model and from there to the table with submitAll. editingRow_ ties these
 * steps together: while it is 0 or more, CurrentRow returns it and the boxes stop following the
 * grid. Keys arrive through eventFilter, and closeEvent refuses to close until BTConectarClick has
 * connected.
 */
#include "frmultemp.h"

#include "app/qtuiservices.h"
#include "app/verixaapplication.h"
#include "base/paths.h"
#include "base/uiservices.h"
#include "base/verixaerror.h"
#include "db/bdutilsfactory.h"
#include "db/companyregistry.h"
#include "db/dm.h"

#include <QCloseEvent>
#include <QDataWidgetMapper>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUuid>
#include <QValidator>
#include <QVBoxLayout>
#include <QGridLayout>
#include <cstdio>
#include <cstdlib>

namespace {

const QString ErrorCaption = QStringLiteral("Erro");

// Upper-cases what is typed into the company name box.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // The line edit takes back the changed input, so "loja" turns into "LOJA" while typing; as
        // the answer is Acceptable whatever the text, no keystroke is refused here.
        input = input.toUpper();
        return Acceptable;
    }
};

// Prefers the database's own message and falls back to Qt's general text when the driver left it
// blank, for instance when the error did not come from the database.
QString SqlErrorText(const QSqlError& error)
{
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.text().trimmed() : database;
}

}  // namespace

TEmpresasQuery::TEmpresasQuery(QObject* parent, const QSqlDatabase& db) : QSqlTableModel(parent, db)
{
    // Inserts, changes and deletions wait in the model's cache until submitAll, which is what lets
    // Button8Click take them back with revertAll.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
}

QString TEmpresasQuery::selectStatement() const
{
    // Without a table name there is nothing to select; the empty statement makes select() fail
    // instead of reading EMPRESAS before setTable has supplied the column data.
    if (tableName().isEmpty()) return QString();
    // The text is fixed, so a filter or sort order set on the model has no effect on the rows
    // read. setTable is still needed, because the model builds its INSERT, UPDATE and DELETE
    // statements from the table name.
    return QStringLiteral("SELECT *\n  FROM EMPRESAS");
}

// Fills in each optional service the caller left out, then prepares the registry connection, the
// model and the widgets; opening the database waits for FormShow. password_ reads services_ in the
// initializer list, which works only because services_ is declared before it in the class.
// messages gets no default, so the caller must supply it and keep it alive as long as the window.
TFrMultEmp::TFrMultEmp(Services services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      services_(std::move(services)),
      password_(services_.passwordSettings.isEmpty() ? TConfigPassword::DefaultSettingsFile()
                                                     : services_.passwordSettings)
{
    if (!services_.dm) services_.dm = DM;
    if (!services_.fileDialogs) {
        // The window keeps ownership of the dialogs it makes itself; services_ holds just a plain
        // pointer, as it does for dialogs passed in by a caller.
        ownFileDialogs_ = std::make_unique<TQtFileDialogs>();
        services_.fileDialogs = ownFileDialogs_.get();
    }
    if (services_.registryPath.isEmpty()) services_.registryPath = Paths::CompanyRegistry;
    if (!services_.endProgram)
        services_.endProgram = [](int code) {
            // _Exit runs no destructors or exit handlers and need not write out buffered C
            // streams, so they are flushed first.
            std::fflush(nullptr);
            std::_Exit(code);
        };
    if (!services_.showError) services_.showError = [](const QString& text) { DefaultErrorDisplay::ShowText(text); };
    setObjectName(QStringLiteral("FrMultEmp"));
    setWindowTitle(QStringLiteral("Verixa Brumo NFC-e"));
    // A fresh UUID gives each window its own entry in Qt's global list of connections; with a
    // fixed name a second window would replace the first one's connection.
    connectionName_ = QStringLiteral("IBMySQLi-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    IBMySQLi = OpenCompanyRegistry(connectionName_, services_.registryPath);
    ZQueryEmpresas_ = new TEmpresasQuery(this, IBMySQLi);
    ZQueryEmpresas_->setObjectName(QStringLiteral("ZQueryEmpresas"));
    BuildWindow();
}

namespace {
// Leaves the other services unset so that the main constructor fills in their defaults; a null
// fileDialogs makes it create its own.
TFrMultEmp::Services DesktopServices(TDM& dm, IMessages& messages, IFileDialogs* fileDialogs)
{
    TFrMultEmp::Services services;
    services.dm = &dm;
    services.messages = &messages;
    services.fileDialogs = fileDialogs;
    return services;
}
}  // namespace

TFrMultEmp::TFrMultEmp(TDM& dm, IMessages& messages, QWidget* parent)
    : TFrMultEmp(DesktopServices(dm, messages, nullptr), parent)
{
}

// Takes things down from user to used: mapper, grid model, query model, bdUtils_, then the
// connection. The child widgets are still alive here, since the QWidget base destructor deletes
// them later, so DBGrid1 can be detached first.
TFrMultEmp::~TFrMultEmp()
{
    delete dsEmpresas;
    dsEmpresas = nullptr;
    DBGrid1->setModel(nullptr);
    delete ZQueryEmpresas_;
    ZQueryEmpresas_ = nullptr;
    bdUtils_.reset();
    IBMySQLi.close();
    // removeDatabase expects no QSqlDatabase copy or query to be using the connection any more, so
    // the member is replaced by an empty handle before the name is removed.
    IBMySQLi = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

// Creates both pages, sets their starting state, then binds the model and connects the signals. It
// runs before the registry is open, so anything that depends on the table's columns, such as
// headers and box mappings, is left to FormShow.
void TFrMultEmp::BuildWindow()
{
    resize(602, 312);
    setFixedSize(602, 312);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);

    // Page "Conexão".
    TSConexao = new QWidget;
    TSConexao->setObjectName(QStringLiteral("TSConexao"));
    auto* conexao = new QVBoxLayout(TSConexao);
    DBGrid1 = new QTableView(TSConexao);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setVisible(false);
    conexao->addWidget(DBGrid1, 1);
    auto* bottom = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("C&onfigurar"), TSConexao);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* labels = new QVBoxLayout;
    Label3 = new QLabel(TSConexao);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(TSConexao);
    Label4->setObjectName(QStringLiteral("Label4"));
    for (QLabel* l : {Label3, Label4}) {
        l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        // Both labels stay hidden until BTConectarClick starts a connection attempt.
        l->setVisible(false);
        labels->addWidget(l);
    }
    BTCancelarMEmp = new QPushButton(QStringLiteral("&Cancelar"), TSConexao);
    BTCancelarMEmp->setObjectName(QStringLiteral("BTCancelarMEmp"));
    BTConectar = new QPushButton(QStringLiteral("Co&nectar >>"), TSConexao);
    BTConectar->setObjectName(QStringLiteral("BTConectar"));
    bottom->addWidget(Button2);
    bottom->addLayout(labels, 1);
    bottom->addWidget(BTCancelarMEmp);
    bottom->addWidget(BTConectar);
    conexao->addLayout(bottom);
    PageControl1->addTab(TSConexao, QString::fromUtf8("Conexão"));

    // Page "Configurar".
    TSConfigurar = new QWidget;
    TSConfigurar->setObjectName(QStringLiteral("TSConfigurar"));
    auto* config = new QVBoxLayout(TSConfigurar);
    auto* senha = new QHBoxLayout;
    LBSenha = new QLabel(QStringLiteral("Senha:"), TSConfigurar);
    LBSenha->setObjectName(QStringLiteral("LBSenha"));
    Edit3 = new QLineEdit(TSConfigurar);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setEchoMode(QLineEdit::Password);
    Edit3->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    LBSenha->setBuddy(Edit3);
    LBSemSenha = new QLabel(TConfigPassword::HowToSetText(), TSConfigurar);
    LBSemSenha->setObjectName(QStringLiteral("LBSemSenha"));
    LBSemSenha->setWordWrap(true);
    LBSemSenha->setVisible(false);
    senha->addWidget(LBSenha);
    senha->addWidget(Edit3);
    senha->addWidget(LBSemSenha, 1);
    config->addLayout(senha);

    Panel1 = new QFrame(TSConfigurar);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(Panel1);
    auto box = [&](const char* name) {
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, Panel1);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto browse = [&](const char* name) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        b->setToolTip(QStringLiteral("Localizar banco de dados do BRUMO"));
        return b;
    };
    DBEdit1 = box("DBEdit1");
    // The box is the validator's parent and deletes it.
    DBEdit1->setValidator(new UpperCaseValidator(DBEdit1));
    DBEdit4 = box("DBEdit4");
    DBEdit2 = box("DBEdit2");
    DBEdit5 = box("DBEdit5");
    DBEdit3 = box("DBEdit3");
    sSpeedButton4 = browse("sSpeedButton4");
    sSpeedButton1 = browse("sSpeedButton1");
    grid->addWidget(label("LBRazao", QString::fromUtf8("Razão Social")), 0, 0);
    grid->addWidget(DBEdit1, 0, 1, 1, 4);
    grid->addWidget(label("LBBrumoIP", QStringLiteral("IP")), 1, 0);
    grid->addWidget(DBEdit4, 1, 1);
    grid->addWidget(label("LBBrumoDB", QStringLiteral("Caminho BRUMO")), 1, 2);
    grid->addWidget(DBEdit2, 1, 3);
    grid->addWidget(sSpeedButton4, 1, 4);
    grid->addWidget(label("LBFrenteIP", QStringLiteral("IP")), 2, 0);
    grid->addWidget(DBEdit5, 2, 1);
    grid->addWidget(label("LBFrenteDB", QStringLiteral("Caminho NFC-e")), 2, 2);
    grid->addWidget(DBEdit3, 2, 3);
    grid->addWidget(sSpeedButton1, 2, 4);
    grid->setColumnStretch(3, 1);
    auto* okCancel = new QHBoxLayout;
    Button7 = new QPushButton(QStringLiteral("Ok"), Panel1);
    Button7->setObjectName(QStringLiteral("Button7"));
    Button8 = new QPushButton(QStringLiteral("Cancelar"), Panel1);
    Button8->setObjectName(QStringLiteral("Button8"));
    okCancel->addStretch(1);
    okCancel->addWidget(Button7);
    okCancel->addWidget(Button8);
    grid->addLayout(okCancel, 3, 0, 1, 5);
    config->addWidget(Panel1, 1);

    auto* buttons = new QHBoxLayout;
    Button3 = new QPushButton(QStringLiteral("Incluir"), TSConfigurar);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("Altera"), TSConfigurar);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button5 = new QPushButton(QStringLiteral("Excluir"), TSConfigurar);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button6 = new QPushButton(QStringLiteral("Voltar"), TSConfigurar);
    Button6->setObjectName(QStringLiteral("Button6"));
    for (QPushButton* b : {Button3, Button4, Button5, Button6}) buttons->addWidget(b);
    buttons->addStretch(1);
    config->addLayout(buttons);
    PageControl1->addTab(TSConfigurar, QStringLiteral("Configurar"));

    // States at the start: the edit panel, its two buttons and the three
    // maintenance buttons disabled; the boxes take no typing until an edit starts.
    Panel1->setEnabled(false);
    Button7->setEnabled(false);
    Button8->setEnabled(false);
    Button3->setEnabled(false);
    Button4->setEnabled(false);
    Button5->setEnabled(false);
    SetEditing(false);

    // Keys never make a button the dialog's default: Enter is the window's own.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    DBGrid1->setModel(ZQueryEmpresas_);
    // The grid and the mapper share one model, so a value submitted from a box shows in the grid
    // without any copying.
    dsEmpresas = new QDataWidgetMapper(this);
    dsEmpresas->setObjectName(QStringLiteral("dsEmpresas"));
    // Typed text stays in the boxes until Button7Click calls submit(); with automatic submission,
    // leaving a box would already change the model.
    dsEmpresas->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    dsEmpresas->setModel(ZQueryEmpresas_);

    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { BTConectarClick(); });
    connect(BTConectar, &QPushButton::clicked, this, [this] { BTConectarClick(); });
    connect(BTCancelarMEmp, &QPushButton::clicked, this, [this] { BTCancelarMEmpClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(sSpeedButton4, &QToolButton::clicked, this, [this] { sSpeedButton4Click(); });
    connect(sSpeedButton1, &QToolButton::clicked, this, [this] { sSpeedButton1Click(); });
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would be lost.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // While a row is being edited the mapper must stay on it: moving it reloads the
                // boxes from the model and drops what was typed.
                if (editingRow_ < 0 && current.isValid()) dsEmpresas->setCurrentIndex(current.row());
            });

    // The window sees every key before its controls.
    installEventFilter(this);
    // findChildren sees just the widgets that exist now, so this has to come after the last one is
    // built; a control added later would need the filter installed separately.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void TFrMultEmp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown again after being hidden; the flag keeps FormShow from opening the
    // registry and adding the mappings a second time.
    if (shown_) return;
    shown_ = true;
    if (!parentWidget())
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

// Opens the registry, loads the companies and fits the grid and boxes to the columns found. A
// failure at any step of the loading empties the model and shows one message with the registry
// path; the window then stays open with no rows and no mappings.
void TFrMultEmp::FormShow()
{
    PageControl1->setTabVisible(PageControl1->indexOf(TSConfigurar), false);
    try {
        if (!IBMySQLi.open()) throw VerixaError(SqlErrorText(IBMySQLi.lastError()));
        bdUtils_ = TBDUtilsFactory::BuildBDUtils(TBDUtilsType::bdutDBExpress, *services_.messages);
        bdUtils_->SetConexao(IBMySQLi);
        ZQueryEmpresas_->setTable(QStringLiteral("EMPRESAS"));
        // An empty record means that setTable found no such table or could not read its columns.
        if (ZQueryEmpresas_->record().isEmpty() || !ZQueryEmpresas_->select())
            throw VerixaError(SqlErrorText(ZQueryEmpresas_->lastError()));
        while (ZQueryEmpresas_->canFetchMore()) ZQueryEmpresas_->fetchMore();
    } catch (const std::exception&) {
        ZQueryEmpresas_->clear();
        services_.showError(QString::fromUtf8("Não foi encontrado o arquivo: ") +
                            Paths::Display(services_.registryPath));
        return;
    }

    const QSqlRecord rec = ZQueryEmpresas_->record();
    struct Column { const char* name; const char* title; int width; };
    const Column columns[] = {
        {"id", "#", 41},           {"razao", "RAZÃO SOCIAL", 370}, {"cnpj", "CNPJ", -1},
        {"fantasia", "NOME FANTASIA", -1}, {"brumo_db", "BRUMO", -1}, {"frente_db", "FRENTE", -1},
    };
    // Hides everything first, so a column the registry has but the list below does not name stays
    // out of sight.
    for (int c = 0; c < rec.count(); ++c) DBGrid1->setColumnHidden(c, true);
    for (const Column& col : columns) {
        const int c = rec.indexOf(QString::fromLatin1(col.name));
        // A registry that lacks one of the columns is accepted; its header and mapping are simply
        // skipped.
        if (c < 0) continue;
        ZQueryEmpresas_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(col.title));
        // A width of -1 gives the column its title but leaves it hidden, so id at 41 and razao at
        // 370 pixels are the ones displayed.
        if (col.width > 0) {
            DBGrid1->setColumnHidden(c, false);
            DBGrid1->setColumnWidth(c, col.width);
        }
    }
    const std::pair<QLineEdit*, const char*> bound[] = {
        {DBEdit1, "razao"}, {DBEdit4, "brumo_ip"}, {DBEdit2, "brumo_db"},
        {DBEdit5, "frente_ip"}, {DBEdit3, "frente_db"}};
    for (const auto& [edit, name] : bound) {
        const int c = rec.indexOf(QString::fromLatin1(name));
        if (c >= 0) dsEmpresas->addMapping(edit, c);
    }
    DBGrid1->setFocus();
    if (ZQueryEmpresas_->rowCount() > 0) SelectRow(0);
}

// The row that commands act on: the one being edited if there is one, otherwise the grid's current
// row, or -1 when nothing is selected.
int TFrMultEmp::CurrentRow() const
{
    if (editingRow_ >= 0) return editingRow_;
    const QModelIndex current = DBGrid1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Moves grid and boxes to a row together. An out-of-range row is ignored, so callers may pass the
// -1 they get from an empty list.
void TFrMultEmp::SelectRow(int row)
{
    if (row < 0 || row >= ZQueryEmpresas_->rowCount()) return;
    // Looks for the first visible column to hold the current cell, stopping at the last column if
    // all are hidden.
    int column = 0;
    while (column < ZQueryEmpresas_->columnCount() - 1 && DBGrid1->isColumnHidden(column)) ++column;
    DBGrid1->setCurrentIndex(ZQueryEmpresas_->index(row, column));
    DBGrid1->selectRow(row);
    // Set directly as well, because the grid sends no currentRowChanged when the row is already
    // current, and the boxes would then keep old values after a save or a cancel.
    dsEmpresas->setCurrentIndex(row);
}

// Reads a column by name from the model, unsaved changes included. No row, an unknown column and
// NULL all give an empty string, so callers cannot tell them apart.
QString TFrMultEmp::Field(int row, const char* name) const
{
    if (row < 0) return QString();
    const int c = ZQueryEmpresas_->fieldIndex(QString::fromLatin1(name));
    if (c < 0) return QString();
    const QVariant v = ZQueryEmpresas_->data(ZQueryEmpresas_->index(row, c), Qt::EditRole);
    return v.isNull() ? QString() : v.toString();
}

// Checks the chosen company, connects to its brumo database and closes the window with Accepted.
// The frente path is checked but not opened here. Every failure returns with the window still
// open, so the user can choose again.
void TFrMultEmp::BTConectarClick()
{
    const int row = CurrentRow();
    bool hasId = false;
    // An unsaved row has no id yet: its empty text fails toInt, so it cannot be connected to.
    const int id = Field(row, "id").toInt(&hasId);
    if (!hasId || id < 1) {
        Label3->setText(QString::fromUtf8("Caminho inválido"));
        return;
    }
    const QString brumoIp = Field(row, "brumo_ip");
    const QString brumoDb = Field(row, "brumo_db");
    const QString frenteIp = Field(row, "frente_ip");
    const QString frenteDb = Field(row, "frente_db");
    // File existence is tested only when the address is exactly this text; for another host, or
    // another spelling of this one, the path is not looked up on this machine.
    const QString local = QStringLiteral("127.0.0.1");
    const char* failed = nullptr;
    // The first match wins, so a company with both paths empty gets the NFC-e message alone.
    if (frenteDb.isEmpty())
        failed = "Banco de dados do NFC-e não informado! Verifique as configurações!";
    else if (brumoDb.isEmpty())
        failed = "Banco de dados do BRUMO não informado! Verifique as configurações!";
    else if (frenteIp == local && !Paths::FileExists(frenteDb))
        failed = "Banco de dados do NFC-e não encontrado! Verifique o caminho do arquivo e se ele existe!";
    else if (brumoIp == local && !Paths::FileExists(brumoDb))
        failed = "Banco de dados do BRUMO não encontrado! Verifique o caminho do arquivo e se ele existe!";
    if (failed) {
        services_.messages->ShowError(ErrorCaption, QString::fromUtf8(failed));
        return;
    }

    Label3->setText(QStringLiteral("Aguarde..."));
    Label4->setText(QStringLiteral("Conectando ao banco de dados"));
    Label3->setVisible(true);
    Label4->setVisible(true);
    // Connect() runs within this click, before the event loop can paint again; repaint() draws the
    // two texts at once so that they are seen during the wait.
    Label3->repaint();
    Label4->repaint();
    try {
        FbConnection& connection = services_.dm->IbConexaoNFe;
        connection.Disconnect();
        connection.SetDatabaseName(brumoIp + QStringLiteral(":") + brumoDb);
        connection.Connect();
    } catch (const std::exception& e) {
        Label3->setText(QStringLiteral("Erro"));
        Label4->setText(QString::fromUtf8("Não foi possível conectar, VERIFIQUE!"));
        // A VerixaError carries its text as a QString; other exceptions offer only what(), which
        // is read as UTF-8.
        const auto* verixa = dynamic_cast<const VerixaError*>(&e);
        const QString message = verixa ? verixa->Message() : QString::fromUtf8(e.what());
        services_.messages->ShowError(ErrorCaption,
                                      QString::fromUtf8("Erro na conexão com NFC-e, VERIFIQUE!") +
                                          QStringLiteral("\n\n") + message);
        return;
    }
    // Set before accept(), since closeEvent ignores a close for as long as this is false.
    connected_ = true;
    accept();
}

void TFrMultEmp::BTCancelarMEmpClick()
{
    services_.endProgram(0);
}

// Switches pages while keeping a tab visible throughout: the wanted one is shown and made current
// before the other is hidden, so the tab being hidden is not the current one.
void TFrMultEmp::ShowPage(QWidget* page)
{
    QWidget* other = page == TSConexao ? TSConfigurar : TSConexao;
    PageControl1->setTabVisible(PageControl1->indexOf(page), true);
    PageControl1->setCurrentWidget(page);
    PageControl1->setTabVisible(PageControl1->indexOf(other), false);
}

void TFrMultEmp::Button2Click()
{
    ShowPage(TSConfigurar);
    const bool hasPassword = password_.IsSet();
    // The hint on setting a password appears only while the page is locked and no password exists.
    LBSemSenha->setVisible(!unlocked_ && !hasPassword);
    // isHidden() reports the box's own flag, which Edit3KeyDown sets on unlocking; isVisible()
    // would also be false whenever a parent is not on screen.
    if (!Edit3->isHidden()) {
        Edit3->clear();
        Edit3->setFocus();
    } else {
        Button4->setFocus();
    }
}

void TFrMultEmp::Button6Click()
{
    ShowPage(TSConexao);
}

// Unlocks the maintenance buttons when Enter is pressed on the right password; a wrong one changes
// nothing and shows no message. unlocked_ is not reset afterwards, so one entry lasts for the life
// of the window, even after going back to the first page.
void TFrMultEmp::Edit3KeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (PageControl1->currentWidget() != TSConfigurar || unlocked_) return;
    if (!password_.Verify(Edit3->text())) return;
    unlocked_ = true;
    // The panel is enabled but its boxes remain read-only until StartEditing calls
    // SetEditing(true).
    Panel1->setEnabled(true);
    LBSenha->setVisible(false);
    Edit3->setVisible(false);
    LBSemSenha->setVisible(false);
    for (QPushButton* b : {Button3, Button4, Button5, Button6}) b->setEnabled(true);
    Button4->setFocus();
}

void TFrMultEmp::SetEditing(bool editing)
{
    for (QLineEdit* e : {DBEdit1, DBEdit4, DBEdit2, DBEdit5, DBEdit3}) e->setReadOnly(!editing);
    sSpeedButton4->setEnabled(editing);
    sSpeedButton1->setEnabled(editing);
}

// Opens a row in the boxes, a new one at the end or the current one. Button6 is disabled along
// with the maintenance buttons, so the page can be left only after Ok or Cancelar ends the edit.
void TFrMultEmp::StartEditing(bool append)
{
    Panel1->setEnabled(true);
    for (QPushButton* b : {Button3, Button4, Button5, Button6}) b->setEnabled(false);
    Button7->setEnabled(true);
    Button8->setEnabled(true);
    int row = CurrentRow();
    // Altering an empty list starts a new row, as there is none to alter. A
    // row left unsaved by a refused "Ok" is the selected row and opens again.
    if (append || row < 0) {
        // With three companies in rows 0 to 2, the new row is 3; it exists only in the model until
        // submitAll.
        row = ZQueryEmpresas_->rowCount();
        ZQueryEmpresas_->insertRow(row);
    }
    // Cleared during the move so that the selection handler lets the boxes follow, then set to the
    // row, which pins them there.
    editingRow_ = -1;
    SelectRow(row);
    editingRow_ = row;
    SetEditing(true);
    DBEdit1->setFocus();
}

void TFrMultEmp::Button3Click()
{
    StartEditing(true);
}

void TFrMultEmp::Button4Click()
{
    StartEditing(false);
}

void TFrMultEmp::ShowDataError(const QString& text)
{
    services_.showError(text);
}

// Does not touch editingRow_: Button7Click and Button8Click still read it after this call and
// clear it themselves.
void TFrMultEmp::LeaveEditing()
{
    Panel1->setEnabled(false);
    for (QPushButton* b : {Button3, Button4, Button5, Button6}) b->setEnabled(true);
    Button7->setEnabled(false);
    Button8->setEnabled(false);
    SetEditing(false);
}

// Saves the edited row: boxes to model, empty texts to NULL, then submitAll to the table.
// Afterwards the list is read again and the saved company is found by id, because its row number
// may have changed.
void TFrMultEmp::Button7Click()
{
    // Tests the box and not the model, which has not yet received the typed text; a name of spaces
    // alone is refused too, and editing goes on.
    if (DBEdit1->text().trimmed().isEmpty()) {
        services_.messages->ShowError(ErrorCaption, QString::fromUtf8("O campo Razão Social e obrigatório!"));
        DBEdit1->setFocus();
        return;
    }
    LeaveEditing();

    const int row = editingRow_;
    editingRow_ = -1;
    // Writes the boxes to the model only. Under OnManualSubmit the model's own submit() sends
    // nothing to the database.
    dsEmpresas->submit();
    // An empty box is no value: the table's required columns then refuse it.
    for (int c = 0; c < ZQueryEmpresas_->columnCount(); ++c) {
        const QModelIndex index = ZQueryEmpresas_->index(row, c);
        const QVariant v = ZQueryEmpresas_->data(index, Qt::EditRole);
        if (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())
            ZQueryEmpresas_->setData(index, QVariant(QMetaType(QMetaType::QString)));
    }
    // Read before submitAll, which reloads the rows on success. For a new company it is still
    // empty, and that is how the code below tells an insert from a change.
    const QString keptId = Field(row, "id");
    if (!ZQueryEmpresas_->submitAll()) {
        // The row stays in the model, unsaved; "Altera" opens it again.
        SelectRow(row);
        ShowDataError(SqlErrorText(ZQueryEmpresas_->lastError()));
        return;
    }
    while (ZQueryEmpresas_->canFetchMore()) ZQueryEmpresas_->fetchMore();
    QString id = keptId;
    if (id.isEmpty()) {
        // last_insert_rowid() is kept per connection, so it has to be asked on IBMySQLi. If a new
        // company was stored as 7, keptId is empty, id becomes "7" and the row with that id is
        // selected.
        QSqlQuery last(IBMySQLi);
        if (last.exec(QStringLiteral("SELECT last_insert_rowid()")) && last.next()) id = last.value(0).toString();
    }
    // Row 0 is selected when no row carries the id.
    int found = 0;
    for (int r = 0; r < ZQueryEmpresas_->rowCount(); ++r)
        if (Field(r, "id") == id) found = r;
    SelectRow(found);
}

// Drops the typed text and every pending change in the model, including a new row or one left over
// from a refused Ok.
void TFrMultEmp::Button8Click()
{
    LeaveEditing();
    const int row = editingRow_;
    editingRow_ = -1;
    dsEmpresas->revert();
    ZQueryEmpresas_->revertAll();
    // A cancelled new row no longer exists: with three saved companies it was row 3, and min(3, 2)
    // selects the last one. In an empty list the result is -1, which SelectRow ignores.
    SelectRow(std::min(row, ZQueryEmpresas_->rowCount() - 1));
    dsEmpresas->revert();
}

// Deletes the current company after confirmation. removeRow only marks a stored row, and submitAll
// runs the DELETE; if that is refused, revertAll brings the row back.
void TFrMultEmp::Button5Click()
{
    const int row = CurrentRow();
    if (row < 0) return;
    if (!services_.messages->Confirm(QString::fromUtf8("Informação"), QString::fromUtf8("Confirma a exclusão?")))
        return;
    ZQueryEmpresas_->removeRow(row);
    if (!ZQueryEmpresas_->submitAll()) {
        // The text is taken before revertAll, as later work on the model can replace its last
        // error.
        const QString error = SqlErrorText(ZQueryEmpresas_->lastError());
        ZQueryEmpresas_->revertAll();
        ShowDataError(error);
        return;
    }
    while (ZQueryEmpresas_->canFetchMore()) ZQueryEmpresas_->fetchMore();
    // The next company moves into the freed position: removing row 1 of three selects row 1 again,
    // while removing row 2 selects row 1, the new last one.
    SelectRow(std::min(row, ZQueryEmpresas_->rowCount() - 1));
}

void TFrMultEmp::sSpeedButton4Click()
{
    const auto file = services_.fileDialogs->OpenFile(QStringLiteral("Localize o banco de dados do BRUMO"),
                                                      Paths::BrumoDataFolder, QString());
    // No file chosen: both boxes keep their contents.
    if (!file) return;
    DBEdit2->setText(*file);
    // A picked file is taken to be on this machine unless an address was already entered. The text
    // matches the one BTConectarClick compares with before testing that the file exists.
    if (DBEdit4->text().isEmpty()) DBEdit4->setText(QStringLiteral("127.0.0.1"));
}

void TFrMultEmp::sSpeedButton1Click()
{
    const auto file = services_.fileDialogs->OpenFile(
        QStringLiteral("Localize o banco de dados do BRUMO NFC-e"), Paths::DatabaseFolder, QString());
    if (!file) return;
    DBEdit3->setText(*file);
    if (DBEdit5->text().isEmpty()) DBEdit5->setText(QStringLiteral("127.0.0.1"));
}

// Handles the window-wide keys. Enter connects from any control of the first page, even with
// another button focused; on the second page it is left to eventFilter and the control. Esc is
// consumed on both pages but acts only on the first.
bool TFrMultEmp::FormKeyDown(int key)
{
    const bool conexao = PageControl1->currentWidget() == TSConexao;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && conexao) {
        BTConectarClick();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // "&Cancelar" is the window's cancel button; it answers Esc while its page shows.
        if (conexao) BTCancelarMEmpClick();
        return true;
    }
    return false;
}

bool TFrMultEmp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Shift, Ctrl or Alt go on to the control. The keypad flag is masked out
        // because the Enter key there carries it and must work like Return.
        if (key->modifiers() & ~Qt::KeypadModifier) return QDialog::eventFilter(watched, event);
        if (FormKeyDown(key->key())) return true;
        // Reached only on the second page, as FormKeyDown has already taken Enter on the first.
        if (watched == Edit3 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            Edit3KeyDown(key->key());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrMultEmp::keyPressEvent(QKeyEvent* event)
{
    // Keys reach the window through its filter; nothing falls through to the
    // dialog's own Enter and Esc handling.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Refuses the title bar and system close commands until a connection was made, so the caller
// cannot get the window closed without one by that route.
void TFrMultEmp::closeEvent(QCloseEvent* event)
{
    if (connected_) {
        event->accept();
        return;
    }
    event->ignore();
}
