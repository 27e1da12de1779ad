// The "NF-e" page: "Carregar XML" imports purchase invoice files into the
// back-office database through the import service and shows each imported
// invoice as a tree.
#include "frmprincipal.h"

#include "app/invoicetreeview.h"
#include "base/paths.h"
#include "db/dm.h"
#include "import/invoicetree.h"
#include "import/purchaseimport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QListWidget>
#include <QTreeWidget>

void TfrmPrincipal::btnImportarXMLClick()
{
    const QString section = QStringLiteral("NFE");
    const QString folderKey = QStringLiteral("CAMINHOIMP_XML");
    {
        const TIniFile ini = ConfIni();
        if (ini.ReadString(section, folderKey).isEmpty()) ini.WriteString(section, folderKey, XmlFolder);
        XmlFolder = ini.ReadString(section, folderKey);
    }

    const std::optional<QStringList> files =
        FileDialogs().OpenFiles(QStringLiteral("Selecione a NFE"), XmlFolder, QString());
    // A cancelled dialog changes nothing, the saved folder included.
    if (!files || files->isEmpty()) return;

    const TImportSwitches switches{CBCad_CodBarra->isChecked(), CBCadProd_RELAC->isChecked(),
                                   CBCadProd_Trib->isChecked()};
    TPurchaseImport import(Dm().IbConexaoNFe, switches, this, [this](const QString& ndoc) {
        ConfIni().WriteString(QStringLiteral("NFE"), QStringLiteral("NDOC_XML"), ndoc);
    });
    for (qsizetype i = 0; i < files->size(); ++i) {
        const QString& file = (*files)[i];
        ListBox1->addItem(QFileInfo(file).fileName());
        ListBox1->scrollToBottom();
        ListBox1->repaint();
        const TFileImportResult result = import.ImportFile(file, i + 1 < files->size() ? (*files)[i + 1] : QString());
        if (result.Loaded) {
            // The tree shows the invoices of this file that the import reached.
            trvwNFe->clear();
            for (std::size_t i = 0; i < result.Invoices.size(); ++i)
                AppendInvoiceTree(trvwNFe, BuildInvoiceTree(import.Documents().Items(int(i)).NFe));
        }
        Status(QString());
        for (const QString& message : ImportMessages(result)) Messages().ShowMessage(message);
    }

    XmlFolder = Paths::FolderOf(files->last());
    ConfIni().WriteString(section, folderKey, XmlFolder);
}

void TfrmPrincipal::BitBtn1Click()
{
    BitBtn2Click();
}
