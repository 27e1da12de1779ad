// verixa-cli audit against real databases on the loopback server, and the
// commands that keep settings (credentials, password, registry), run as a
// user runs them.
#include "clirun.h"
#include "tcpproxy.h"

#include "fbtestdb.h"
#include "../audit/nfcexml.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using TestNfce::Doc;

// Builds an invoice whose total, product total and single item all carry the same amount, so that
// it agrees with a sale() of the same number and total. The item code 5102 is the one sale()
// writes too.
Doc doc(int num, const char* vNF)
{
    Doc d;
    d.nNF = num;
    d.vNF = vNF;
    d.vProd = vNF;
    d.items = {{"5102", vNF, ""}};
    return d;
}

// Gives each test freshly filled tables in two databases: the sales in PosDb, the company and its
// terminal in BackOfficeDb. A test adds sales with sale() and invoice files to the folder, then
// runs the real program through audit() and judges it by exit status, standard output and standard
// error.
class CliAudit : public FirebirdSuite {
protected:
    void SetUp() override
    {
        FirebirdSuite::SetUp();
        VERIXA_NEED_FIREBIRD();
        ASSERT_TRUE(root.isValid() && folder.isValid());
        // The databases may still hold rows of an earlier test, and exact results such as
        // LBContBD=1 need a known start. Items go before their sales, and sales before the clients
        // and users they refer to.
        PosDb().Execute(QStringList{"delete from itens_venda", "delete from vendas", "delete from cliente",
                                    "delete from usuario", "insert into cliente (cod_cli, nome_cli) values (1, 'CONSUMIDOR')",
                                    "insert into usuario (cod_usu, nome_usu) values (1, 'ANA')"});
        // The terminal row carries the address of the sales database, so a run that names only
        // CAIXA01 and the back office can still reach the sales.
        BackOfficeDb().Execute(QStringList{
            "delete from empresa", "delete from terminal",
            "insert into empresa (nome, cpf_cgc, estado) values ('MERCADO TESTE LTDA', '12345678000195', 'SP')",
            "insert into terminal (terminal, endereco, desativar, nreg) values ('CAIXA01', '" + PosDb().Name() + "', 'NAO', 1)"});
    }
    // Adds an authorised sale that is not cancelled. Its date, 14/11/2026, lies inside the period
    // 01/11 to 30/11 that the tests ask for. The total goes into the SQL as it stands, so it is
    // written with a point, 120.90, though the audit prints 120,90.
    void sale(int cod, int num, const char* total)
    {
        PosDb().Execute(QStringLiteral(
            "insert into vendas (cod_ven, nfce_num, nfce_data_aut, total_ven, cod_cli, cod_usu, chave_nfce, offline, "
            "cancelada_ven, nfce_cancelada, nfce_protocolo) values (%1, %2, '2026-11-14 10:15:00', %3, 1, 1, '%4', 0, 0, "
            "'N', '135260000000001')").arg(cod).arg(num).arg(total).arg(TestNfce::Key(num)));
        // One unit at the full total, without discount, makes the items add up to the sale; cod
        // ties the item to it.
        PosDb().Execute(QStringLiteral("insert into itens_venda (cod_ven, cfop_vendas_cf_est_v, quant, valor, desconto, "
                                       "rateio_valordesc, cancelado) values (%1, '5102', 1, %2, 0, 0, 0)").arg(cod).arg(total));
    }
    // The caller may preset a script, a time limit or an action in run, but its args and root are
    // replaced here. The extra options follow the folder and the back office.
    CliResult audit(const QStringList& extra, CliRun run = {})
    {
        run.args = QStringList{"audit", folder.path(), "--backoffice", BackOfficeDb().Name()} + extra;
        run.root = root.path();
        return RunCli(run);
    }

    // The folder holds the invoice files to audit; root is handed to the program, and output files
    // go there so that they do not mix with the invoices.
    QTemporaryDir root, folder;
};

