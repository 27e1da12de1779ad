/*
 * Keeps a password hash in an INI file and checks typed text against it. Set refuses blanks at the
 * ends and Verify trims its input, so both work on the same UTF-8 bytes. Each call opens the
 * settings anew, and the object itself holds only the file's path.
 */
#include "configpassword.h"

#include "base/paths.h"
#include "base/verixaerror.h"

#include <QFileInfo>
#include <QDir>
#include <QSettings>
#include <sodium.h>

namespace {

const QString Key = QStringLiteral("MultiEmp/SenhaConfiguracao");

void InitSodium()
{
    // Later calls return 1, so only a negative result is a failure and repeated calls are
    // harmless.
    if (sodium_init() < 0) throw VerixaError(QStringLiteral("libsodium could not be initialised"));
}

}  // namespace

TConfigPassword::TConfigPassword(QString settingsFile) : settingsFile_(std::move(settingsFile)) {}

QString TConfigPassword::DefaultSettingsFile()
{
    return Paths::RegistrySettings;
}

bool TConfigPassword::IsSet() const
{
    QSettings settings(Paths::Local(settingsFile_), QSettings::IniFormat);
    return !settings.value(Key).toString().isEmpty();
}

bool TConfigPassword::Verify(const QString& boxText) const
{
    QSettings settings(Paths::Local(settingsFile_), QSettings::IniFormat);
    const QByteArray hash = settings.value(Key).toString().toLatin1();
    // crypto_pwhash_STRBYTES includes the closing zero byte, so a text that long cannot be a hash
    // and counts as a wrong password.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    InitSodium();
    const QByteArray password = boxText.trimmed().toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

void TConfigPassword::Set(const QString& password) const
{
    if (password.isEmpty()) throw VerixaError(QString::fromUtf8("A senha não pode ser vazia."));
    if (password.trimmed() != password)
        throw VerixaError(QString::fromUtf8("A senha não pode começar nem terminar com espaços."));
    InitSodium();
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The salt and both limits are stored in the hash text, so Verify needs no settings of its
    // own.
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw VerixaError(QStringLiteral("Out of memory while hashing the password"));

    const QString local = Paths::Local(settingsFile_);
    QDir().mkpath(QFileInfo(local).absolutePath());
    QSettings settings(local, QSettings::IniFormat);
    settings.setValue(Key, QString::fromLatin1(hash));
    // setValue alone reports no error; after sync the status and the value read back show whether
    // the hash was kept.
    settings.sync();
    if (settings.status() != QSettings::NoError || settings.value(Key).toString() != QLatin1String(hash))
        throw VerixaError(QStringLiteral("Unable to write to %1").arg(Paths::Display(settingsFile_)));
}

QString TConfigPassword::HowToSetText()
{
    return QString::fromUtf8("Nenhuma senha de configuração definida. "
                             "Defina uma com: verixa-cli password set");
}
