/*
 * Builds the main window, with an NF-e and an NFC-e page, and runs its buttons as commands over
 * the database module. The constructor creates the widgets; the first show event runs FormShow,
 * which fills terminals, switches, period and status bar, and then TabSheet2Show. Buttons go
 * through RunCommand, which lets one command run at a time, keeps events turning while statements
 * wait and shows errors. Since events still arrive meanwhile, flags decide what they may do: a
 * plain close is refused during a command, while RequestClose cancels the command and closes the
 * window once it has ended.
 */
#include "frmprincipal.h"

#include "db/dberrors.h"

#include "filelistbox.h"
#include "frmstatus.h"
#include "griddelegates.h"
#include "programversion.h"
#include "qtuiservices.h"
#include "terminalmodel.h"
#include "verixaapplication.h"

#include "base/brformat.h"
#include "base/stringgrid.h"
#include "db/dm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <thread>

namespace {

// Returns the widget with its own type, so that a member can be created, named and assigned in one
// expression.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

QLabel* amountLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(70);
    return label;
}

// Labels draw their text with WindowText and push buttons with ButtonText; setting both lets one
// helper serve the red captions and the red exit button.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// A point size of 0 keeps the widget's present size and changes only the weight.
void setBold(QWidget* widget, int pointSize = 0)
{
    QFont font = widget->font();
    font.setBold(true);
    if (pointSize > 0) font.setPointSize(pointSize);
    widget->setFont(font);
}

// Step 6 of FormShow: a switch is on only when its status is "SIM" exactly.
struct Switch {
    // A pointer to member, so the table can be constant and exist without a window; FormShow
    // applies it to the window at hand with this->*.
    QCheckBox* TfrmPrincipal::*box;
    const char* sql;
};
constexpr Switch switches[] = {
    {&TfrmPrincipal::CBCad_CodBarra, "select status from conftela where sigla = 'IMPXML_CAD_BARRA' "},
    {&TfrmPrincipal::CBCadProd_RELAC, "select status from conftela where sigla = 'IMPXML_CAD_P' "},
    {&TfrmPrincipal::CBCadProd_Trib, "select status from conftela where sigla = 'IMPXML_CAD_TRIB' "},
};

}

TfrmPrincipal::TfrmPrincipal(TDM& dm, TWindowServices services, QWidget* parent)
    : QMainWindow(parent), dm_(dm), confIniPath_(services.ConfIniPath)
{
    // Services handed in are only borrowed and must outlive the window. For one left empty the
    // window creates a Qt version and owns it, so that the plain pointers messages_ and
    // fileDialogs_ are set in either case.
    if (services.Messages) {
        messages_ = services.Messages;
    } else {
        ownMessages_ = std::make_unique<TQtMessages>();
        messages_ = ownMessages_.get();
    }
    if (services.FileDialogs) {
        fileDialogs_ = services.FileDialogs;
    } else {
        ownFileDialogs_ = std::make_unique<TQtFileDialogs>();
        fileDialogs_ = ownFileDialogs_.get();
    }
    today_ = services.Today;

    setObjectName(QStringLiteral("frmPrincipal"));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(8);
    setFont(font);

    // The models must exist before the pages are built, because buildNfcePage attaches them to its
    // two views. Their 13 and 18 columns match the counts AttachStringGrids passes with the width
    // tables.
    grid1Model_ = new TStringGrid(13, 2, this);
    grid2Model_ = new TStringGrid(18, 2, this);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    setCentralWidget(PageControl1);
    buildNfePage();
    buildNfcePage();

    sStatusBar1 = named(new QStatusBar(this), "sStatusBar1");
    sStatusBar1->setSizeGripEnabled(false);
    // The panels are plain labels named sStatusBar1_Panel0 and sStatusBar1_Panel1. FormShow puts
    // the company name in the first, of fixed width, and the database name in the second, which
    // takes the rest of the bar.
    for (int i = 0; i < 2; ++i) {
        statusPanels_[i] = new QLabel(sStatusBar1);
        statusPanels_[i]->setObjectName(QStringLiteral("sStatusBar1_Panel%1").arg(i));
        statusPanels_[i]->setFrameShape(QFrame::Panel);
        statusPanels_[i]->setFrameShadow(QFrame::Sunken);
    }
    statusPanels_[0]->setFixedWidth(500);
    statusPanels_[1]->setMinimumWidth(50);
    sStatusBar1->addWidget(statusPanels_[0]);
    sStatusBar1->addWidget(statusPanels_[1], 1);
    setStatusBar(sStatusBar1);

    resize(1129, 744);
    // Centres the window on the part of the screen that taskbars leave free. On a free area of
    // 1920 by 1080 at the origin the centre is (959, 539), and taking off (564, 372) puts the
    // corner at (395, 167). Without a primary screen the position is left to the system.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(1129 / 2, 744 / 2));

    // Only now do all the buttons exist. Connecting last also keeps the page changes caused by
    // adding the tabs from reaching the handler.
    connectCommands();
    createNfcePageState();
}

