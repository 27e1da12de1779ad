// verixa-cli dump and list, run as a user runs them: documented output,
// exit status and messages, and the faults of real folders (a name in bytes
// that are not UTF-8, a FIFO, a link to a device, a folder the program may
// not read, a CSV write that fails).
#include "clirun.h"

#include "../audit/nfcexml.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using TestNfce::Doc;

Doc doc(int num, const char* vNF, const char* cfop = "5102")
{
    Doc d;
    d.nNF = num;
    d.vNF = vNF;
    d.vProd = vNF;
    d.items = {{cfop, vNF, ""}};
    return d;
}

// Creates a file by the raw bytes of its name (names Qt cannot spell).
bool writeRaw(const QString& folder, const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    std::FILE* f = std::fopen(path.constData(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
    return std::fclose(f) == 0 && ok;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid() && folder.isValid() && other.isValid());
    }
    CliResult cli(const QStringList& args, CliRun run = {})
    {
        run.args = args;
        run.root = root.path();
        return RunCli(run);
    }
    QString put(const Doc& d, const QString& name = {})
    {
        return TestNfce::Write(folder.path(), name.isEmpty() ? QStringLiteral("%1.xml").arg(d.nNF) : name,
                               TestNfce::Xml(d));
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir root, folder, other;
};

const QString kHeader = QStringLiteral("Data Aut.;  NFCe;Tot Produto;  Desconto;  Vr XML;Chave;Conf.;Vr BD;Vr Dif;     5102;vr 5102;5405;vr 5405");
const QString kEmptyRow = QStringLiteral(";;;;;;;;;;;;");

TEST_F(Cli, HelpAndUnknownCommandsListTheCommands)
{
    for (const QStringList& args : {QStringList{}, QStringList{"--help"}, QStringList{"frobnicate"}}) {
        const CliResult r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        for (const char* command : {"dump", "list", "audit", "credentials", "password", "registry"})
            EXPECT_TRUE(r.Err().contains(QLatin1String(command))) << command << "\n" << r.Err().toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_TRUE(cli({"frobnicate"}).Err().contains("unknown command 'frobnicate'"));
}

TEST_F(Cli, ListPrintsTheGridTheLabelsAndTheCsv)
{
    put(doc(12, "120.90"));
    put(doc(7, "1234.50", "5405"));
    const QString csv = other.filePath("NFCe.csv");
    const CliResult r = cli({"list", folder.path(), "--csv", csv});
    ASSERT_EQ(r.exitCode, 0) << r.Err().toStdString();
    const QStringList lines = r.OutLines();
    const QString key12 = TestNfce::Key(12), key7 = TestNfce::Key(7);
    const QStringList expected = {
        kHeader,
        "14/11/2026;000000012;      120,90;        0,00;      120,90;" + key12 + ";;;;5102;120,90;;",
        "14/11/2026;000000007;     1234,50;        0,00;     1234,50;" + key7 + ";;;;;;5405;1.234,50",
        kEmptyRow,
        "LBContXML=2", "LBTotNFCe=1355,40", "Lbdesc=0,00", "LBTot_5102=120,90", "LBTot_5405=1.234,50",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(r.err.isEmpty()) << r.Err().toStdString();
    EXPECT_EQ(read(csv), QByteArray("Data Aut.;  NFCe;Tot Produto;  Desconto;  Vr XML\r\n"
                                    "14/11/2026;000000012;      120,90;        0,00;      120,90\r\n"
                                    "14/11/2026;000000007;     1234,50;        0,00;     1234,50\r\n"
                                    ";;;;\r\n"));
}

TEST_F(Cli, ListNamesInvalidFilesAndArgumentErrors)
{
    put(doc(1, "10.00"));
    write(folder.filePath("2.xml"), "not an invoice");
    CliResult r = cli({"list", folder.path()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.Err(), QString::fromUtf8("2.xml: Arquivo NFe Inválido\n"));
    EXPECT_EQ(r.OutLines().value(2), kEmptyRow);  // the invalid file's row stays empty
    EXPECT_TRUE(r.OutLines().contains("LBContXML=1"));

    struct Case { QStringList args; QString err; } cases[] = {
        {{"list"}, "usage: verixa-cli list FOLDER [--csv FILE]"},
        {{"list", folder.path(), "--bogus"}, "usage: verixa-cli list FOLDER [--csv FILE]"},
        {{"list", folder.filePath("none")}, QString::fromUtf8("Pasta não encontrada: ") + folder.filePath("none")},
    };
    for (const Case& c : cases) {
        r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.Err().trimmed(), c.err) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// Cell texts come from the files: a key holding a line feed, a tab, ";"
// or "\\" still gives one line of 13 cells per row.
TEST_F(Cli, ListLinesHoldOneRowWhateverTheCellsHold)
{
    QByteArray xml = TestNfce::Xml(doc(3, "5.00"));
    const QByteArray key = TestNfce::Key(3).toLatin1();
    const qsizetype at = xml.lastIndexOf("<chNFe>" + key);
    ASSERT_GT(at, 0);
    xml.replace(at, 7 + key.size(), "<chNFe>A;B\nC\tD\\E");
    write(folder.filePath("3.xml"), xml);
    put(doc(4, "6.00"));
    const CliResult r = cli({"list", folder.path()});
    ASSERT_EQ(r.exitCode, 0) << r.Err().toStdString();
    const QStringList lines = r.OutLines();
    ASSERT_EQ(lines.size(), 4 + 5) << r.Out().toStdString();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].count(u';'), 12) << lines[i].toStdString();
    EXPECT_EQ(lines[1].section(u';', 5, 5), "A\\x3BB\\nC\\tD\\\\E");
    EXPECT_EQ(lines[2].section(u';', 1, 1), "000000004");
}

// A Latin-1 name ("café.xml" as copied from a Windows share) is listed and
// read like any other; dump reads it by that name too.
TEST_F(Cli, FileNamesInAnyBytesAreRead)
{
    put(doc(1, "10.00"), "a.xml");
    ASSERT_TRUE(writeRaw(folder.path(), "caf\xE9.xml", TestNfce::Xml(doc(2, "20.00"))));
    CliResult r = cli({"list", folder.path()});
    ASSERT_EQ(r.exitCode, 0) << r.Err().toStdString();
    EXPECT_TRUE(r.OutLines().contains("LBContXML=2")) << r.Out().toStdString();
    EXPECT_TRUE(r.Out().contains(";000000002;")) << r.Out().toStdString();

    CliRun run;
    run.workingDirectory = folder.path();
    run.shellScript = QStringLiteral("exec \"$0\" dump caf*.xml");
    r = cli({}, run);
    ASSERT_EQ(r.exitCode, 0) << r.Err().toStdString();
    const QJsonArray docs = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(docs.size(), 1) << r.Out().toStdString();
    EXPECT_EQ(docs[0].toObject()["file"].toString(), "caf\\xE9.xml");
    EXPECT_EQ(docs[0].toObject()["Ide"].toObject()["nNF"].toInt(), 2);
}

// Only regular files are read: a FIFO is refused at once (it would wait for
// a writer for ever), a link to /dev/zero and a file larger than any
// invoice are refused without being read whole. Each is named.
TEST_F(Cli, OnlyRegularFilesOfBoundedSizeAreRead)
{
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"fifo.xml", [](const QString& p) { return QProcess::execute("mkfifo", {p}) == 0; }, "Not a regular file"},
        {"zero.xml", [](const QString& p) { return QFile::link("/dev/zero", p); }, "Not a regular file"},
        {"huge.xml",
         [](const QString& p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.resize((qint64(16) << 20) + 1);
         },
         "larger than any invoice file can be"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(c.name);
        ASSERT_TRUE(c.make(path)) << c.name;
        TestNfce::Write(dir.path(), "a.xml", TestNfce::Xml(doc(1, "10.00")));
        CliRun run;
        run.timeoutMs = 20000;
        run.args = {"list", dir.path()};
        run.root = root.path();
        CliResult r = RunCli(run);
        ASSERT_TRUE(r.finished) << c.name << ": the listing hung";
        EXPECT_EQ(r.exitCode, 2) << c.name;
        EXPECT_TRUE(r.Err().contains(QStringLiteral("Erro ao ler o arquivo %1: ").arg(c.name))) << r.Err().toStdString();
        EXPECT_TRUE(r.Err().contains(c.reason)) << r.Err().toStdString();

        run.args = {"dump", path};
        r = RunCli(run);
        ASSERT_TRUE(r.finished) << c.name << ": dump hung";
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_TRUE(r.Err().startsWith(path + QString::fromUtf8(": Arquivo NFe Inválido: "))) << r.Err().toStdString();
        EXPECT_TRUE(r.Err().contains(c.reason)) << r.Err().toStdString();
    }
}

// A folder the program may not read is an error, and the CSV of an earlier
// run stays as it was. The program runs without the capability that lets
// root read any folder, so the folder's mode counts for it too.
TEST_F(Cli, AnUnreadableFolderIsAnErrorAndKeepsTheCsv)
{
    put(doc(1, "10.00"));
    const QString csv = other.filePath("NFCe.csv");
    write(csv, "old;csv\r\n");
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::Permissions()));
    CliRun run;
    run.shellScript = QStringLiteral(
        "if [ \"$(id -u)\" = 0 ]; then exec setpriv --bounding-set=-dac_override,-dac_read_search -- \"$0\" \"$@\"; fi; "
        "exec \"$0\" \"$@\"");
    const CliResult r = cli({"list", folder.path(), "--csv", csv}, run);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(r.exitCode, 2) << r.Out().toStdString();
    EXPECT_TRUE(r.Err().startsWith(QString::fromUtf8("Não foi possível ler a pasta ") + folder.path() + ": "))
        << r.Err().toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.Out().toStdString();
    EXPECT_EQ(read(csv), "old;csv\r\n");
}

