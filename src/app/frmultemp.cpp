#include "frmultemp.h"

#include "base/uiservices.h"

// Placeholder until the chooser window is built: it says so and ends the
// start-up as a cancel would.
TFrMultEmp::TFrMultEmp(TDM& dm, IMessages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages)
{
    setObjectName(QStringLiteral("FrMultEmp"));
    setWindowTitle(QStringLiteral("Verixa Brumo NFC-e"));
}

int TFrMultEmp::ShowModal()
{
    messages_.ShowMessage(QStringLiteral("A escolha de empresa ainda não está disponível."));
    return QDialog::Rejected;
}
