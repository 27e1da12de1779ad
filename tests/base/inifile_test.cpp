/*
 * Checks TIniFile against real files, comparing what it reads and the exact bytes it leaves
 * behind. Each test gets its own temporary folder, in which put and get bypass TIniFile to set up
 * and inspect Conf.ini. The first tests run tables of cases, the next ones cover outside changes
 * and refused writes, and the last has several processes write one file at the same time.
 */
#include "base/inifile.h"
#include "base/verixaerror.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path() const { return dir_.filePath("Conf.ini"); }
    // Replaces the whole file; f closes on return, so TIniFile then finds all the bytes. It must
    // return void because ASSERT_TRUE leaves through a plain return.
    void put(const QByteArray& bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The marker text tells a file that is absent or cannot be opened from an empty one.
    QByteArray get() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
};

TEST_F(IniFileTest, ReadsLikeTheWindowsIniFunctions)
{
    // Each row fixes one reading rule. Where a name occurs twice the first match wins, even across
    // repeated sections: K=1, k=2 and a later [nfe] with K=3 read as 1. Bytes count as code page
    // 1252 unless the file starts with the UTF-8 mark.
    struct Case {
        const char* name;
        QByteArray file;  // "<none>": no file at all
        QString section, key, expected;
    } cases[] = {
        {"verbatim value", "[DADOS]\r\nCaminho_Dados=localhost:C:\\Data\\BACK.FDB\r\n", "DADOS", "Caminho_Dados",
         "localhost:C:\\Data\\BACK.FDB"},
        {"names without case", "[dados]\r\ncaminho_dados=x.fdb\r\n", "DADOS", "Caminho_Dados", "x.fdb"},
        {"blanks around", "  [ NFE ]  \r\n  DATA_INI  =  01/06/2023  \r\n", "nfe", "data_ini", "01/06/2023"},
        {"quoted value", "[NFE]\r\nDATA_INI=\"01/06/2023\"\r\n", "NFE", "DATA_INI", "01/06/2023"},
        {"missing key", "[NFE]\r\nDATA_FIN=x\r\n", "NFE", "DATA_INI", ""},
        {"missing section", "[NFE]\r\nDATA_INI=x\r\n", "DADOS", "DATA_INI", ""},
        {"missing file", "<none>", "NFE", "DATA_INI", ""},
        {"key of another section", "[A]\r\nK=1\r\n[B]\r\nJ=2\r\n", "B", "K", ""},
        {"comment is no key", "[NFE]\r\n;DATA_INI=01/01/2000\r\n", "NFE", ";DATA_INI", ""},
        {"first of two", "[NFE]\r\nK=1\r\nk=2\r\n[nfe]\r\nK=3\r\n", "NFE", "K", "1"},
        {"empty value", "[NFE]\r\nK=\r\n", "NFE", "K", ""},
        {"LF line ends", "[NFE]\nK=lf\n", "NFE", "K", "lf"},
        {"code page 1252", "[NFE]\r\nCAMINHOIMP_NFCe=C:\\Notas\\Jos\xE9\\\r\n", "NFE", "CAMINHOIMP_NFCe",
         QString::fromUtf8("C:\\Notas\\Jos\xC3\xA9\\")},
        {"UTF-8 with mark", "\xEF\xBB\xBF[NFE]\r\nK=Jos\xC3\xA9\r\n", "NFE", "K", QString::fromUtf8("Jos\xC3\xA9")},
    };
    for (const Case& c : cases) {
        QFile::remove(path());
        if (c.file != "<none>") put(c.file);
        EXPECT_EQ(TIniFile(path()).ReadString(c.section, c.key), c.expected) << c.name;
    }
    QFile::remove(path());
    // The third argument is the answer when there is nothing to read; without it the answer is
    // empty, as the missing rows above show.
    EXPECT_EQ(TIniFile(path()).ReadString("NFE", "K", "dflt"), "dflt");
}

