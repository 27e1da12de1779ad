#pragma once

#include "base/paths.h"

#include <QString>
#include <functional>
#include <memory>

class IMessages;
class TDM;
class TfrmPrincipal;
struct TWindowServices;

// What start-up needs from its surroundings; tests supply scripted ones.
struct TStartupServices {
    IMessages* Messages = nullptr;
    // Runs the company chooser modally; true when it connected the back-office
    // database, false when the user cancelled.
    std::function<bool(TDM&)> RunCompanyChooser;
    QString RegistryPath = Paths::CompanyRegistry;
    QString ConfIniPath = Paths::ConfIni;
    QString ExecutablePath;  // the running program when empty
};

// The data module's creation handler: sets ProgramVersion, then either runs
// the company chooser (the registry file exists; the settings file is not
// consulted) or connects the back-office database named by
// DADOS/Caminho_Dados of the settings file, passed as written. A failure of
// the latter shows "Não foi possível conectar no Banco!" under
// "::: ERRO 001 :::" once. Returns true when the main window may be created.
bool DataModuleCreate(TDM& dm, const TStartupServices& services);

// The program after the application object: the data module's decision, then
// the main window, created and shown. nullptr when start-up ended without a
// main window (the program then ends).
std::unique_ptr<TfrmPrincipal> StartProgram(TDM& dm, const TStartupServices& startup,
                                            const TWindowServices& window);