TEST_F(CliAudit, PrintsItsFourSectionsAndTellsADifferenceByItsStatus)
{
    TestNfce::Write(folder.path(), "1.xml", TestNfce::Xml(doc(1, "120.90")));
    sale(1, 1, "120.90");
    CliResult r = audit({"--from", "01/11/2026", "--to", "30/11/2026"});
    EXPECT_EQ(r.exitCode, 0) << r.Err().toStdString();
    QStringList lines = r.OutLines();
    // The lines are indexed below, so a shorter output must stop the test here.
    ASSERT_GE(lines.size(), 8) << r.Out().toStdString();
    EXPECT_EQ(lines[0], "[listing]");
    const qsizetype comparison = lines.indexOf("[comparison]"), memo = lines.indexOf("[memo]"),
                    labels = lines.indexOf("[labels]");
    EXPECT_EQ(comparison, 4);  // header, one file, the empty row
    ASSERT_GT(memo, comparison);
    ASSERT_GT(labels, memo);
    EXPECT_EQ(lines[2].section(u';', 6, 7), "OK;120,90");
    EXPECT_EQ(lines[comparison + 2].count(u';'), 17) << "18 cells";
    EXPECT_TRUE(lines.mid(labels).contains("LBContBD=1")) << r.Out().toStdString();

    // The same period gave status 0 before this sale and must give 1 after it: the audit ran but
    // found a difference, whereas 2 stands for an error.
    sale(2, 2, "50.00");  // a sale of the book without its file
    r = audit({"--terminal", "CAIXA01", "--from", "01/11/2026", "--to", "30/11/2026"});
    EXPECT_EQ(r.exitCode, 1) << r.Err().toStdString();
    EXPECT_TRUE(r.Out().contains(QString::fromUtf8("XML não encontrado:  NFCe:2     Valor: 50,00"))) << r.Out().toStdString();
}

