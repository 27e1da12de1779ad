// The program's entry: application, data module, start-up decision, main
// window, message loop. Takes no command-line arguments.

#include "frmprincipal.h"
#include "frmultemp.h"
#include "programversion.h"
#include "qtuiservices.h"
#include "startup.h"
#include "verixaapplication.h"

#include "base/paths.h"
#include "db/dm.h"

#include <chrono>
#include <mutex>
#include <thread>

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
    // Until the main window is shown, SIGTERM and Ctrl+C end the program at
    // once (connecting is bounded, nothing is open for writing).
    Termination::ExitOnSignal("Verixa: interrompido", 2);
    std::unique_ptr<TfrmPrincipal> frmPrincipal = StartProgram(dataModule, startup, services);
    if (!frmPrincipal) return 1;
    // Then the window closes as through "Sair": a statement running is
    // cancelled at once, and the connections are dropped (the server rolls
    // back) when the server has not let the statement go within seconds.
    TfrmPrincipal* window = frmPrincipal.get();
    // The data module lives until `ending` says otherwise; the threads that
    // cancel look at it under `dataModuleGuard`.
    static std::mutex dataModuleGuard;
    static bool ending = false;
    const auto cancelAll = [&dataModule](bool abort) {
        std::lock_guard lock(dataModuleGuard);
        if (ending) return;
        dataModule.DB_FRENTE.CancelOperation(abort);
        dataModule.IbConexaoNFe.CancelOperation(abort);
    };
    Termination::NotifyOnSignal(
        window,
        [cancelAll] {
            cancelAll(false);
            std::thread([cancelAll] {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                cancelAll(true);
            }).detach();
        },
        [window] { window->RequestClose(); });
    int result = app.exec();
    {
        std::lock_guard lock(dataModuleGuard);
        ending = true;
    }
    frmPrincipal.reset();
    DM = nullptr;
    return result;
}
