/*
 * Fills a real temporary folder and lists it through a mask: names match whatever their case, come
 * sorted with the folder in front, and a folder that cannot be listed throws and leaves the
 * previous listing in place.
 */
#include "app/filelistbox.h"
#include "base/verixaerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(FileListBox, ListsTheMaskedFilesByNameAndKeepsItsFolderOnABadOne)
{
    QTemporaryDir dir;
    for (const char* name : {"b.xml", "A.XML", "c.txt", "a2.xml"}) touch(dir.filePath(name));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub.xml"));  // folders are not files

    TFileListBox list;
    list.SetMask("*.xml");
    list.SetDirectory(dir.path());
    const QString folder = QDir::toNativeSeparators(dir.path() + "/");
    QStringList expected = {folder + "A.XML", folder + "a2.xml", folder + "b.xml"};
    EXPECT_EQ(list.FileNames(), expected);
    list.SetItemIndex(1);
    EXPECT_EQ(list.FileName(), folder + "a2.xml");

    // No path, a path that does not exist and a plain file each throw; Directory and Count are
    // read after each, so a change made before the failure would show.
    for (const QString& bad : {QString(), dir.filePath("missing"), dir.filePath("c.txt")}) {
        EXPECT_THROW(list.SetDirectory(bad), VerixaError) << bad.toStdString();
        EXPECT_EQ(list.Directory(), dir.path());
        EXPECT_EQ(list.Count(), 3);
    }

    // Pointing it again reads the folder again.
    touch(dir.filePath("0.xml"));
    list.SetDirectory(dir.path());
    EXPECT_EQ(list.FileName(0), folder + "0.xml");
    EXPECT_EQ(list.Count(), 4);
}

}
