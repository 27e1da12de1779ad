// Ending and cancelling: "Cancelar" of the status window stops the running
// command; a request to end (SIGTERM, Ctrl+C, logout) closes the window as
// "Sair" does, also in the middle of a command; the real program ends
// within seconds on SIGTERM once its database is open.
#include "scriptedui.h"

#include "fbtestdb.h"

#include "app/frmprincipal.h"
#include "app/frmstatus.h"
#include "app/verixaapplication.h"
#include "base/inifile.h"
#include "db/dm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

struct Frame {
    TDM dm;
    TScriptedUi ui;
    TScriptedUi errors;
    QTemporaryDir dir;
    std::unique_ptr<TfrmPrincipal> window;

    ~Frame() { DefaultErrorDisplay::SetMessages(nullptr); }
    Frame()
    {
        DefaultErrorDisplay::SetMessages(&errors);
        TWindowServices services;
        services.Messages = &ui;
        services.FileDialogs = &ui;
        services.ConfIniPath = dir.filePath("Conf.ini");
        window = std::make_unique<TfrmPrincipal>(dm, services);
    }
};

TEST(Termination, CancelarStopsTheRunningCommandAtItsNextProgressText)
{
    Frame f;
    int reached = 0;
    bool offered = false;
    EXPECT_FALSE(f.window->RunCommand([&] {
        f.window->Status("Comparando com banco de dados: 000000001");
        offered = f.window->frmStatus()->btnCancelar->isVisible();
        f.window->frmStatus()->btnCancelar->click();
        ++reached;
        f.window->Status("Comparando com banco de dados: 000000002");
        ++reached;
    }));
    EXPECT_TRUE(offered);
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(f.window->frmStatus()->isVisible());
    ASSERT_EQ(f.errors.Calls.size(), 1u);
    EXPECT_EQ(f.errors.Calls[0].text, QString::fromUtf8("Operação cancelada pelo usuário."));
    // Outside a command there is nothing to cancel, and a new command runs.
    f.window->Status("Aguarde");
    EXPECT_FALSE(f.window->frmStatus()->btnCancelar->isVisible());
    f.window->Status(QString());
    EXPECT_TRUE(f.window->RunCommand([&] { f.window->Status("Aguarde"); f.window->Status(QString()); }));
}

// A statement the server takes long to answer: "Cancelar" of the status
// window, clicked while it runs, stops it there.
TEST(Termination, CancelarStopsAStatementTheServerIsStillRunning)
{
    VERIXA_NEED_FIREBIRD();
    auto db = FbTestDatabase::Create(QString());
    Frame f;
    FbTestServer::Login(f.dm.IbConexaoNFe);
    f.dm.IbConexaoNFe.SetDatabaseName(db->Name());
    bool finished = false;
    EXPECT_FALSE(f.window->RunCommand([&] {
        f.window->Status("Aguarde");
        QTimer::singleShot(300, f.window.get(), [&] { f.window->frmStatus()->btnCancelar->click(); });
        // Runs for minutes unless it is cancelled.
        f.dm.IbBuscas.Close();
        f.dm.IbBuscas.SetSql("select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d");
        f.dm.IbBuscas.Open();
        finished = true;
    }));
    EXPECT_FALSE(finished);
    ASSERT_EQ(f.errors.Calls.size(), 1u);
    EXPECT_EQ(f.errors.Calls[0].text, QString::fromUtf8("Operação cancelada pelo usuário."));
    f.dm.IbConexaoNFe.Disconnect();
}

TEST(Termination, ARequestToEndClosesTheWindowOnceTheCommandIsCancelled)
{
    Frame f;
    f.window->show();
    f.window->RequestClose();
    EXPECT_FALSE(f.window->isVisible()) << "idle: closed at once";

    Frame g;
    g.window->show();  // without a database: one error as the window is shown
    const size_t errorsBefore = g.errors.Calls.size();
    int after = 0;
    g.window->RunCommand([&] {
        g.window->Status("Aguarde, comparando com banco de dados");
        g.window->RequestClose();  // as from a signal, while events run
        EXPECT_TRUE(g.window->isVisible());
        g.window->Status("Comparando Livro de Saída: 1");  // ends the command
        ++after;
    });
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(g.window->isVisible());
    EXPECT_EQ(g.errors.Calls.size(), errorsBefore) << "no message while the program ends";
}

class TerminationOfTheProgram : public FirebirdSuite {};

// The database client takes SIGTERM and SIGINT for itself when it attaches;
// the program must still end, as through "Sair" (status 0), within seconds.
TEST_F(TerminationOfTheProgram, SigtermClosesTheWindowOnceTheDatabaseIsOpen)
{
    VERIXA_NEED_FIREBIRD();
    for (int signal : {SIGTERM, SIGINT}) {
        QTemporaryDir root;
        ASSERT_TRUE(QDir(root.path()).mkdir("Windows"));
        TIniFile(QDir(root.path()).filePath("Windows/Conf.ini"))
            .WriteString("DADOS", "Caminho_Dados", BackOfficeDb().Name());
        QProcess verixa;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VERIXA_ROOT", root.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ISC_USER", "SYSDBA");
        env.insert("ISC_PASSWORD", FbTestServer::Password());
        verixa.setProcessEnvironment(env);
        verixa.start(QStringLiteral(VERIXA_GUI), {});
        ASSERT_TRUE(verixa.waitForStarted());
        // Attached: the server lists the program's connection.
        QElapsedTimer clock;
        clock.start();
        const QString attached = QStringLiteral("select count(*) from mon$attachments where mon$remote_pid = %1")
                                     .arg(verixa.processId());
        while (BackOfficeDb().QueryValue(attached).AsInteger() == 0 && clock.elapsed() < 30000)
            QThread::msleep(100);
        ASSERT_LT(clock.elapsed(), 30000) << "the program did not connect: " << verixa.readAllStandardError().toStdString();
        QThread::msleep(1500);  // the window comes up
        ASSERT_EQ(verixa.state(), QProcess::Running) << verixa.readAllStandardError().toStdString();

        ::kill(pid_t(verixa.processId()), signal);
        clock.restart();
        const bool ended = verixa.waitForFinished(10000);
        if (!ended) verixa.kill(), verixa.waitForFinished();
        EXPECT_TRUE(ended) << signal << ": still running 10 s after the signal";
        EXPECT_EQ(verixa.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(verixa.exitCode(), 0) << signal << " " << verixa.readAllStandardError().toStdString();
        EXPECT_EQ(BackOfficeDb().QueryValue(attached).AsInteger(), 0) << "the connection was not closed";
    }
}

}
