/*
 * Builds and fills a SQLite file with one row per company. The create and add operations each run
 * inside withRegistry, which opens a private connection, does the work and removes the connection
 * again, also when the work throws. OpenCompanyRegistry instead registers a connection that stays
 * with its caller. Each path becomes a URI in fileUri, whose mode decides whether a missing file
 * may be created.
 */
#include "companyregistry.h"

#include "base/paths.h"
#include "base/verixaerror.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>

namespace {

const char* const RegistryDdl =
    "CREATE TABLE EMPRESAS (\n"
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  cnpj TEXT,\n"
    "  razao TEXT NOT NULL,\n"
    "  fantasia TEXT,\n"
    "  brumo_ip TEXT NOT NULL,\n"
    "  brumo_db TEXT NOT NULL,\n"
    "  frente_ip TEXT NOT NULL,\n"
    "  frente_db TEXT)";

QString sqlErrorText(const QSqlError& error)
{
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.text().trimmed() : database;
}

// The file as an SQLite URI, so that the open mode can be given.
QString fileUri(const QString& path, const char* mode)
{
    const QString local = Paths::Local(path);
    return QUrl::fromLocalFile(QFileInfo(local).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QStringLiteral("?mode=") + QLatin1String(mode);
}

void execOrThrow(QSqlQuery& query, const QString& sql)
{
    if (!query.exec(sql)) throw VerixaError(sqlErrorText(query.lastError()));
}

// Runs work on a connection of its own to the registry file.
template <typename Work>
void withRegistry(const QString& path, bool create, Work work)
{
    // A fresh name, so that a connection already registered elsewhere is not replaced.
    const QString name = QStringLiteral("registry-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fileUri(path, create ? "rwc" : "rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        try {
            if (!db.open()) throw VerixaError(sqlErrorText(db.lastError()));
            work(db);
        } catch (...) {
            db.close();
            // Qt needs every handle gone before removeDatabase; db is still in scope here, so it
            // is emptied by hand, while on the normal path the inner block ends first.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

QSqlDatabase OpenCompanyRegistry(const QString& connectionName, const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(fileUri(path, "rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
    return db;
}

void CreateCompanyRegistry(const QString& path)
{
    if (QFileInfo::exists(Paths::Local(path)))
        throw VerixaError(QStringLiteral("%1 already exists").arg(Paths::Display(path)));
    withRegistry(path, true, [](QSqlDatabase& db) {
        QSqlQuery q(db);
        execOrThrow(q, QString::fromLatin1(RegistryDdl));
    });
}

void AddCompanies(const QString& path, const std::vector<TEmpresaRegistro>& companies)
{
    withRegistry(path, false, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("INSERT INTO EMPRESAS (cnpj, razao, fantasia, brumo_ip, brumo_db, "
                                      "frente_ip, frente_db) VALUES (?, ?, ?, ?, ?, ?, ?)")))
            throw VerixaError(sqlErrorText(q.lastError()));
        for (const TEmpresaRegistro& c : companies) {
            const QString values[] = {c.cnpj, c.razao, c.fantasia, c.brumo_ip, c.brumo_db, c.frente_ip, c.frente_db};
            // The order of values must match the column list above. An empty text is bound as
            // NULL, so a company without razao, brumo_ip, brumo_db or frente_ip breaks a NOT NULL
            // column and throws; rows inserted before it remain.
            for (int i = 0; i < 7; ++i)
                q.bindValue(i, values[i].isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(values[i]));
            if (!q.exec()) throw VerixaError(sqlErrorText(q.lastError()));
        }
    });
}
