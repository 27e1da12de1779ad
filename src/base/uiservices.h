#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What services below the window ask of the user interface. The window supplies
// Qt implementations; tests supply scripted ones that record every call.

// Message boxes.
class IMessages {
public:
    virtual ~IMessages() = default;
    // A plain message box with an OK button (the audit's and the import's messages).
    virtual void ShowMessage(const QString& text) = 0;
    // A box with an explicit caption, the error icon and an OK button.
    virtual void ShowError(const QString& caption, const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Confirm(const QString& caption, const QString& text) = 0;
};

// The one-line progress text of long commands; an empty text closes it. The
// implementation lets pending window events run so that the window repaints.
class IStatus {
public:
    virtual ~IStatus() = default;
    virtual void Status(const QString& text) = 0;
};

// File choosers. Both return nullopt when the user cancels.
class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // An existing file; filter in Qt's form ("XML (*.xml)"), empty for all files.
    virtual std::optional<QString> OpenFile(const QString& caption, const QString& initialFolder,
                                            const QString& filter) = 0;
    // One or several existing files, in the order chosen. Choosers that offer
    // one file at a time give that file alone.
    virtual std::optional<QStringList> OpenFiles(const QString& caption, const QString& initialFolder,
                                                 const QString& filter)
    {
        if (auto file = OpenFile(caption, initialFolder, filter)) return QStringList{*file};
        return std::nullopt;
    }
};
