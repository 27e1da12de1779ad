/*
 * Lists the files of one folder that match a wildcard mask. A change of folder or mask ends in
 * Update, which empties the list, filters and sorts the names and adds one entry each. An entry
 * shows a display form of its name and keeps the real one as item data, from which FileName builds
 * the full path.
 */
#include "filelistbox.h"

#include "base/paths.h"
#include "base/verixaerror.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TFileListBox::SetMask(const QString& mask)
{
    mask_ = mask;
    Update();
}

void TFileListBox::SetDirectory(const QString& folder)
{
    if (!Paths::FolderExists(folder))
        throw VerixaError(QStringLiteral("Invalid path: '%1'").arg(folder));
    directory_ = folder;
    Update();
}

void TFileListBox::Update()
{
    clear();
    if (directory_.isEmpty()) return;
    // Every entry but folders, whatever bytes its name holds; the reader
    // refuses, by name, what is not a regular file.
    const QRegularExpression mask(QRegularExpression::wildcardToRegularExpression(mask_),
                                  QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    for (const Paths::FolderEntry& entry : Paths::FolderEntries(directory_))
        if (!entry.folder && mask.match(entry.name).hasMatch()) files.append(entry.name);
    // Names that differ only in case are ordered by exact comparison, so "A.xml" comes before
    // "a.xml" on each reading instead of in folder order.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& name : files) {
        // Shown as the system names it; kept as it is read back.
        auto* entry = new QListWidgetItem(Paths::Display(name), this);
        entry->setData(Qt::UserRole, name);
    }
}

void TFileListBox::SetItemIndex(int index)
{
    setCurrentRow(index);
}

QString TFileListBox::FileName(int index) const
{
    // An index outside the list, such as the -1 of no selection, gives no item and so an empty
    // text.
    const QListWidgetItem* entry = item(index);
    if (!entry) return QString();
    return Paths::WithTrailingSeparator(Paths::Local(directory_)) + entry->data(Qt::UserRole).toString();
}

QStringList TFileListBox::FileNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i) names << FileName(i);
    return names;
}