TfrmPrincipal::~TfrmPrincipal() = default;

// The replaceable clock: a Today function among the services wins over the system date, which
// makes the default period of FormShow repeatable.
QDate TfrmPrincipal::Today() const
{
    return today_ ? today_() : QDate::currentDate();
}

// Accepts 0 and 1; another number gives a null pointer, which the caller has to check.
QLabel* TfrmPrincipal::StatusPanel(int panel) const
{
    return panel >= 0 && panel < 2 ? statusPanels_[panel] : nullptr;
}

void TfrmPrincipal::buildNfePage()
{
    TabSheet1 = named(new QWidget, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("NF-e"));

    trvwNFe = named(new QTreeWidget(TabSheet1), "trvwNFe");
    trvwNFe->setHeaderHidden(true);

    PanelCadastro = named(new QFrame(TabSheet1), "PanelCadastro");
    PanelCadastro->setFrameShape(QFrame::StyledPanel);
    auto* cadastro = new QVBoxLayout(PanelCadastro);
    auto* heading = caption(QStringLiteral("- CADASTRO DE PRODUTO"), PanelCadastro);
    setBold(heading);
    cadastro->addWidget(heading);
    CBCad_CodBarra = named(new QCheckBox(QStringLiteral("Cadastrar produto localizado pelo código de barra"),
                                         PanelCadastro), "CBCad_CodBarra");
    CBCadProd_RELAC = named(new QCheckBox(QStringLiteral("Cadastrar produto não relacionado pelo cod. do fornec"),
                                          PanelCadastro), "CBCadProd_RELAC");
    CBCadProd_Trib = named(new QCheckBox(QStringLiteral("Colocar no novo cadastrar todos produto como tributado"),
                                         PanelCadastro), "CBCadProd_Trib");
    cadastro->addWidget(CBCad_CodBarra);
    cadastro->addWidget(CBCadProd_RELAC);
    cadastro->addWidget(CBCadProd_Trib);
    // The switches are kept in the back-office database; the boxes only show them.
    PanelCadastro->setEnabled(false);

    btnImportarXML = named(new QPushButton(QStringLiteral("Carregar XML"), TabSheet1), "btnImportarXML");
    BitBtn1 = named(new QPushButton(QStringLiteral("&Sair"), TabSheet1), "BitBtn1");
    ListBox1 = named(new QListWidget(TabSheet1), "ListBox1");

    auto* left = new QVBoxLayout;
    left->addWidget(trvwNFe, 1);
    left->addWidget(caption(QStringLiteral("Banco de Dados:"), TabSheet1));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnImportarXML);
    buttons->addWidget(BitBtn1);
    auto* right = new QVBoxLayout;
    right->addWidget(PanelCadastro);
    right->addLayout(buttons);
    right->addWidget(ListBox1, 1);
    // Setting the layout on the page adopts the nested ones, which were created without a parent.
    // The width is shared 3 to 2 between the tree side and the command side.
    auto* page = new QHBoxLayout(TabSheet1);
    page->addLayout(left, 3);
    page->addLayout(right, 2);
}