TEST_F(IniFileTest, WritesReachTheFileAndKeepEverythingElse)
{
    const QString jose = QString::fromUtf8("Jos\xC3\xA9");
    // The after column is the whole file byte for byte, so a changed line end, comment or encoding
    // fails the row. A replaced key keeps its spelling but loses the blanks around the equals
    // sign: "data_ini = 01/01/2020" becomes "data_ini=05/05/2023". A new key goes after the last
    // key of its section, before the blank line that separates the next one.
    struct Case {
        const char* name;
        QByteArray before;  // "<none>": no file
        QString section, key, value;
        QByteArray after;
    } cases[] = {
        {"new file", "<none>", "NFE", "DATA_INI", "01/06/2023", "[NFE]\r\nDATA_INI=01/06/2023\r\n"},
        {"replace, keep comments and spelling",
         "; settings\r\n[DADOS]\r\nCaminho_Dados=x\r\n\r\n[NFE]\r\ndata_ini = 01/01/2020\r\nDATA_FIN=31/01/2020\r\n",
         "nfe", "DATA_INI", "05/05/2023",
         "; settings\r\n[DADOS]\r\nCaminho_Dados=x\r\n\r\n[NFE]\r\ndata_ini=05/05/2023\r\nDATA_FIN=31/01/2020\r\n"},
        {"new key ends its section", "[NFE]\r\nA=1\r\n\r\n[DADOS]\r\nB=2\r\n", "NFE", "C", "3",
         "[NFE]\r\nA=1\r\nC=3\r\n\r\n[DADOS]\r\nB=2\r\n"},
        {"new key in last section", "[NFE]\r\nA=1", "NFE", "C", "3", "[NFE]\r\nA=1\r\nC=3\r\n"},
        {"new section after unterminated line", "[A]\r\nK=1", "B", "K", "2", "[A]\r\nK=1\r\n[B]\r\nK=2\r\n"},
        {"LF file stays LF", "[A]\nK=1\n#x\n", "a", "k", "2", "[A]\nK=2\n#x\n"},
        {"code page kept", "[NFE]\r\nK=1\r\n", "NFE", "K", jose, "[NFE]\r\nK=Jos\xE9\r\n"},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[NFE]\r\nK=1\r\n", "NFE", "K", jose, "\xEF\xBB\xBF[NFE]\r\nK=Jos\xC3\xA9\r\n"},
        {"empty value", "[NFE]\r\nK=1\r\n", "NFE", "K", "", "[NFE]\r\nK=\r\n"},
    };
    for (const Case& c : cases) {
        QFile::remove(path());
        if (c.before != "<none>") put(c.before);
        TIniFile(path()).WriteString(c.section, c.key, c.value);
        EXPECT_EQ(get(), c.after) << c.name;
        // Reading back through a new object shows that the writer and the reader agree on names
        // and encoding.
        EXPECT_EQ(TIniFile(path()).ReadString(c.section, c.key), c.value) << c.name;
    }
}

TEST_F(IniFileTest, EveryAccessSeesTheFileAsItIsNow)
{
    // One object lives through the outside change on purpose: contents held from its first write
    // would show up below.
    TIniFile ini(path());
    ini.WriteString("NFE", "DATA_INI", "01/01/2024");
    put("[NFE]\r\nDATA_INI=02/02/2024\r\n");  // another program changes the file
    EXPECT_EQ(ini.ReadString("NFE", "DATA_INI"), "02/02/2024");
    // This write has to start from the file's present contents; working from older ones would
    // bring 01/01/2024 back.
    ini.WriteString("NFE", "DATA_FIN", "29/02/2024");
    EXPECT_EQ(get(), "[NFE]\r\nDATA_INI=02/02/2024\r\nDATA_FIN=29/02/2024\r\n");
}

