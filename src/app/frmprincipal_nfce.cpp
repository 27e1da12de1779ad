// The NFC-e page's handlers: folder listing, CSV export, "Limpar", the
// comparison with the point-of-sale database and the terminal's total. The
// window calls them through RunCommand (one command at a time, uncaught
// errors to the default error display).

#include "frmprincipal.h"

// State of the NFC-e page kept for the life of the window.
struct TNfcePage {};

void TfrmPrincipal::CreateNfcePage()
{
    NfcePage = std::make_shared<TNfcePage>();
}

void TfrmPrincipal::TabSheet2Show() {}
void TfrmPrincipal::SpeedButton1Click() {}
void TfrmPrincipal::SpeedButton2Click() {}
void TfrmPrincipal::Button2Click() {}
void TfrmPrincipal::Button3Click() {}
void TfrmPrincipal::Listar_NFCe() {}
void TfrmPrincipal::ImportarNFCe(const QString& fileName)
{
    Q_UNUSED(fileName);
}
void TfrmPrincipal::Comprar_BD_x_XML() {}
void TfrmPrincipal::Total_NFCe() {}