// The report is drawn by a module beside the program. A program without it
// still audits, and says that it cannot write the report (status 2).
TEST_F(CliAudit, AReportWithoutItsModuleIsAnError)
{
    // File and sale agree, so the audit alone would end with 0 and the status 2 below can only
    // come from the report.
    TestNfce::Write(folder.path(), "1.xml", TestNfce::Xml(doc(1, "120.90")));
    sale(1, 1, "120.90");
    QTemporaryDir alone;
    const QString pdf = QDir(root.path()).filePath("auditoria.pdf");
    CliRun run;
    // The shell gets the program's path as $0 and copies just that file into an empty folder,
    // which leaves the module behind. With exec the program replaces the shell, so the exit status
    // is its own.
    run.shellScript = QStringLiteral("cp \"$0\" '%1/verixa-cli' && exec '%1/verixa-cli' \"$@\"").arg(alone.path());
    const CliResult r = audit({"--from", "01/11/2026", "--to", "30/11/2026", "--report", pdf}, run);
    EXPECT_EQ(r.exitCode, 2) << r.Err().toStdString();
    EXPECT_TRUE(r.Err().contains(QString::fromUtf8("Não foi possível carregar o módulo do relatório")))
        << r.Err().toStdString();
    // The audit's result is printed even though the run fails, unlike in the refusals of the next
    // test.
    EXPECT_TRUE(r.OutLines().contains("LBContBD=1")) << r.Out().toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// Refusals and errors: exit status 2, the message on standard error, and no
// grid printed as if it were the audit's.
TEST_F(CliAudit, ErrorsEndWithStatusTwoAndPrintNothing)
{
    // With a matching file and sale in place, an empty output comes from the error and not from a
    // lack of data.
    TestNfce::Write(folder.path(), "1.xml", TestNfce::Xml(doc(1, "120.90")));
    sale(1, 1, "120.90");
    struct Case {
        QStringList args;
        QString err;
    } cases[] = {
        {{"--from", "30/11/2026", "--to", "01/11/2026"},
         QString::fromUtf8("Período inválido: a data final é anterior à data inicial")},
        {{"--from", "31/02/2026", "--to", "30/11/2026"}, QString::fromUtf8("Data inicial inválida")},
        {{"--from", "01/11/2026", "--to", "xx"}, QString::fromUtf8("Data final inválida")},
        {{"--from", "01/11/2026", "--to", "30/11/2026", "--terminal", "CAIXA99"},
         QString::fromUtf8("Terminal não encontrado: CAIXA99")},
        {{"--from", "01/11/2026", "--to", "30/11/2026", "--pos", "localhost:/nowhere/none.fdb"}, "I/O error"},
        {{"--from", "01/11/2026"}, "usage: verixa-cli audit FOLDER"},
    };
    for (const Case& c : cases) {
        const CliResult r = audit(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.Err().contains(c.err)) << c.args.join(' ').toStdString() << "\n" << r.Err().toStdString();
        // Not even the name of a section may appear, so a script reading the output cannot take an
        // error for an empty audit.
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString() << "\n" << r.Out().toStdString();
    }
}

// A server that takes the connection and never answers: the audit gives up
// after the connect bound with a message saying so; and SIGINT or SIGTERM
// end it at once with status 2 while it waits.
TEST_F(CliAudit, AServerThatDoesNotAnswerIsGivenUpOrInterrupted)
{
    TestNfce::Write(folder.path(), "1.xml", TestNfce::Xml(doc(1, "120.90")));
    // The system completes connections to a listening socket by itself, so the program gets
    // connected although nothing here accepts it or replies. The socket must stay open until the
    // last run has ended.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString pos = QStringLiteral("127.0.0.1/%1:/pos.fdb").arg(silent.serverPort());
    const QStringList period = {"--from", "01/11/2026", "--to", "30/11/2026"};

    CliResult r = audit(period + QStringList{"--pos", pos});
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.Err().contains(QString::fromUtf8("O servidor do banco de dados não respondeu em 10 segundos (") + pos))
        << r.Err().toStdString();
    EXPECT_TRUE(r.out.isEmpty());

    for (int signal : {SIGINT, SIGTERM}) {
        CliRun run;
        // A program that ignored the signal would still be waiting for the server after 8 of its
        // 10 seconds, and finished would be false.
        run.timeoutMs = 8000;  // well under the connect bound
        run.whileRunning = [signal](QProcess& p) {
            // Leaves the program time to start and reach its wait, so that the signal interrupts
            // the connection attempt and not the start-up.
            QThread::msleep(1500);
            ::kill(pid_t(p.processId()), signal);
        };
        r = audit(period + QStringList{"--pos", pos}, run);
        EXPECT_TRUE(r.finished) << signal;
        // A signal left to its default action would kill the process; a normal exit shows that the
        // program handled it.
        EXPECT_FALSE(r.crashed) << signal;
        EXPECT_EQ(r.exitCode, 2) << signal;
        EXPECT_EQ(r.Err(), "verixa-cli: interrompido\n") << signal;
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// The point-of-sale server lost in the middle of the audit (its connection
// dropped half-way through what a whole run receives): the audit says the
// connection was lost, ends with status 2 and prints no grid as its result.
TEST_F(CliAudit, AServerLostMidAuditIsReportedAndNothingPrinted)
{
    // Each number is used for both a file, 001.xml to 060.xml, and a sale of the same amount, so
    // the uninterrupted run below finds no difference and ends with 0.
    for (int n = 1; n <= 60; ++n) {
        TestNfce::Write(folder.path(), QStringLiteral("%1.xml").arg(n, 3, 10, QChar('0')), TestNfce::Xml(doc(n, "10.00")));
        sale(n, n, "10.00");
    }
    const QStringList period = {"--from", "01/11/2026", "--to", "30/11/2026"};
    // Keeps what follows the first colon of the database name, the path on the server, so that the
    // host part can be replaced by the relay's address.
    const QString path = PosDb().Name().section(u':', 1);
    // The first run goes through a relay that cuts nothing and only measures how much the server
    // sends. The second gets a new relay that drops the connection at half that amount: had the
    // first received 40000 bytes, the cut would come after 20000.
    qint64 whole = 0;
    {
        TcpProxy relay;
        const CliResult r = audit(period + QStringList{"--pos", QStringLiteral("127.0.0.1/%1:%2").arg(relay.Port()).arg(path)});
        ASSERT_EQ(r.exitCode, 0) << r.Err().toStdString();
        whole = relay.BytesFromServer();
    }
    ASSERT_GT(whole, 0);
    TcpProxy relay;
    relay.CutAfter(whole / 2);
    const CliResult r = audit(period + QStringList{"--pos", QStringLiteral("127.0.0.1/%1:%2").arg(relay.Port()).arg(path)});
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    // The loss must be named first; details may follow it. A complaint about an open cursor would
    // be a mere consequence of the lost connection and must not show up.
    EXPECT_TRUE(r.Err().startsWith(QString::fromUtf8("A conexão com o banco de dados foi perdida.\n"))) << r.Err().toStdString();
    EXPECT_FALSE(r.Err().contains("open cursor")) << r.Err().toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.Out().toStdString();
}

// Where no credential store runs, storing the database account fails with a
// message that says what to do instead; nothing is written.
TEST_F(CliAudit, CredentialsWithoutACredentialStoreSayWhatToDo)
{
    CliRun run;
    run.root = root.path();
    // Both must go: without the bus address, a D-Bus client can still find the session bus through
    // the runtime folder.
    run.envRemove = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    // The password is read from standard input, and the checks below make sure that neither output
    // stream repeats it.
    run.input = "segredo\n";
    run.args = {"credentials", "set", "--user", "ANA"};
    CliResult r = RunCli(run);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.Err().startsWith("verixa-cli: credentials not stored: ")) << r.Err().toStdString();
    EXPECT_TRUE(r.Err().contains("set ISC_USER and ISC_PASSWORD instead")) << r.Err().toStdString();
    EXPECT_FALSE(r.Out().contains("segredo"));
    EXPECT_FALSE(r.Err().contains("segredo"));

    // An empty line counts as no password and is refused with its own message, before the absent
    // store matters. The command without a subcommand further down is wrong usage, hence 2 instead
    // of 1.
    run.input = "\n";
    run.args = {"credentials", "set"};
    r = RunCli(run);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.Err(), "verixa-cli: no password given\n");
    run.args = {"credentials"};
    EXPECT_EQ(RunCli(run).exitCode, 2);
}