void TfrmPrincipal::buildNfcePage()
{
    TabSheet2 = named(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("NFC-e"));
    QWidget* p = TabSheet2;

    // Terminal, period and the comparison command.
    DBGrid1 = named(new QTableView(p), "DBGrid1");
    TerminalModel = new TTerminalModel(dm_.TBTerminal, this);
    DBGrid1->setModel(TerminalModel);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(0, 110);
    DBGrid1->setFixedSize(430, 100);
    // Setting a model gives the view a new selection model, so this connection has to come after
    // setModel. It keeps the terminal model's current row in step with the row picked in the grid;
    // with no current row the number passed is -1.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { TerminalModel->SetCurrentRow(current.row()); });
    // A reset clears the view's selection, so the first terminal is picked again. The view
    // connected itself to the model in setModel, earlier than this, so its own reset has run by
    // the time the row is selected. An empty table selects nothing.
    connect(TerminalModel, &QAbstractItemModel::modelReset, this, [this] {
        if (TerminalModel->rowCount() > 0) DBGrid1->selectRow(0);
    });

    GroupBoxPeriodo = named(new QGroupBox(QStringLiteral("Período:"), p), "GroupBoxPeriodo");
    DTi = named(new QDateEdit(GroupBoxPeriodo), "DTi");
    DTf = named(new QDateEdit(GroupBoxPeriodo), "DTf");
    for (QDateEdit* picker : {DTi, DTf}) {
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        picker->setCalendarPopup(true);
    }
    auto* period = new QHBoxLayout(GroupBoxPeriodo);
    period->addWidget(DTi);
    period->addWidget(caption(QStringLiteral("à"), GroupBoxPeriodo));
    period->addWidget(DTf);

    Button3 = named(new QPushButton(QStringLiteral("Comparar BD x XML"), p), "Button3");
    setBold(Button3, 12);
    Button3->setMinimumSize(220, 50);

    auto* terminalColumn = new QVBoxLayout;
    terminalColumn->addWidget(caption(QStringLiteral("Terminal:"), p));
    terminalColumn->addWidget(DBGrid1);
    auto* top = new QHBoxLayout;
    top->addLayout(terminalColumn);
    top->addWidget(GroupBoxPeriodo, 0, Qt::AlignBottom);
    top->addWidget(Button3, 0, Qt::AlignBottom);
    top->addStretch(1);

    // Folder box and its commands.
    Edit1 = named(new QLineEdit(p), "Edit1");
    SpeedButton1 = named(new QPushButton(QStringLiteral("Localizar"), p), "SpeedButton1");
    Button2 = named(new QPushButton(QStringLiteral("Gerar CSV"), p), "Button2");
    SpeedButton2 = named(new QPushButton(QStringLiteral("Limpar"), p), "SpeedButton2");
    BitBtn2 = named(new QPushButton(QStringLiteral("&Sair"), p), "BitBtn2");
    setBold(BitBtn2);
    setTextColor(BitBtn2, Qt::red);
    auto* folderColumn = new QVBoxLayout;
    folderColumn->addWidget(caption(QStringLiteral("Pasta dos XMLs:"), p));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(Edit1, 1);
    folderRow->addWidget(SpeedButton1);
    folderRow->addWidget(Button2);
    folderRow->addWidget(SpeedButton2);
    folderRow->addSpacing(20);
    folderRow->addWidget(BitBtn2);
    folderColumn->addLayout(folderRow);

    // Listing grid and its amounts.
    StringGrid1 = named(new QTableView(p), "StringGrid1");
    // A view does not take ownership of its delegate; the view passed as parent is what frees it.
    StringGrid1->setItemDelegate(new TListingGridDelegate(StringGrid1));
    StringGrid2 = named(new QTableView(p), "StringGrid2");
    StringGrid2->setItemDelegate(new TComparisonGridDelegate(StringGrid2));
    for (QTableView* grid : {StringGrid1, StringGrid2}) {
        grid->horizontalHeader()->setVisible(false);
        grid->verticalHeader()->setVisible(false);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setWordWrap(false);
    }
    // Both views must exist by now, since this call sets their models and then their column
    // widths.
    AttachStringGrids(*grid1Model_, *grid2Model_);

    Lbdesc = amountLabel("Lbdesc", QStringLiteral("0,00"), p);
    LBTot_5405 = amountLabel("LBTot_5405", QStringLiteral("0,00"), p);
    LBTot_5102 = amountLabel("LBTot_5102", QStringLiteral("0,00"), p);
    auto* amounts = new QHBoxLayout;
    amounts->addStretch(1);
    amounts->addWidget(caption(QStringLiteral("Desconto:"), p));
    amounts->addWidget(Lbdesc);
    amounts->addSpacing(16);
    amounts->addWidget(caption(QStringLiteral("Vr. 5405:"), p));
    amounts->addWidget(LBTot_5405);
    amounts->addSpacing(16);
    amounts->addWidget(caption(QStringLiteral("Vr. 5102:"), p));
    amounts->addWidget(LBTot_5102);

    // The two heading bars over the comparison grid's halves.
    auto* headings = new QHBoxLayout;
    headings->setSpacing(0);
    // The bars share the width in the proportion of the grid's halves, so that
    // the page does not demand the grids' full width.
    auto headingBar = [p](const QString& text, int width) {
        auto* bar = new QLabel(text, p);
        bar->setAlignment(Qt::AlignCenter);
        // A label leaves its background unpainted by default, so the grey set in the palette below
        // would not show without this.
        bar->setAutoFillBackground(true);
        bar->setFrameShape(QFrame::Panel);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, QColor(192, 192, 192));
        bar->setPalette(palette);
        setBold(bar);
        bar->setMinimumWidth(0);
        bar->setMaximumWidth(width);
        // Ignored makes the layout disregard the width of the text, so the bar can shrink below
        // it, while the maximum width stops it from growing past its half of the grid.
        bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        return bar;
    };
    // Columns 0 to 8 are the database half of the comparison grid and 9 to 17 the XML half. Each
    // sum serves twice, as the widest a bar may become and as its stretch factor: sums of 600 and
    // 400, for example, would share the row 6 to 4.
    int bookWidth = 0, xmlWidth = 0;
    for (int c = 0; c <= 8; ++c) bookWidth += StringGrid2Widths[c];
    for (int c = 9; c < 18; ++c) xmlWidth += StringGrid2Widths[c];
    headings->addWidget(headingBar(QStringLiteral("LIVRO - Banco de Dados"), bookWidth), bookWidth);
    headings->addWidget(headingBar(QStringLiteral("XML"), xmlWidth), xmlWidth);
    headings->addStretch(0);

    auto* grids = new QVBoxLayout;
    grids->addWidget(caption(QStringLiteral("XML  x  LIVRO SAÍDA:"), p));
    grids->addWidget(StringGrid1, 3);
    grids->addLayout(amounts);
    grids->addLayout(headings);
    grids->addWidget(StringGrid2, 3);

    // Totals group box.
    GroupBoxTotais = named(new QGroupBox(p), "GroupBoxTotais");
    LBContBD = amountLabel("LBContBD", QStringLiteral("0"), GroupBoxTotais);
    LBContXML = amountLabel("LBContXML", QStringLiteral("0"), GroupBoxTotais);
    LBContDif = amountLabel("LBContDif", QStringLiteral("0"), GroupBoxTotais);
    LBTotNFCe = amountLabel("LBTotNFCe", QStringLiteral("0,00"), GroupBoxTotais);
    LBTotalLivroSaida = amountLabel("LBTotalLivroSaida", QStringLiteral("0,00"), GroupBoxTotais);
    LBDifXMLxLivro = amountLabel("LBDifXMLxLivro", QStringLiteral("0,00"), GroupBoxTotais);
    LBTotalNFCeBDCaption = named(caption(QStringLiteral("Total NFCe XML X DB:"), GroupBoxTotais),
                                 "LBTotalNFCeBDCaption");
    LBTotalNFCeBD = amountLabel("LBTotalNFCeBD", QStringLiteral("0,00"), GroupBoxTotais);
    Label3 = amountLabel("Label3", QStringLiteral("0,00"), GroupBoxTotais);
    Label3->setToolTip(QStringLiteral("Desconto"));
    Label22 = amountLabel("Label22", QStringLiteral("0,00"), GroupBoxTotais);
    Label22->setToolTip(QStringLiteral("Rateio do desconto"));
    LBQtde = amountLabel("LBQtde", QStringLiteral("0"), GroupBoxTotais);
    LBToltalNFCe = amountLabel("LBToltalNFCe", QStringLiteral("0,00"), GroupBoxTotais);
    // This caption and its amount start hidden but still get a grid row below, so that showing
    // them later needs no change to the layout.
    LBTotalNFCeBDCaption->setVisible(false);
    LBTotalNFCeBD->setVisible(false);

    auto* totals = new QGridLayout(GroupBoxTotais);
    int row = 0;
    // Adds one line with a caption and its amount and moves on to the next row. The default colour
    // is an invalid QColor, which leaves the palette alone; a valid one colours caption and amount
    // alike.
    auto addTotal = [&](const QString& text, QLabel* value, const QColor& color = QColor()) {
        QLabel* label = caption(text, GroupBoxTotais);
        if (color.isValid()) {
            setTextColor(label, color);
            setTextColor(value, color);
        }
        totals->addWidget(label, row, 0);
        totals->addWidget(value, row, 1);
        ++row;
    };
    addTotal(QStringLiteral("Total Registro BD.:"), LBContBD);
    addTotal(QStringLiteral("Total Registro XML:"), LBContXML);
    addTotal(QStringLiteral("Diferença de Reg..:"), LBContDif, Qt::red);
    addTotal(QStringLiteral("Total NFCe xml:"), LBTotNFCe);
    addTotal(QStringLiteral("Total Livro Saída:"), LBTotalLivroSaida);
    addTotal(QStringLiteral("Dif. XML x Livro"), LBDifXMLxLivro, Qt::red);
    // Placed by hand because addTotal would create a caption of its own, while this one is a
    // member whose visibility is controlled. The next pair has no caption at all, only tooltips,
    // and fills both columns with amounts.
    totals->addWidget(LBTotalNFCeBDCaption, row, 0);
    totals->addWidget(LBTotalNFCeBD, row, 1);
    ++row;
    totals->addWidget(Label3, row, 0);
    totals->addWidget(Label22, row, 1);
    ++row;
    addTotal(QStringLiteral("Qtde NFCe:"), LBQtde);
    addTotal(QStringLiteral("Total BD Geral NFCe:"), LBToltalNFCe);
    // Six lines, the two rows placed by hand and two more lines use rows 0 to 9, so row is 10
    // here. The stretch on that empty row keeps the amounts together at the top.
    totals->setRowStretch(row, 1);

    // Creates Panel2, which is added to the column just below, so it has to run first.
    buildSummaryPanel();
    auto* right = new QVBoxLayout;
    right->addWidget(GroupBoxTotais);
    right->addStretch(1);
    right->addWidget(Panel2);

    auto* middle = new QHBoxLayout;
    middle->addLayout(grids, 1);
    middle->addLayout(right);

    // File list and information memo.
    FileListBox1 = named(new TFileListBox(p), "FileListBox1");
    Memo1 = named(new QPlainTextEdit(p), "Memo1");
    auto* files = new QVBoxLayout;
    files->addWidget(caption(QStringLiteral("Relação de XMLs:"), p));
    files->addWidget(FileListBox1);
    auto* info = new QVBoxLayout;
    info->addWidget(caption(QStringLiteral("Informações:"), p));
    info->addWidget(Memo1);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(files, 1);
    bottom->addLayout(info, 3);

    auto* page = new QVBoxLayout(p);
    page->addLayout(top);
    page->addLayout(folderColumn);
    page->addLayout(middle, 1);
    page->addLayout(bottom);
    // The list and the memo keep a fixed height, so extra window height goes to the middle part
    // with the grids, the one given a stretch on this page.
    FileListBox1->setFixedHeight(110);
    Memo1->setFixedHeight(110);
}

