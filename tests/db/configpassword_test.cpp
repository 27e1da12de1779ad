// The configuration password of the company chooser: kept only as a salted hash.

#include "db/configpassword.h"
#include "base/verixaerror.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks the stored form as well as the answers: the settings file is read back as raw bytes, so
// what is on disk is tested apart from what TConfigPassword reports about itself.
TEST(ConfigPasswordTest, KeepsOnlyASaltedHashAndComparesTrimmedWithCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("sub/Verixa.ini");  // the folder is made as needed
    TConfigPassword password(file);
    EXPECT_FALSE(password.IsSet());
    // With nothing stored, Verify refuses even the empty text. An unset password must not count as
    // one that an empty entry matches.
    EXPECT_FALSE(password.Verify(""));
    EXPECT_FALSE(password.Verify("Senha123"));

    password.Set("Senha123");
    EXPECT_TRUE(password.IsSet());
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray content = ini.readAll();
    EXPECT_FALSE(content.contains("Senha123"));
    EXPECT_TRUE(content.contains("$argon2id$")) << content.constData();

    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"Senha123", true},  {"  Senha123\t ", true}, {"senha123", false},
        {"Senha12", false},  {"Senha1234", false},    {"", false},
    };
    // Verify trims what was typed and then compares exactly: "  Senha123\t " passes, while a
    // change of case, a character too few or one too many fails.
    for (const Case& c : cases) EXPECT_EQ(password.Verify(c.typed), c.accepted) << c.typed;

    // Changing it: the old one no longer opens; the same password salts differently.
    password.Set("Outra#99");
    EXPECT_TRUE(password.Verify("Outra#99"));
    EXPECT_FALSE(password.Verify("Senha123"));
    // QFile refuses to open a file that is already open, so it is closed before each new reading.
    // Opening it again also starts from the first byte.
    ini.close();
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray first = ini.readAll();
    ini.close();
    password.Set("Outra#99");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The same password set twice must give different bytes, which holds only if each Set draws a
    // new salt.
    EXPECT_NE(ini.readAll(), first);
}

TEST(ConfigPasswordTest, RefusesPasswordsThatCouldNeverBeTyped)
{
    QTemporaryDir dir;
    TConfigPassword password(dir.filePath("Verixa.ini"));
    // Verify trims the typed text, so a stored password with outer blanks could never match. Set
    // throws on these, and the check after the loop shows that a refused one leaves nothing
    // stored.
    for (const char* bad : {"", " lead", "trail ", "\tboth\t"})
        EXPECT_THROW(password.Set(bad), VerixaError) << bad;
    EXPECT_FALSE(password.IsSet());
}

TEST(ConfigPasswordTest, ReportsAnUnwritableSettingsFile)
{
    QTemporaryDir dir;
    // A plain file stands where the folder would have to be, so writing fails whatever rights the
    // account running the test has.
    const QString blocker = dir.filePath("arquivo");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A settings file inside a plain file cannot be written.
    TConfigPassword password(blocker + "/Verixa.ini");
    try {
        password.Set("Senha123");
        FAIL() << "no error";
    } catch (const VerixaError& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + blocker + "/Verixa.ini");
    }
}

}  // namespace