TEST_F(IniFileTest, ARefusedWriteNamesTheFile)
{
    struct Case {
        const char* name;
        QString path;
    } cases[] = {
        {"folder missing", dir_.filePath("no-such-folder/Conf.ini")},
        {"a folder in the file's place", dir_.path()},
    };
    for (const Case& c : cases) {
        try {
            TIniFile(c.path).WriteString("NFE", "K", "v");
            // Reached only when the write returned without throwing, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const VerixaError& e) {
            EXPECT_EQ(e.Message(), "Unable to write to " + QDir::toNativeSeparators(c.path)) << c.name;
        }
    }
    // A refused write must not create the missing folder either.
    EXPECT_FALSE(QDir(dir_.filePath("no-such-folder")).exists());
}

// Two programs writing the same file at once (two windows, or Verixa beside
// the system's other programs): every key either of them wrote is there at
// the end, and so is every key and section neither of them touched.
TEST_F(IniFileTest, TwoWritingProgramsLoseNothing)
{
    const QByteArray before =
        "; shared by the system's programs\r\n"
        "[DADOS]\r\nCaminho_Dados=localhost:/dados/BACK.FDB\r\n\r\n"
        "[NFE]\r\nCAMINHOIMP_NFCe=/notas/\r\nDATA_INI=01/11/2026\r\nDATA_FIN=30/11/2026\r\n\r\n"
        "[OUTRO]\r\nX=1\r\n";
    put(before);
    const int writes = 300;
    // NFE and nfe name one section, so two programs add keys to the same place, while NOVA does
    // not exist yet and has to be created amid the other writes. The prefixes differ so that no
    // writer overwrites another's keys and any missing key is a real loss.
    struct Writer {
        const char* section;
        const char* prefix;
    } writers[] = {{"NFE", "A"}, {"nfe", "B"}, {"NOVA", "C"}};
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const Writer& w : writers) {
        auto p = std::make_unique<QProcess>();
        // The helper program gets the path, section, prefix and number of writes. The check at the
        // end expects it to store keys A_0 to A_299, each holding its own index.
        p->start(QStringLiteral(VERIXA_INI_WRITER),
                 {path(), QString::fromLatin1(w.section), QString::fromLatin1(w.prefix), QString::number(writes)});
        // Only the start is awaited here, so the programs run side by side with each other and
        // with the loop below.
        ASSERT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
        processes.push_back(std::move(p));
    }
    // This process writes too, so the test's own writer meets the others.
    TIniFile ini(path());
    for (int i = 0; i < writes; ++i) ini.WriteString("OUTRO", "D_" + QString::number(i), QString::number(i));
    for (auto& p : processes) {
        // Every writer must be done before the file is checked; each wait is limited to two
        // minutes.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    EXPECT_EQ(ini.ReadString("DADOS", "Caminho_Dados"), "localhost:/dados/BACK.FDB");
    EXPECT_EQ(ini.ReadString("NFE", "CAMINHOIMP_NFCe"), "/notas/");
    EXPECT_EQ(ini.ReadString("NFE", "DATA_INI"), "01/11/2026");
    EXPECT_EQ(ini.ReadString("NFE", "DATA_FIN"), "30/11/2026");
    EXPECT_EQ(ini.ReadString("OUTRO", "X"), "1");
    int lost = 0;
    for (const char* prefix : {"A", "B", "C", "D"}) {
        // Maps each prefix to the section its writer used. B was written under nfe and is looked
        // up under NFE, which relies on section names ignoring case.
        const QString section = *prefix == 'C' ? "NOVA" : *prefix == 'D' ? "OUTRO" : "NFE";
        // A key counts as lost when it is absent or holds a wrong value, over 4 prefixes of 300
        // keys, 1200 in all.
        for (int i = 0; i < writes; ++i)
            if (ini.ReadString(section, QString::fromLatin1(prefix) + '_' + QString::number(i)) != QString::number(i))
                ++lost;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(get().startsWith("; shared by the system's programs\r\n[DADOS]\r\n"));
}

}