void TfrmPrincipal::buildSummaryPanel()
{
    Panel2 = named(new QFrame(TabSheet2), "Panel2");
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setAutoFillBackground(true);
    QPalette palette = Panel2->palette();
    palette.setColor(QPalette::Window, QColor(160, 207, 236));
    Panel2->setPalette(palette);

    LBNomeTerminal = named(new QLabel(QStringLiteral("TERMINAL"), Panel2), "LBNomeTerminal");
    Label15 = amountLabel("Label15", QStringLiteral("0,00"), Panel2);
    Label18 = amountLabel("Label18", QStringLiteral("0,00"), Panel2);
    // Kept as a member, unlike the other captions of this panel, so that it can be hidden and
    // shown together with its amount, Label23. Both start hidden.
    LBDiferencaCaption = named(new QLabel(QStringLiteral("DIFERENÇA:"), Panel2), "LBDiferencaCaption");
    Label23 = amountLabel("Label23", QStringLiteral("0,00"), Panel2);
    setTextColor(LBDiferencaCaption, Qt::red);
    setTextColor(Label23, Qt::red);
    for (QLabel* label : {LBNomeTerminal, Label15, Label18, LBDiferencaCaption, Label23}) setBold(label);
    LBDiferencaCaption->setVisible(false);
    Label23->setVisible(false);

    auto* layout = new QGridLayout(Panel2);
    auto add = [&](int row, const QString& text, QLabel* value) {
        QLabel* label = caption(text, Panel2);
        setBold(label);
        layout->addWidget(label, row, 0);
        layout->addWidget(value, row, 1);
    };
    add(0, QStringLiteral("SEM DIFERENÇA:"), LBNomeTerminal);
    add(1, QStringLiteral("LIVRO SAÍDA:"), Label15);
    add(2, QStringLiteral("TOTAL  XML:"), Label18);
    layout->addWidget(LBDiferencaCaption, 3, 0);
    layout->addWidget(Label23, 3, 1);
}

