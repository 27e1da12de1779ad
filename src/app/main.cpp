// The program's entry: application, data module, start-up decision, main
// window, message loop. Takes no command-line arguments.

#include "frmprincipal.h"
#include "frmultemp.h"
#include "programversion.h"
#include "qtuiservices.h"
#include "startup.h"
#include "verixaapplication.h"

#include "db/dm.h"

int main(int argc, char** argv)
{
    TVerixaApplication app(argc, argv);
    TQtMessages messages;
    TQtFileDialogs fileDialogs;

    TDM dataModule;
    DM = &dataModule;

    TStartupServices startup;
    startup.Messages = &messages;
    startup.RunCompanyChooser = [&messages](TDM& dm) {
        TFrMultEmp chooser(dm, messages);
        return chooser.ShowModal() == QDialog::Accepted;
    };
    if (!DataModuleCreate(dataModule, startup)) return 1;

    TWindowServices services;
    services.Messages = &messages;
    services.FileDialogs = &fileDialogs;
    TfrmPrincipal frmPrincipal(dataModule, services);
    frmPrincipal.show();
    int result = app.exec();
    DM = nullptr;
    return result;
}
