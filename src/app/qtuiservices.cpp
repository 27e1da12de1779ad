/*
 * Answers message and file-choice requests with modal Qt dialogs, so each call blocks until the
 * user has answered. Paths are converted on the way in by Paths::Local and on the way out to
 * native separators. A cancelled file dialog comes back as nullopt, never as an empty name or
 * list.
 */
#include "qtuiservices.h"

#include "programversion.h"

#include "base/paths.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QWidget* owner()
{
    // Null when no window of the program is active; the box then opens without a parent.
    return QApplication::activeWindow();
}

}

void TQtMessages::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle, text, QMessageBox::Ok, owner());
    box.exec();
}

void TQtMessages::ShowError(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner());
    box.exec();
}

bool TQtMessages::Confirm(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner());
    // Closing the box or pressing Escape counts as No.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> TQtFileDialogs::OpenFile(const QString& caption, const QString& initialFolder,
                                                const QString& filter)
{
    QString folder = Paths::Local(initialFolder);
    if (!QDir(folder).exists()) folder.clear();  // the dialog then starts where the system likes
    QString file = QFileDialog::getOpenFileName(owner(), caption, folder, filter);
    if (file.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(file);
}

std::optional<QStringList> TQtFileDialogs::OpenFiles(const QString& caption, const QString& initialFolder,
                                                     const QString& filter)
{
    QString folder = Paths::Local(initialFolder);
    // An empty folder leaves the starting place to the system.
    if (!QDir(folder).exists()) folder.clear();
    QStringList files = QFileDialog::getOpenFileNames(owner(), caption, folder, filter);
    if (files.isEmpty()) return std::nullopt;
    for (QString& f : files) f = QDir::toNativeSeparators(f);
    return files;
}