// Gives the rows a fixed height of 24 and each column its width from the table. The table must
// hold at least count entries, and the model must already be set, since a header without columns
// has nothing to size.
void TfrmPrincipal::applyGridLayout(QTableView* view, const int* widths, int count)
{
    view->verticalHeader()->setMinimumSectionSize(24);
    view->verticalHeader()->setDefaultSectionSize(24);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setMinimumSectionSize(8);
    for (int c = 0; c < count; ++c) view->setColumnWidth(c, widths[c]);
}

// Replaces the models behind both views, also after construction. Neither the views nor this
// window take ownership here, so the grids passed in must stay alive as long as the window uses
// them.
void TfrmPrincipal::AttachStringGrids(TStringGrid& grid1, TStringGrid& grid2)
{
    grid1Model_ = &grid1;
    grid2Model_ = &grid2;
    StringGrid1->setModel(&grid1);
    StringGrid2->setModel(&grid2);
    applyGridLayout(StringGrid1, StringGrid1Widths, 13);
    applyGridLayout(StringGrid2, StringGrid2Widths, 18);
}

void TfrmPrincipal::connectCommands()
{
    // Each button gets the same wrapping: the click calls RunCommand, which calls the handler. A
    // handler can therefore simply throw to stop, and a click during another command has no
    // effect.
    auto bind = [this](QPushButton* button, void (TfrmPrincipal::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    bind(SpeedButton1, &TfrmPrincipal::SpeedButton1Click);
    bind(SpeedButton2, &TfrmPrincipal::SpeedButton2Click);
    bind(Button2, &TfrmPrincipal::Button2Click);
    bind(Button3, &TfrmPrincipal::Button3Click);
    bind(BitBtn2, &TfrmPrincipal::BitBtn2Click);
    bind(btnImportarXML, &TfrmPrincipal::btnImportarXMLClick);
    bind(BitBtn1, &TfrmPrincipal::BitBtn1Click);
    // Loads the NFC-e page when the user turns to it. Changes made while FormShow runs or before
    // the window is visible are left out, because showEvent calls TabSheet2Show itself once
    // FormShow has ended.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (!inFormShow_ && isVisible() && PageControl1->widget(index) == TabSheet2)
            RunCommand([this] { TabSheet2Show(); });
    });
}

