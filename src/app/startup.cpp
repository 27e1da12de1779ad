/*
 * Decides whether the program may open its main window. The version text is set first, then one of
 * two ways gives the database connection: the company chooser or the settings file. Only after
 * success is the main window built on the connected data module and shown.
 */
#include "startup.h"

#include "frmprincipal.h"
#include "programversion.h"

#include "base/inifile.h"
#include "base/uiservices.h"
#include "db/dm.h"

bool DataModuleCreate(TDM& dm, const TStartupServices& services)
{
    ProgramVersion = FileVersionDigits(services.ExecutablePath.isEmpty() ? Paths::ExecutablePath()
                                                                         : services.ExecutablePath);

    // A chooser that was not supplied counts as cancelled.
    if (Paths::FileExists(services.RegistryPath))
        return services.RunCompanyChooser && services.RunCompanyChooser(dm);

    auto fail = [&] {
        services.Messages->ShowError(QStringLiteral("::: ERRO 001 :::"),
                                     QStringLiteral("Não foi possível conectar no Banco!"));
        return false;
    };
    try {
        const TIniFile ini(services.ConfIniPath);
        // Any earlier connection is dropped before the database name changes.
        dm.IbConexaoNFe.Disconnect();
        const QString name = ini.ReadString(QStringLiteral("DADOS"), QStringLiteral("Caminho_Dados"));
        if (name.isEmpty()) return fail();
        dm.IbConexaoNFe.SetDatabaseName(name);
        dm.IbConexaoNFe.Connect();
    } catch (const std::exception&) {
        // Reading the settings and connecting fail alike, with one message.
        return fail();
    }
    return true;
}

std::unique_ptr<TfrmPrincipal> StartProgram(TDM& dm, const TStartupServices& startup,
                                            const TWindowServices& window)
{
    if (!DataModuleCreate(dm, startup)) return nullptr;
    auto frmPrincipal = std::make_unique<TfrmPrincipal>(dm, window);
    frmPrincipal->show();
    return frmPrincipal;
}
