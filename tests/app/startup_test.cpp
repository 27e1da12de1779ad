/*
 * Runs the start-up sequence with its settings file and registry path in a temporary folder and
 * with message boxes and the company chooser replaced by recorders. A scene supplies the services,
 * DataModuleCreate or StartProgram takes them, and the test then checks the result, the recorded
 * calls and the connection's database name. Without a registry file the name comes from the
 * settings file; with one, the chooser's answer decides.
 */
#include "scriptedui.h"

#include "app/frmprincipal.h"
#include "app/programversion.h"
#include "app/startup.h"
#include "base/inifile.h"
#include "db/dm.h"
#include "fbtestdb.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString Erro001Caption = QString::fromUtf8("::: ERRO 001 :::");
const QString Erro001Text = QString::fromUtf8("N\xC3\xA3o foi poss\xC3\xADvel conectar no Banco!");

// A settings file and a registry path in a folder of their own, and a start-up
// whose chooser only counts its calls.
struct StartupScene {
    QTemporaryDir dir;
    TScriptedUi ui;
    int chooserCalls = 0;
    bool chooserResult = true;

    QString confIni() const { return dir.filePath("Conf.ini"); }
    QString registry() const { return dir.filePath("multiemp.db"); }
    // An empty file is enough, since its existence alone selects registry mode. A failed ASSERT
    // returns from this helper only; the calling test goes on.
    void createRegistry() const
    {
        QFile f(registry());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TStartupServices services()
    {
        TStartupServices s;
        s.Messages = &ui;
        // The lambda holds a pointer to this scene, so the returned services must not be used
        // after the scene is gone.
        s.RunCompanyChooser = [this](TDM&) {
            ++chooserCalls;
            return chooserResult;
        };
        s.RegistryPath = registry();
        s.ConfIniPath = confIni();
        return s;
    }
};

TEST(Startup, SettingsFileModeFailuresShowErro001Once)
{
    const QString unreachable = "localhost:/no/such/folder/BACKOFFICE.FDB";
    struct Case {
        const char* name;
        QByteArray confIni;  // "<none>": no settings file
    } cases[] = {
        {"no settings file", "<none>"},
        {"no key", "[DADOS]\r\nOutra=1\r\n"},
        {"empty key", "[DADOS]\r\nCaminho_Dados=\r\n"},
        {"database not found", "[dados]\r\ncaminho_dados=" + unreachable.toUtf8() + "\r\n"},
    };
    for (const Case& c : cases) {
        StartupScene scene;
        if (c.confIni != "<none>") {
            QFile f(scene.confIni());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.confIni);
        }
        TDM dm;
        // ProgramVersion is a global that an earlier case has already filled. Clearing it shows
        // that DataModuleCreate sets it even on a start-up that fails.
        ProgramVersion.clear();
        EXPECT_FALSE(DataModuleCreate(dm, scene.services())) << c.name;
        ASSERT_EQ(scene.ui.Calls.size(), 1u) << c.name;
        EXPECT_EQ(scene.ui.Calls[0].kind, TScriptedUi::Kind::Error) << c.name;
        EXPECT_EQ(scene.ui.Calls[0].caption, Erro001Caption) << c.name;
        EXPECT_EQ(scene.ui.Calls[0].text, Erro001Text) << c.name;
        EXPECT_EQ(scene.chooserCalls, 0) << c.name;
        EXPECT_FALSE(dm.IbConexaoNFe.Connected()) << c.name;
        EXPECT_EQ(ProgramVersion, Paths::VersionDigits(VERIXA_VERSION)) << c.name;
        // Nothing is written to the settings file.
        EXPECT_EQ(QFile::exists(scene.confIni()), c.confIni != "<none>") << c.name;
    }
    // Start-up ends there: no main window comes into being.
    {
        // No settings file is written here, so this is the first failing case again, now through
        // StartProgram.
        StartupScene scene;
        TDM dm;
        TWindowServices window;
        window.Messages = &scene.ui;
        window.ConfIniPath = scene.confIni();
        EXPECT_EQ(StartProgram(dm, scene.services(), window), nullptr);
        EXPECT_EQ(scene.ui.Calls.size(), 1u);
        for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TfrmPrincipal*>(w), nullptr);
    }
    // The name reached the client as written, host and colon included.
    StartupScene scene;
    TIniFile(scene.confIni()).WriteString("DADOS", "Caminho_Dados", unreachable);
    TDM dm;
    DataModuleCreate(dm, scene.services());
    EXPECT_EQ(dm.IbConexaoNFe.DatabaseName(), unreachable);
}

TEST(Startup, RegistryModeRunsTheChooserAndLeavesTheSettingsFileAlone)
{
    for (bool chosen : {true, false}) {
        StartupScene scene;
        scene.createRegistry();
        scene.chooserResult = chosen;
        // A usable key is present on purpose: had it been read, the database name would not be
        // empty and the failed connection would have recorded an error.
        TIniFile(scene.confIni()).WriteString("DADOS", "Caminho_Dados", "localhost:/no/such/x.fdb");
        TDM dm;
        EXPECT_EQ(DataModuleCreate(dm, scene.services()), chosen);
        EXPECT_EQ(scene.chooserCalls, 1);
        EXPECT_TRUE(scene.ui.Calls.empty());
        EXPECT_TRUE(dm.IbConexaoNFe.DatabaseName().isEmpty());  // Caminho_Dados was not read
    }
}

class StartupDatabase : public FirebirdSuite {};

TEST_F(StartupDatabase, CaminhoDadosIsConnectedAsWritten)
{
    StartupScene scene;
    const QString name = BackOfficeDb().Name();  // "localhost:/..."
    // Section and key differ in case from the "DADOS" and "Caminho_Dados" used above, so the
    // connection succeeds only if the lookup ignores case.
    TIniFile(scene.confIni()).WriteString("dados", "CAMINHO_DADOS", name);
    // A name left over from before must be replaced by the one in the settings file.
    Dm().IbConexaoNFe.SetDatabaseName("localhost:/somewhere/else.fdb");
    EXPECT_TRUE(DataModuleCreate(Dm(), scene.services()));
    EXPECT_TRUE(scene.ui.Calls.empty());
    EXPECT_TRUE(Dm().IbConexaoNFe.Connected());
    EXPECT_EQ(Dm().IbConexaoNFe.DatabaseName(), name);
}

}