namespace {

// While a command runs, each statement's round trips run on a thread of
// their own and the window's events keep being handled meanwhile (the status
// window's "Cancelar" among them), as they are at every progress text.
void WaitTurningEvents(const std::function<void()>& work)
{
    QEventLoop loop;
    // An exception must not leave the thread's function, which would end the program. It is
    // carried over here and raised again in the calling thread, where RunCommand can catch it.
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Queued, so that quit runs in the thread that owns the loop. If the work ends before exec
        // has started, the call waits in the event queue and still ends the loop, where a direct
        // call would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Joining comes before error is read, so the worker has finished writing it; a thread object
    // destroyed without a join would also end the program.
    worker.join();
    if (error) std::rethrow_exception(error);
}

}

bool TfrmPrincipal::RunCommand(const std::function<void()>& command)
{
    // Events are handled while a command waits, so a second click can arrive in the middle of it.
    // It is dropped, not queued, and the caller gets false.
    if (busy_) return false;
    busy_ = true;
    // Forgets an earlier cancel, which would otherwise stop this command at its first progress
    // text.
    cancelRequested_ = false;
    bool ok = true;
    FbQuery::SetWaiter(WaitTurningEvents);
    // Removes the waiter on each way out of this function, so that statements run outside a
    // command do not turn events.
    struct Unset {
        ~Unset() { FbQuery::SetWaiter({}); }
    } unset;
    try {
        command();
    } catch (const std::exception& error) {
        ok = false;
        // Hides the progress window before the error is shown. An empty text makes Status return
        // ahead of its cancel check, so this call cannot throw a cancellation from inside the
        // handler.
        Status(QString());
        // A command cut short because the program is ending says nothing.
        if (!closeRequested_) DefaultErrorDisplay::Show(error);
    }
    busy_ = false;
    cancelRequested_ = false;
    if (frmStatus_) frmStatus_->SetCancellable(false);
    // Has to follow the clearing of busy_: RequestClose would otherwise only cancel again and
    // return. This is where a close asked for during the command is carried out.
    if (closeRequested_) RequestClose();
    return ok;
}

