/*
 * Checks how Windows paths map to local ones, along with the text functions for folders and
 * version numbers. The fixture points VERIXA_ROOT at a folder C inside a temporary folder, so a
 * mapping test can make the folders it needs and compare the result with real spellings on disk.
 * The fixture and its tests are left out on Windows; the text tests run there too.
 */
#include "base/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
namespace {

// A fresh folder standing for drive C: for the duration of one test.
class PathsRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The root is a subfolder, so that drive D: can map to a sibling of it and still lie
        // inside the temporary folder.
        root_ = dir_.path() + "/C";
        ASSERT_TRUE(QDir().mkpath(root_));
        previous_ = qgetenv("VERIXA_ROOT");
        qputenv("VERIXA_ROOT", root_.toLocal8Bit());
    }
    void TearDown() override { qputenv("VERIXA_ROOT", previous_); }

    QTemporaryDir dir_;
    QString root_;
    QByteArray previous_;
};

TEST_F(PathsRoot, ComponentsMatchExistingFoldersWithoutRegardToCase)
{
    ASSERT_TRUE(QDir(root_).mkpath("Program Files/BRUMO"));
    ASSERT_TRUE(QDir(root_).mkpath("windows"));

    // A component found on disk takes the spelling it has there, a missing one keeps its own:
    // ConfIni gets the windows made above, while dados in c:/PROGRAM FILES/brumo/dados/ stays as
    // written, final slash included.
    struct Case {
        QString windowsPath;
        QString expected;  // relative to the root
    } cases[] = {
        {Paths::CompanyRegistry, "/Program Files/BRUMO/multiemp.db"},
        {Paths::NfceCsv, "/Program Files/BRUMO/NFCe.csv"},
        {Paths::ConfIni, "/windows/Conf.ini"},
        {"c:/PROGRAM FILES/brumo/dados/", "/Program Files/BRUMO/dados/"},
        {Paths::NfceXmlFolder, "/ZARUDOVEVUV/XMLs"},
        {"C:\\", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paths::Local(c.windowsPath), root_ + c.expected) << c.windowsPath.toStdString();

    // Mapping created nothing.
    EXPECT_FALSE(QDir(root_ + "/ZARUDOVEVUV").exists());
    EXPECT_FALSE(QDir(root_ + "/Program Files/BRUMO/dados").exists());
}

TEST_F(PathsRoot, OtherDrivesSitBesideTheRootAndNativePathsStayAsTheyAre)
{
    EXPECT_EQ(Paths::Local("D:\\Data\\X.FDB"), dir_.path() + "/D/Data/X.FDB");
    EXPECT_EQ(Paths::Local("/tmp/some/file.xml"), "/tmp/some/file.xml");
    // Several letters before the colon make this a host name, not a drive.
    EXPECT_EQ(Paths::Local("localhost:/var/db.fdb"), "localhost:/var/db.fdb");
    // No windows folder exists in this test, so the path keeps its own capital W.
    EXPECT_EQ(Paths::Display(Paths::ConfIni), root_ + "/Windows/Conf.ini");
}

TEST_F(PathsRoot, WithoutVerixaRootTheFolderIsInTheHomeFolder)
{
    qunsetenv("VERIXA_ROOT");
    EXPECT_EQ(Paths::Root(), QDir::homePath() + "/.verixa/C");
    // Only the start is compared, as the spelling of the rest depends on what the real home folder
    // holds.
    EXPECT_TRUE(Paths::Local(Paths::ConfIni).startsWith(QDir::homePath() + "/.verixa/C/"));
}

TEST_F(PathsRoot, ExistenceOfFilesAndFoldersFollowsTheMapping)
{
    ASSERT_TRUE(QDir(root_).mkpath("Program Files/Brumo"));
    QFile f(root_ + "/Program Files/Brumo/multiemp.db");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(Paths::FileExists(Paths::CompanyRegistry));
    EXPECT_FALSE(Paths::FileExists(Paths::NfceCsv));
    EXPECT_FALSE(Paths::FileExists("C:\\Program Files\\BRUMO"));  // a folder, not a file
    EXPECT_TRUE(Paths::FolderExists("C:\\PROGRAM FILES\\brumo\\"));
    EXPECT_FALSE(Paths::FolderExists(""));
}

}
#endif

TEST(Paths, FolderTextsGetOneTrailingSeparator)
{
    const QString sep = QDir::separator();
    struct Case {
        QString in, expected;
    } cases[] = {
        {"", ""},
        {"/data/xml", "/data/xml" + sep},
        {"/data/xml/", "/data/xml" + sep},
    };
    for (const Case& c : cases) EXPECT_EQ(Paths::WithTrailingSeparator(c.in), c.expected) << c.in.toStdString();

    EXPECT_EQ(Paths::FolderOf(QDir::toNativeSeparators("/data/xml/a.xml")), QDir::toNativeSeparators("/data/xml/"));
    EXPECT_EQ(Paths::FolderOf("a.xml"), "");
}

TEST(Paths, VersionDigitsJoinTheFourNumbers)
{
    struct Case {
        QString dotted, digits;
    } cases[] = {
        {"1.0.1.1", "1011"}, {"2.10.0.35", "210035"}, {"1.0.1", "1000"},
        {"", "1000"},        {"1.x.1.1", "1000"},    {"1.0.1.70000", "1000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Paths::VersionDigits(c.dotted), c.digits) << c.dotted.toStdString();
}

TEST(Paths, FileVersionOfAnExecutableAndOfNothing)
{
    EXPECT_EQ(FileVersionDigits("/no/such/program"), "1000");
#ifndef Q_OS_WIN
    // The running test program stands for an executable without a version
    // resource: the compiled-in project version is its version.
    QString self = QFile::symLinkTarget("/proc/self/exe");
    EXPECT_EQ(FileVersionDigits(self), Paths::VersionDigits(VERIXA_VERSION));
    // 1000 is also the answer for a missing file, so this shows that the version did not come from
    // the fallback.
    EXPECT_NE(FileVersionDigits(self), "1000");
#endif
}
