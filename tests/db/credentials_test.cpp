// The database account: Firebird's environment variables override the
// stored settings (the credential store is not consulted when both are set).

#include "db/dbcredentials.h"
#include "db/dm.h"

#include <gtest/gtest.h>

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(DbCredentials, EnvironmentOverridesBothSettings)
{
    struct Case {
        QByteArray user, password;
    } cases[] = {{"SYSDBA", "verixatest"}, {"OPERADOR", "p@ss wörd"}};
    for (const Case& c : cases) {
        ScopedEnv user("ISC_USER", c.user);
        ScopedEnv password("ISC_PASSWORD", c.password);
        const DbCredentials loaded = LoadDbCredentials();
        EXPECT_EQ(loaded.UserName, QString::fromLocal8Bit(c.user));
        EXPECT_EQ(loaded.Password, QString::fromLocal8Bit(c.password));
        // The data module's connections log in with them.
        TDM dm;
        EXPECT_EQ(dm.IbConexaoNFe.UserName(), QString::fromLocal8Bit(c.user));
        EXPECT_EQ(dm.DB_FRENTE.UserName(), QString::fromLocal8Bit(c.user));
    }
}

}