void TfrmPrincipal::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Start-up work belongs to the first show only. Spontaneous events come from the window
    // system, for example when a minimised window is restored.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    RunCommand([this] { FormShow(); });
    // FormShow has turned to this page with the page handler held off, so the page is loaded here.
    // That happens even if FormShow failed, as the result of RunCommand is not looked at.
    if (PageControl1->currentWidget() == TabSheet2) RunCommand([this] { TabSheet2Show(); });
}

void TfrmPrincipal::closeEvent(QCloseEvent* event)
{
    // A command still running (its status window lets events through) keeps
    // the window open until it has ended.
    if (busy_ && !closingFromCommand_) {
        event->ignore();
        return;
    }
    if (frmStatus_) frmStatus_->hide();
    QMainWindow::closeEvent(event);
}

void TfrmPrincipal::FormShow()
{
    inFormShow_ = true;
    // The destructor lowers the flag even when a query below throws; left raised, it would keep
    // page changes from loading the NFC-e page for the rest of the run.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inFormShow_};

    // 1. Caption.
    ProgramVersion = DottedVersion(ProgramVersion);
    setWindowTitle(QStringLiteral("BRUMO VERIXA v ") + ProgramVersion);

    // 2. Pages: the NFC-e page first; the NF-e page (purchase import) beside it.
    PageControl1->setCurrentWidget(TabSheet2);

    // 3. Information memo.
    Memo1->clear();

    // 4. Default period: the previous calendar month.
    const QDate today = Today();
    // January has to step back into the year before: 15/01/2025 gives 01/12/2024 to 31/12/2024. In
    // the other months the end is the day before the first of this month, which takes care of
    // month lengths and leap years: 10/03/2024 gives 01/02/2024 to 29/02/2024.
    if (today.month() == 1) {
        DTi->setDate(QDate(today.year() - 1, 12, 1));
        DTf->setDate(QDate(today.year() - 1, 12, 31));
    } else {
        DTi->setDate(QDate(today.year(), today.month() - 1, 1));
        DTf->setDate(QDate(today.year(), today.month(), 1).addDays(-1));
    }

    // 5. Active terminals.
    dm_.TBTerminal.Close();
    dm_.TBTerminal.SetSql(
        QStringLiteral("Select * from TERMINAL where (desativar = 'NAO' OR DESATIVAR IS NULL) ORDER BY NREG"));
    dm_.TBTerminal.Open();

    // 6. Import switches.
    for (const Switch& s : switches) {
        dm_.IbBuscas.Close();
        dm_.IbBuscas.SetSql(QString::fromLatin1(s.sql));
        dm_.IbBuscas.Open();
        // A missing row counts as off, and Eof is tested first so that the field is not read then.
        bool on = !dm_.IbBuscas.Eof() && dm_.IbBuscas.FieldByName(QStringLiteral("status")).AsString() == u"SIM";
        QCheckBox* box = this->*(s.box);
        box->setChecked(on);
        // Enabling a box does not make it clickable, because the panel around it stays disabled.
        box->setEnabled(on);
    }

    // 7. Saved period.
    const TIniFile ini = ConfIni();
    PeriodStart = ini.ReadString(QStringLiteral("NFE"), QStringLiteral("DATA_INI"));
    PeriodEnd = ini.ReadString(QStringLiteral("NFE"), QStringLiteral("DATA_FIN"));
    // Each saved end replaces the default on its own, so an empty entry keeps the date set in step
    // 4. For that reason this step has to come after it.
    if (!PeriodStart.isEmpty()) DTi->setDate(ToQDate(BrFormat::StrToDate(PeriodStart)));
    if (!PeriodEnd.isEmpty()) DTf->setDate(ToQDate(BrFormat::StrToDate(PeriodEnd)));

    // 8. Status bar: database name, then the company name if it can be read.
    statusPanels_[1]->setText(dm_.IbConexaoNFe.DatabaseName());
    try {
        dm_.IBEmpresa.Close();
        dm_.IBEmpresa.SetSql(QStringLiteral("select * from empresa"));
        dm_.IBEmpresa.Open();
        if (!dm_.IBEmpresa.Eof()) statusPanels_[0]->setText(dm_.IBEmpresa.FieldByName(QStringLiteral("nome")).AsString());
    } catch (const std::exception&) {
        // The company name is a courtesy; the window works without it.
    }
}

