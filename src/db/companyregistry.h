#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

// The company registry: a SQLite file (Paths::CompanyRegistry) with one
// table EMPRESAS, a row per company with the hosts and paths of its
// back-office and point-of-sale databases. The chooser window reads and
// edits it; set-up tools and verixa-cli create and fill it. Paths are in the
// users' Windows form or local, as Paths::Local takes them.

// One company row of the registry. Empty texts are stored as NULL.
struct TEmpresaRegistro {
    QString cnpj, razao, fantasia, brumo_ip, brumo_db, frente_ip, frente_db;
};

// A connection named `connectionName` to an existing registry file, not yet
// opened: read-write, never creating the file (a missing file fails to open
// rather than becoming an empty registry), waiting up to two seconds for a
// lock held by another program. The caller opens it and removes it.
QSqlDatabase OpenCompanyRegistry(const QString& connectionName, const QString& path);

// Creates the registry file with an empty EMPRESAS table as the set-up
// tools make it. An existing file is refused. Throws VerixaError.
void CreateCompanyRegistry(const QString& path);

// Appends companies to an existing registry; throws VerixaError.
void AddCompanies(const QString& path, const std::vector<TEmpresaRegistro>& companies);
