#pragma once

#include "base/inifile.h"
#include "base/paths.h"
#include "base/uiservices.h"

#include <QDate>
#include <QMainWindow>
#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QWidget;
class TDM;
class TFileListBox;
class TStringGrid;
class TTerminalModel;
class TfrmStatus;
struct TAuditFigures;

// What the main window asks of its surroundings; tests supply their own.
struct TWindowServices {
    IMessages* Messages = nullptr;        // the desktop's message boxes when null
    IFileDialogs* FileDialogs = nullptr;  // the desktop's file dialogs when null
    std::function<QDate()> Today;         // the system date when empty
    QString ConfIniPath = Paths::ConfIni; // the settings file
};

// State of the NFC-e page owned by the window (listing state, invoice
// collection, audit service). Defined with the page's handlers.
struct TNfcePage;

// The main window: the "NF-e" and "NFC-e" pages, the audit summary panel, the
// two-panel status bar and the status window of long commands. It is created
// after the data module has connected the back-office database and lives
// until it is closed, which ends the program.
//
// Every control carries its component name as objectName and is reachable as
// a public member of that name. Commands run through RunCommand: one at a
// time (a command started while another is still running, for instance by a
// click handled while the status window lets events through, is refused),
// and an error no handler caught is shown by the default error display while
// the window stays usable.
class TfrmPrincipal : public QMainWindow, public IStatus {
    Q_OBJECT
public:
    explicit TfrmPrincipal(TDM& dm, TWindowServices services = {}, QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // ---- services and shared state
    TDM& Dm() const { return dm_; }
    IMessages& Messages() const { return *messages_; }
    IFileDialogs& FileDialogs() const { return *fileDialogs_; }
    QDate Today() const;
    // The settings file, opened anew at every use.
    TIniFile ConfIni() const { return TIniFile(confIniPath_); }

    // The folder of the last file command, shared by the NFC-e listing and
    // the purchase import; empty when the window is created.
    QString XmlFolder;
    // The audit period as short date texts (dd/mm/yyyy): read from the
    // settings when the window is shown, overwritten by each comparison.
    QString PeriodStart;
    QString PeriodEnd;

    // ---- commands
    // Runs one command: refused (false, nothing run) while another runs; an
    // uncaught error is shown by the default error display (then false).
    bool RunCommand(const std::function<void()>& command);
    bool Busy() const { return busy_; }

    // Handler of the window being shown (runs once, on the first show).
    void FormShow();
    // Shows `Texto` in the status window, or hides the window for an empty
    // text; lets pending events run so that the windows repaint. While a
    // command runs the status window offers "Cancelar": once it was pressed
    // (or the program was asked to end), the next progress text throws
    // DbOperationCancelled, which ends the command. Otherwise never throws.
    void Status(const QString& Texto) override;
    // "Cancelar" of the status window: the running command stops at its next
    // progress text, and a statement running on either database is
    // cancelled by the server.
    void CancelCommand();
    // The program was asked to end (SIGTERM, Ctrl+C, logout): closes any
    // dialog and the window as "Sair" does, once the running command, which
    // is cancelled, has ended.
    void RequestClose();
    TfrmStatus* frmStatus() const { return frmStatus_; }
    // "&Sair" of the NFC-e page: closes the window, which ends the program.
    void BitBtn2Click();

    // ---- NF-e page handlers (frmprincipal_nfe.cpp)
    // "Carregar XML": imports the chosen purchase invoice files.
    void btnImportarXMLClick();
    // "&Sair" of the NF-e page: closes the window like the NFC-e page's.
    void BitBtn1Click();

    // ---- NFC-e page handlers (frmprincipal_nfce.cpp)
    void TabSheet2Show();
    void SpeedButton1Click();  // "Localizar"
    void SpeedButton2Click();  // "Limpar"
    void Button2Click();       // "Gerar CSV"
    void Button3Click();       // "Comparar BD x XML"
    void Listar_NFCe();
    std::shared_ptr<TNfcePage> NfcePage;
    // Puts the audit's figures on the page's labels and summary panel, in
    // the page's number formats.
    void ShowAuditFigures(const TAuditFigures& figures);

    // The listing and comparison grids show these models (the window's own
    // until the page state attaches its own); widths, row height and painting
    // are applied to whatever model is attached.
    void AttachStringGrids(TStringGrid& grid1, TStringGrid& grid2);
    TStringGrid* StringGrid1Model() const { return grid1Model_; }
    TStringGrid* StringGrid2Model() const { return grid2Model_; }
    static constexpr int StringGrid1Widths[13] = {72, 70, 73, 65, 59, 277, 40, 50, 51, 52, 58, 54, 64};
    static constexpr int StringGrid2Widths[18] = {55, 49, 52, 49, 53, 39, 56, 64, 22,
                                                  54, 49, 51, 55, 52, 64, 64, 64, 64};

    // Status bar panel texts: 0 the company name, 1 the database name.
    QLabel* StatusPanel(int panel) const;

    // ---- controls
    QTabWidget* PageControl1;
    QStatusBar* sStatusBar1;

    // Page "NF-e"
    QWidget* TabSheet1;
    QTreeWidget* trvwNFe;
    QFrame* PanelCadastro;  // the disabled "- CADASTRO DE PRODUTO" panel
    QCheckBox* CBCad_CodBarra;
    QCheckBox* CBCadProd_RELAC;
    QCheckBox* CBCadProd_Trib;
    QPushButton* btnImportarXML;
    QPushButton* BitBtn1;
    QListWidget* ListBox1;

    // Page "NFC-e"
    QWidget* TabSheet2;
    QTableView* DBGrid1;
    TTerminalModel* TerminalModel;
    QGroupBox* GroupBoxPeriodo;
    QDateEdit* DTi;
    QDateEdit* DTf;
    QPushButton* Button3;
    QLineEdit* Edit1;
    QPushButton* SpeedButton1;
    QPushButton* Button2;
    QPushButton* SpeedButton2;
    QPushButton* BitBtn2;
    QTableView* StringGrid1;
    QTableView* StringGrid2;
    QLabel* Lbdesc;
    QLabel* LBTot_5405;
    QLabel* LBTot_5102;
    TFileListBox* FileListBox1;
    QPlainTextEdit* Memo1;
    QGroupBox* GroupBoxTotais;
    QLabel* LBContBD;
    QLabel* LBContXML;
    QLabel* LBContDif;
    QLabel* LBTotNFCe;
    QLabel* LBTotalLivroSaida;
    QLabel* LBDifXMLxLivro;
    QLabel* LBTotalNFCeBDCaption;  // "Total NFCe XML X DB:", hidden with its amount
    QLabel* LBTotalNFCeBD;
    QLabel* Label3;
    QLabel* Label22;
    QLabel* LBQtde;
    QLabel* LBToltalNFCe;

    // Summary panel
    QFrame* Panel2;
    QLabel* LBNomeTerminal;
    QLabel* Label15;
    QLabel* Label18;
    QLabel* LBDiferencaCaption;  // "DIFERENÇA:", shown and hidden with Label23
    QLabel* Label23;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildNfePage();
    void buildNfcePage();
    void buildSummaryPanel();
    void connectCommands();
    void applyGridLayout(QTableView* view, const int* widths, int count);
    // The NFC-e page state of frmprincipal_nfce.cpp.
    void createNfcePageState();

    TDM& dm_;
    std::unique_ptr<IMessages> ownMessages_;
    std::unique_ptr<IFileDialogs> ownFileDialogs_;
    IMessages* messages_;
    IFileDialogs* fileDialogs_;
    std::function<QDate()> today_;
    QString confIniPath_;

    TStringGrid* grid1Model_ = nullptr;
    TStringGrid* grid2Model_ = nullptr;
    TfrmStatus* frmStatus_ = nullptr;
    QLabel* statusPanels_[2] = {nullptr, nullptr};
    bool busy_ = false;
    bool shown_ = false;
    bool inFormShow_ = false;
    bool closingFromCommand_ = false;
    bool cancelRequested_ = false;
    bool closeRequested_ = false;
};