// Shows a progress text, or hides the progress window when the text is empty. It is also the point
// where a cancel takes effect between statements: with a text and a cancel pending it throws, so a
// command calling it must be ready to be cut short there.
void TfrmPrincipal::Status(const QString& Texto)
{
    try {
        if (Texto.isEmpty()) {
            if (frmStatus_) frmStatus_->hide();
            return;
        }
        if (!frmStatus_) {
            frmStatus_ = new TfrmStatus(this);
            connect(frmStatus_, &TfrmStatus::CancelRequested, this, &TfrmPrincipal::CancelCommand);
        }
        // The cancel button is offered only while a command runs, since CancelCommand ignores it
        // otherwise.
        frmStatus_->SetCancellable(busy_);
        frmStatus_->lblStatus->setText(Texto);
        frmStatus_->repaint();
        // Centred only when it is about to appear, so that a window the user has moved stays in
        // place as the texts change.
        if (!frmStatus_->isVisible()) frmStatus_->CenterOnOwner();
        frmStatus_->show();
        frmStatus_->raise();
        // Lets a waiting click on "Cancelar" through, so that the check below already sees it.
        QApplication::processEvents();
    } catch (...) {
        // Progress display must never stop the command it reports on.
    }
    // Stands outside the try block, whose catch would swallow the exception. The flag is lowered
    // first, so one cancel throws once.
    if (busy_ && cancelRequested_) {
        cancelRequested_ = false;
        throw DbOperationCancelled(QStringLiteral("Operação cancelada pelo usuário."));
    }
}

// Works on two levels. The flag stops the command at its next progress text, and both connections
// are asked to cancel because this method does not know which of them is busy with a statement.
void TfrmPrincipal::CancelCommand()
{
    if (!busy_) return;
    cancelRequested_ = true;
    dm_.DB_FRENTE.CancelOperation();
    dm_.IbConexaoNFe.CancelOperation();
}

void TfrmPrincipal::RequestClose()
{
    // Set before anything is closed, because closing a dialog can let the command behind it end,
    // and RunCommand then has to find the request.
    closeRequested_ = true;
    // Message boxes and dialogs first: each runs a loop of its own.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // A dialog that refuses to close stays the active one, and without this break the loop
        // would not end.
        if (!modal->close()) break;
    }
    if (busy_) {
        // The window cannot go while the command is still on the stack. RunCommand calls this
        // method again after the command has ended, and then busy_ is clear and the close below is
        // reached.
        CancelCommand();
        return;
    }
    BitBtn2Click();
}

void TfrmPrincipal::BitBtn2Click()
{
    // As a button handler this runs inside RunCommand, so busy_ is set and closeEvent would refuse
    // the close. The flag marks the close as the command's own and is lowered again at once, so
    // that later closes meet the usual check.
    closingFromCommand_ = true;
    close();
    closingFromCommand_ = false;
}
