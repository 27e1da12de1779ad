#include "filelistbox.h"

#include "base/paths.h"
#include "base/verixaerror.h"

#include <QDir>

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
    QDir dir(Paths::Local(directory_));
    const QStringList files =
        dir.entryList(QStringList{mask_}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    addItems(files);
}

void TFileListBox::SetItemIndex(int index)
{
    setCurrentRow(index);
}

QString TFileListBox::FileName(int index) const
{
    const QListWidgetItem* entry = item(index);
    if (!entry) return QString();
    return Paths::WithTrailingSeparator(Paths::Local(directory_)) + entry->text();
}

QStringList TFileListBox::FileNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i) names << FileName(i);
    return names;
}
