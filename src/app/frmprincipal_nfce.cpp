// The NFC-e page's handlers: folder listing, CSV export, "Limpar", the
// comparison with the point-of-sale database and the terminal's total. The
// window calls them through RunCommand (one command at a time, uncaught
// errors to the default error display). Each handler gathers what the user
// chose, calls the audit service and leaves the showing to the page's view.

#include "frmprincipal.h"

#include "filelistbox.h"

#include "audit/nfceaudit.h"
#include "audit/nfcefindings.h"
#include "report/auditreport.h"
#include "base/brformat.h"
#include "base/paths.h"
#include "base/stringgrid.h"
#include "base/verixaerror.h"
#include "db/dm.h"
#include "nfe/notasfiscais.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString kSectionNfe = QStringLiteral("NFE");
const QString kFolderKey = QStringLiteral("CAMINHOIMP_NFCe");

}

// State of the NFC-e page kept for the life of the window: the invoice
// collection, the audit service with its grids and listing state, and the
// view through which the service writes on the page's labels and memo.
struct TNfcePage : IAuditView {
    explicit TNfcePage(TfrmPrincipal& window)
        : w(window), audit(notas, *this, window.Messages(), window)
    {
    }

    void ShowFigures(const TAuditFigures& figures) override { w.ShowAuditFigures(figures); }
    void MemoClear() override { w.Memo1->clear(); }
    void MemoAdd(const QString& line) override { w.Memo1->appendPlainText(line); }
    void SetStatusPanel(int panel, const QString& text) override
    {
        if (QLabel* label = w.StatusPanel(panel)) label->setText(text);
    }
    void FocusStartDate() override { w.DTi->setFocus(); }

    // Points the file list at the folder box's text; an empty text or one
    // that names no folder leaves the list as it was. A folder that cannot
    // be read is said so; the list is then empty.
    void pointFileList()
    {
        const QString folder = w.Edit1->text();
        if (!Paths::FolderExists(folder)) return;
        try {
            w.FileListBox1->SetDirectory(folder);
        } catch (const VerixaError& e) {
            w.Messages().ShowMessage(e.Message());
        }
    }

    // The findings of the page: the list under the grids, the explanation
    // of the selected one beside it and "Relatório PDF".
    void buildFindings()
    {
        QWidget* p = w.TabSheet2;
        findingsList = new QListWidget(p);
        findingsList->setObjectName(QStringLiteral("ListAchados"));
        findingsText = new QPlainTextEdit(p);
        findingsText->setObjectName(QStringLiteral("MemoAchado"));
        findingsText->setReadOnly(true);
        reportButton = new QPushButton(QStringLiteral("Relatório PDF"), p);
        reportButton->setObjectName(QStringLiteral("BtnRelatorioPDF"));
        for (QWidget* box : {static_cast<QWidget*>(findingsList), static_cast<QWidget*>(findingsText)})
            box->setFixedHeight(72);
        auto* listColumn = new QVBoxLayout;
        listColumn->addWidget(new QLabel(QStringLiteral("Achados:"), p));
        listColumn->addWidget(findingsList);
        auto* textColumn = new QVBoxLayout;
        textColumn->addWidget(new QLabel(QStringLiteral("Explicação:"), p));
        textColumn->addWidget(findingsText);
        auto* row = new QHBoxLayout;
        row->addLayout(listColumn, 3);
        row->addLayout(textColumn, 3);
        row->addWidget(reportButton, 0, Qt::AlignBottom);
        if (auto* page = qobject_cast<QBoxLayout*>(p->layout())) page->addLayout(row);
        QObject::connect(findingsList, &QListWidget::currentRowChanged, findingsList, [this](int row) {
            findingsText->setPlainText(row >= 0 && size_t(row) < findings.size()
                                           ? TNFCeFindings::Explain(findings[size_t(row)], facts)
                                           : QString());
        });
        QObject::connect(reportButton, &QPushButton::clicked, reportButton,
                         [this] { w.RunCommand([this] { writeReport(Paths::Local(Paths::NfceReport)); }); });
    }

    // After a comparison: the findings of the files compared, for its period,
    // from what its listing read.
    void showFindings(const TAuditRequest& request)
    {
        findings.clear();
        findingsList->clear();
        findingsText->clear();
        if (!audit.ComparisonCompleted()) return;
        const QDate from = QDate::fromString(request.periodStart, QStringLiteral("dd/MM/yyyy"));
        const QDate to = QDate::fromString(request.periodEnd, QStringLiteral("dd/MM/yyyy"));
        findings = audit.Findings(request.files, from, to);
        facts = TComparisonFacts::Of(audit.Listing(), audit.Comparison());
        terminal = request.terminal ? request.terminal->TERMINAL : QString();
        for (const TAuditFinding& f : findings) findingsList->addItem(f.Line());
    }

    void writeReport(const QString& path)
    {
        if (!audit.ComparisonCompleted()) {
            w.Messages().ShowMessage(QStringLiteral("Execute \"Comparar BD x XML\" antes de gerar o relatório."));
            return;
        }
        const QLabel* company = w.StatusPanel(0);
        TAuditReportHeader header{company ? company->text() : QString(), audit.State().lastEmitCNPJCPF, terminal,
                                  w.PeriodStart, w.PeriodEnd, QDateTime::currentDateTime()};
        // The program's folder holds the report; it is made when missing
        // (a machine set up without it), so that the report is not lost.
        QDir().mkpath(QFileInfo(path).absolutePath());
        AuditReport::Write(path, header, audit, findings);
        w.Messages().ShowMessage(QStringLiteral("Relatório gravado em ") + QDir::toNativeSeparators(path));
    }

