#pragma once

#include <QString>

// The password that unlocks the company registry's configuration page.
//
// Only a salted Argon2id hash (libsodium crypto_pwhash_str) is kept, never the
// password itself, in the key SenhaConfiguracao of section [MultiEmp] of an
// INI file. The default file is "C:\Program Files\BRUMO\Verixa.ini" (mapped
// by the path module off Windows): machine-wide like the registry it guards,
// and in a folder that only administrators may write on Windows, so an
// ordinary user cannot replace the hash with one of their own.
class TConfigPassword {
public:
    explicit TConfigPassword(QString settingsFile = DefaultSettingsFile());

    // The default settings file in Windows form.
    static QString DefaultSettingsFile();
    const QString& SettingsFile() const { return settingsFile_; }

    // Whether a password has been set.
    bool IsSet() const;
    // True when the box's text, without leading and trailing blanks, is the
    // password exactly (with case). False when none is set.
    bool Verify(const QString& boxText) const;
    // Sets or replaces the password. Throws VerixaError for an empty password,
    // one with leading or trailing blanks (it could never be typed to match),
    // or a settings file that cannot be written.
    void Set(const QString& password) const;

    // How to set a password, for the locked page.
    static QString HowToSetText();

private:
    QString settingsFile_;
};
