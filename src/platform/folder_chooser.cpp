/*
 * Answers requests for a folder through one replaceable chooser: a caller takes instance(), calls
 * choose() on it and gets either a path or an empty string.
 */
#include "platform/folder_chooser.h"

// Qt
#include <QFileDialog>
#include <QFileInfo>

namespace platform {
namespace {
FolderChooser *g_installed = nullptr;
} // namespace

FolderChooser &FolderChooser::instance()
{
    // Built at the first call, even while another chooser is installed.
    static QtFolderChooser fallback;
    return g_installed ? *g_installed : fallback;
}

void FolderChooser::install(FolderChooser *chooser)
{
    g_installed = chooser;
}

QString QtFolderChooser::choose(QWidget *owner, const QString &title, bool allowNewFolder)
{
    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::ReadOnly, !allowNewFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QFileInfo folder(dialog.selectedFiles().constFirst());
    return folder.isDir() ? folder.absoluteFilePath() : QString();
}

QString ScriptedFolderChooser::choose(QWidget *, const QString &title, bool)
{
    titles.push_back(title);
    if (answers.empty())
        return QString();
    // Copied before the pop, which destroys the front element.
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace platform
