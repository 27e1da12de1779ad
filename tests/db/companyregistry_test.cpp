// The company registry file: created as the set-up tools create it, filled,
// and opened only when it exists. Real SQLite files in a folder of the test's
// own.

#include "db/companyregistry.h"
#include "base/verixaerror.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

// Runs work on a plain connection to an SQLite file.
template <typename Work>
void withFile(const QString& path, Work work)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "registry_test");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        work(db);
    }
    QSqlDatabase::removeDatabase("registry_test");
}

// Name, declared type, NOT NULL and key of each column of EMPRESAS.
QStringList columns(const QString& path)
{
    QStringList out;
    withFile(path, [&](QSqlDatabase& db) {
        QSqlQuery q("PRAGMA table_info(EMPRESAS)", db);
        while (q.next())
            out.append(QStringList{q.value("name").toString(), q.value("type").toString(),
                                   q.value("notnull").toString(), q.value("pk").toString()}
                           .join(u' '));
    });
    return out;
}

TEST(CompanyRegistry, CreatesTheSetUpToolsTableAndRefusesAnExistingFile)
{
    QTemporaryDir dir;
    const QString created = dir.filePath("multiemp.db"), tools = dir.filePath("tools.db");
    CreateCompanyRegistry(created);
    QFile ddl(QStringLiteral(VERIXA_TEST_DATA "/registry/empresas.sql"));
    ASSERT_TRUE(ddl.open(QIODevice::ReadOnly));
    const QString toolsDdl = QString::fromUtf8(ddl.readAll());
    withFile(tools, [&](QSqlDatabase& db) { ASSERT_TRUE(QSqlQuery(db).exec(toolsDdl)); });
    EXPECT_EQ(columns(created).size(), 8);
    EXPECT_EQ(columns(created), columns(tools));

    try {
        CreateCompanyRegistry(created);
        FAIL() << "an existing file was not refused";
    } catch (const VerixaError& e) {
        EXPECT_EQ(e.Message(), created + " already exists");
    }
}

TEST(CompanyRegistry, AddsCompaniesWithEmptyTextsAsNull)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("multiemp.db");
    CreateCompanyRegistry(path);
    AddCompanies(path, {{"12345678000195", "MERCADO MODELO LTDA", "", "127.0.0.1", "/dados/BACK.FDB", "10.0.0.2",
                         "/dados/PDV.FDB"},
                        {"", "PADARIA LTDA", "PADARIA", "127.0.0.1", "/dados/P.FDB", "127.0.0.1", ""}});
    // A required column left empty is refused, the rows before it kept.
    EXPECT_THROW(AddCompanies(path, {{"1", "SEM HOST", "", "", "/x.FDB", "127.0.0.1", ""}}), VerixaError);

    QStringList rows;
    QSqlDatabase db = OpenCompanyRegistry("registry_open", path);
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q("SELECT id, cnpj, razao, fantasia, brumo_ip, brumo_db, frente_ip, frente_db FROM EMPRESAS "
                    "ORDER BY id", db);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 8; ++c) cells.append(q.isNull(c) ? "NULL" : q.value(c).toString());
            rows.append(cells.join(u'|'));
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("registry_open");
    EXPECT_EQ(rows, QStringList({"1|12345678000195|MERCADO MODELO LTDA|NULL|127.0.0.1|/dados/BACK.FDB|10.0.0.2|/dados/PDV.FDB",
                                 "2|NULL|PADARIA LTDA|PADARIA|127.0.0.1|/dados/P.FDB|127.0.0.1|NULL"}));
}

// A registry that is not there stays not there: opening it and adding to it
// fail without leaving an empty file behind.
TEST(CompanyRegistry, AMissingFileIsNeverCreatedByOpeningOrAdding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("multiemp.db");
    {
        QSqlDatabase db = OpenCompanyRegistry("registry_missing", path);
        EXPECT_FALSE(db.open());
    }
    QSqlDatabase::removeDatabase("registry_missing");
    EXPECT_THROW(AddCompanies(path, {{"1", "A", "", "h", "d", "h", "d"}}), VerixaError);
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