// The CSV is written beside the old one and replaces it only when complete:
// a write the system refuses (here the file size limit) is reported, and
// the old file stays whole. A CSV path that names a listed file is refused.
TEST_F(Cli, TheCsvReplacesTheOldOneOnlyWhenWrittenWhole)
{
    for (int i = 1; i <= 30; ++i) put(doc(i, "10.00"));
    const QString csv = other.filePath("NFCe.csv");
    write(csv, "old;csv\r\n");
    CliRun run;
    // Writes past 1 KiB fail with EFBIG instead of ending the program.
    run.shellScript = QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"");
    CliResult r = cli({"list", folder.path(), "--csv", csv}, run);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.Err().contains(QStringLiteral("Cannot write file \"%1\"").arg(csv))) << r.Err().toStdString();
    EXPECT_EQ(read(csv), "old;csv\r\n");
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{"NFCe.csv"}) << "a temporary file was left";

    const QString listed = folder.filePath("1.xml");
    const QByteArray before = read(listed);
    r = cli({"list", folder.path(), "--csv", listed});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.Err().contains(QString::fromUtf8("O arquivo CSV não pode ser um dos arquivos listados: ") + listed))
        << r.Err().toStdString();
    EXPECT_EQ(read(listed), before);
}

TEST_F(Cli, DumpWritesOneJsonArrayAndNamesFilesItCannotRead)
{
    const QString fixture = QStringLiteral(VERIXA_TEST_DATA "/xml/nfce400_proc.xml");
    const QString missing = folder.filePath("missing.xml");
    CliResult r = cli({"dump", fixture, missing});
    EXPECT_EQ(r.exitCode, 1);
    const QJsonArray docs = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(docs.size(), 1) << r.Out().toStdString();
    const QJsonObject nfe = docs[0].toObject();
    EXPECT_EQ(nfe["file"].toString(), fixture);
    for (const char* group : {"infNFe", "Ide", "Emit", "Det", "Total", "procNFe"})
        EXPECT_TRUE(nfe.contains(QLatin1String(group))) << group;
    EXPECT_TRUE(r.Err().startsWith(missing + QString::fromUtf8(": Arquivo NFe Inválido: "))) << r.Err().toStdString();

    r = cli({"dump", "--pretty", fixture});
    EXPECT_EQ(r.exitCode, 0) << r.Err().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).array().size(), 1);
    EXPECT_GT(r.out.count('\n'), 20) << "pretty output spans lines";

    r = cli({"dump"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.Err().trimmed(), "usage: verixa-cli dump [--pretty] FILE...");
}

}
