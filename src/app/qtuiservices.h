#pragma once

#include "base/uiservices.h"

class QWidget;

// Message boxes of the desktop. Each box is modal to the window that is
// active when it opens.
class TQtMessages : public IMessages {
public:
    // Caption "Verixa Brumo NFC-e", no icon, OK.
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& caption, const QString& text) override;
    bool Confirm(const QString& caption, const QString& text) override;
};

// The system's file-open dialog. Initial folders may be fixed paths in
// Windows form; the answer is a path as the user's system writes it.
class TQtFileDialogs : public IFileDialogs {
public:
    std::optional<QString> OpenFile(const QString& caption, const QString& initialFolder,
                                    const QString& filter) override;
    std::optional<QStringList> OpenFiles(const QString& caption, const QString& initialFolder,
                                         const QString& filter) override;
};
