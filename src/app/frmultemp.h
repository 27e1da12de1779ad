#pragma once

#include <QDialog>

class IMessages;
class TDM;

// The company chooser: lists the companies of the registry
// ("C:\Program Files\BRUMO\multiemp.db"), connects the chosen company's
// back-office database (TDM::IbConexaoNFe) and closes.
//
// Start-up's seam: ShowModal returns QDialog::Accepted once the back-office
// database is connected; any other result means the user cancelled and the
// program ends without a main window.
class TFrMultEmp : public QDialog {
    Q_OBJECT
public:
    TFrMultEmp(TDM& dm, IMessages& messages, QWidget* parent = nullptr);

    int ShowModal();

private:
    TDM& dm_;
    IMessages& messages_;
};