// Follows the settings file through its states: no password, password stored, password reported as
// set. Then it creates a registry and checks that a second attempt leaves with an error.
TEST_F(CliAudit, PasswordAndRegistryKeepTheirFiles)
{
    const QString settings = QDir(root.path()).filePath("Verixa.ini");
    CliRun run;
    run.root = root.path();
    run.args = {"password", "status", "--settings", settings};
    EXPECT_EQ(RunCli(run).Out(), "not set\n");
    run.args = {"password", "set", "--settings", settings};
    run.input = "abc123\n";
    CliResult r = RunCli(run);
    EXPECT_EQ(r.exitCode, 0) << r.Err().toStdString();
    EXPECT_EQ(r.Out(), "password stored in " + settings + "\n");
    QFile ini(settings);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    // This prefix marks an encoded Argon2id hash: the file holds the hash, and the password itself
    // must not appear in it.
    EXPECT_TRUE(stored.contains("$argon2id$")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("abc123"));
    run.input.clear();
    run.args = {"password", "status", "--settings", settings};
    EXPECT_EQ(RunCli(run).Out(), "set\n");

    const QString registry = QDir(root.path()).filePath("multiemp.db");
    run.args = {"registry", "demo", registry, "127.0.0.1", "/dados/BACK.FDB"};
    r = RunCli(run);
    EXPECT_EQ(r.exitCode, 0) << r.Err().toStdString();
    {
        // The block ends the life of the query and the connection object before removeDatabase,
        // which Qt requires; otherwise it warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cli_registry");
        db.setDatabaseName(registry);
        ASSERT_TRUE(db.open());
        QSqlQuery q("select brumo_ip, brumo_db from empresas order by 1", db);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString() + ":" + q.value(1).toString(), "127.0.0.1:/dados/BACK.FDB");
    }
    QSqlDatabase::removeDatabase("cli_registry");
    // run still holds the registry command from above, so this repeats it on a file that now
    // exists, and the program must refuse.
    r = RunCli(run);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.Err(), "verixa-cli registry: " + registry + " already exists\n");
}

}
