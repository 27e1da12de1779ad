#pragma once

#include <QListWidget>
#include <QString>

// A list of the files of one folder that match a mask ("*.xml"), sorted by
// name without regard to case, whatever bytes their names hold (see
// Paths::DecodeName). Pointing it at a folder reads the folder again;
// pointing it at an empty text or at something that is not a folder throws
// VerixaError and leaves the list as it was; a folder that cannot be read
// throws VerixaError with an empty list.
class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    const QString& Mask() const { return mask_; }
    void SetMask(const QString& mask);
    // The folder shown, as it was given.
    const QString& Directory() const { return directory_; }
    void SetDirectory(const QString& folder);
    // Reads the folder again.
    void Update();

    int Count() const { return count(); }
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index);
    // Full path of entry `index`, or of the selected entry.
    QString FileName(int index) const;
    QString FileName() const { return FileName(ItemIndex()); }
    // Full paths of every entry, in list order.
    QStringList FileNames() const;

private:
    QString mask_ = QStringLiteral("*.*");
    QString directory_;
};
