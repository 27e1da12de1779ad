#pragma once

#include <QString>
#include <optional>

// The database account both connections log in with. Kept out of the code
// and the settings file: the user name and password live in the operating
// system's credential store (Windows Credential Manager; the Secret Service
// of the desktop session on Linux, e.g. GNOME Keyring or KWallet), under the
// service name "Verixa" and the key "firebird". Firebird's own environment
// variables ISC_USER and ISC_PASSWORD override the stored values.
struct DbCredentials {
    QString UserName = QStringLiteral("SYSDBA");
    QString Password;
};

// Environment first, then the credential store, then the default user name
// and an empty password (the server then refuses the login with its own
// message). Never raises.
DbCredentials LoadDbCredentials();

// Stores user name and password in the credential store. Returns an empty
// text on success, otherwise why it failed (for instance "no credential
// store is available on this machine; set ISC_USER and ISC_PASSWORD
// instead").
QString StoreDbCredentials(const DbCredentials& credentials);

// Whether this build can reach a credential store at all.
bool CredentialStoreBuiltIn();
