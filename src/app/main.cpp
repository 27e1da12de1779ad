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
    TWindowServices services;
    services.Messages = &messages;
    services.FileDialogs = &fileDialogs;
    std::unique_ptr<TfrmPrincipal> frmPrincipal = StartProgram(dataModule, startup, services);
    if (!frmPrincipal) return 1;
    int result = app.exec();
    frmPrincipal.reset();
    DM = nullptr;
    return result;
}