    TfrmPrincipal& w;
    TNotasFiscais notas;
    TNFCeAudit audit;
    QListWidget* findingsList = nullptr;
    QPlainTextEdit* findingsText = nullptr;
    QPushButton* reportButton = nullptr;
    std::vector<TAuditFinding> findings;
    TComparisonFacts facts;
    QString terminal;
};

void TfrmPrincipal::ShowAuditFigures(const TAuditFigures& f)
{
    const auto show = [](QLabel* label, const QString& text) {
        label->setText(text);
        label->repaint();
    };
    show(LBContXML, BrFormat::Count(f.listedCount));
    show(LBTotNFCe, BrFormat::Amount(f.listedTotal));
    show(Lbdesc, BrFormat::AmountGrouped(f.listedDiscount));
    show(LBTot_5102, BrFormat::AmountGrouped(f.listed5102));
    show(LBTot_5405, BrFormat::AmountGrouped(f.listed5405));
    show(LBTotalNFCeBD, BrFormat::Amount(f.databaseTotal));
    show(LBContBD, BrFormat::Count(f.bookCount));
    show(LBContDif, BrFormat::Count(f.countDifference));
    show(LBTotalLivroSaida, BrFormat::Amount(f.bookTotal));
    show(LBDifXMLxLivro, BrFormat::Amount(f.bookDifference));
    show(Label3, BrFormat::Amount(f.bookDiscount));
    show(Label22, BrFormat::Amount(f.bookDiscountShare));
    // The summary panel keeps its form's texts until a comparison reaches
    // the output book; the difference and its caption show only when the
    // totals differ.
    if (const std::optional<TAuditFigures::Summary>& s = f.summary) {
        show(LBNomeTerminal, s->terminal);
        show(Label15, BrFormat::Amount(s->bookTotal));
        show(Label18, BrFormat::Amount(s->filesTotal));
        if (s->differ) show(Label23, BrFormat::Amount(s->bookTotal - s->filesTotal));
        Label23->setVisible(s->differ);
        LBDiferencaCaption->setVisible(s->differ);
    }
    show(LBToltalNFCe, BrFormat::Amount(f.generalTotal));
    show(LBQtde, BrFormat::Count(f.terminalCount));
}

void TfrmPrincipal::createNfcePageState()
{
    NfcePage = std::make_shared<TNfcePage>(*this);
    AttachStringGrids(NfcePage->audit.Listing(), NfcePage->audit.Comparison());
    NfcePage->buildFindings();
}

void TfrmPrincipal::TabSheet2Show()
{
    FileListBox1->SetMask(QStringLiteral("*.xml"));
    FileListBox1->SetItemIndex(0);
    NfcePage->audit.ResetGrids();
    XmlFolder = ConfIni().ReadString(kSectionNfe, kFolderKey);
    if (!XmlFolder.isEmpty() && Paths::FolderExists(XmlFolder)) Edit1->setText(XmlFolder);
    NfcePage->pointFileList();
}

void TfrmPrincipal::SpeedButton1Click()
{
    if (std::optional<QString> file = FileDialogs().OpenFile(QString(), Paths::NfceXmlFolder, QString()))
        XmlFolder = Paths::FolderOf(*file);
    Edit1->setText(XmlFolder);
    const TIniFile ini = ConfIni();
    ini.WriteString(kSectionNfe, kFolderKey, XmlFolder);
    XmlFolder = ini.ReadString(kSectionNfe, kFolderKey);
    NfcePage->pointFileList();
    Listar_NFCe();
}

void TfrmPrincipal::SpeedButton2Click()
{
    NfcePage->audit.Clear();
    NfcePage->pointFileList();
}

void TfrmPrincipal::Button2Click()
{
    NfcePage->audit.ExportCsv(Paths::Local(Paths::NfceCsv));
}

void TfrmPrincipal::Button3Click()
{
    TAuditRequest request;
    request.listFirst = !Edit1->text().isEmpty();
    request.files = FileListBox1->FileNames();
    request.periodStart = DTi->date().toString(QStringLiteral("dd/MM/yyyy"));
    request.periodEnd = DTf->date().toString(QStringLiteral("dd/MM/yyyy"));
    FbQuery& terminals = Dm().TBTerminal;
    if (terminals.Active() && !terminals.Eof())
        request.terminal = TAuditTerminal{terminals.FieldByName(QStringLiteral("TERMINAL")).AsString(),
                                          terminals.FieldByName(QStringLiteral("ENDERECO")).AsString()};
    const TIniFile ini = ConfIni();
    // "Relatório PDF" may follow: its fonts are made ready meanwhile.
    AuditReport::Prepare();
    NfcePage->audit.Compare(request, Dm(), &ini);
    if (NfcePage->audit.ComparisonCompleted()) {
        PeriodStart = request.periodStart;
        PeriodEnd = request.periodEnd;
    }
    NfcePage->showFindings(request);
}

void TfrmPrincipal::Listar_NFCe()
{
    QApplication::processEvents();
    FileListBox1->SetItemIndex(0);
    NfcePage->audit.List(FileListBox1->FileNames());
}
