#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// Copies, creates, empties and removes folder trees. Every operation clears the error
// text first, returns true on success, and on failure stops at once, keeping what was
// done and the reason in GetErrorMessage(): the system's text for the error, a blank
// and the path concerned. Folder paths end with '/'.
//
// The optional feedback window shows the name of each file or folder being handled and
// each error: a widget with a "text" property (a label) gets it there, any other its
// window title. Nothing here changes the process's current directory.
class CDiskObject
{
public:
    explicit CDiskObject(QWidget *feedbackWindow = nullptr);

    QString GetErrorMessage() const { return m_error; }

    // Copies one file over the destination, keeping the source's permissions.
    bool CopyOneFile(const QString &source, const QString &destination);
    // Creates the destination tree and copies the source's files (not its sub-folders);
    // the copies are made read-only.
    bool CopyFolderFiles(const QString &source, const QString &destination);
    // Creates the destination folder (one level) and copies the source's files.
    bool CopyFolder(const QString &source, const QString &destination);
    // Copies the files of the source and all its sub-folders to the same relative places.
    bool CopyFolderTree(const QString &source, const QString &destination);
    bool CreateDirectoryTree(const QString &folder);
    // The deletions below refuse (false) a folder that is a link and never follow one below it.
    // Deletes the folder's files (read-only ones too); sub-folders untouched.
    bool DeleteFolderFiles(const QString &folder);
    // Deletes the files of the folder and of all its sub-folders, keeping the folders.
    bool DeleteFolderTreeFiles(const QString &folder);
    // Deletes the folder's files and removes the folder (which then must be empty).
    bool RemoveFolder(const QString &folder);
    // Removes the folder with everything below it, deepest folders first.
    bool RemoveFolderTree(const QString &folder);
    bool PathExists(const QString &path);
    // Appends the folder's files: full paths in mode 1, bare names otherwise.
    bool ListFiles(const QString &folder, QStringList *files, int mode);
    // The same for names matching the wildcard pattern (any case; "*.*" matches all).
    bool ListFilesMatching(const QString &pattern, const QString &folder, QStringList *files,
                           int mode);
    // Appends every sub-folder at any depth, a folder before its sub-folders, as full
    // paths ending with '/'. Links to folders are not followed.
    bool ListSubfoldersRecursive(const QString &folder, QStringList *folders);
    // Turns '\' into '/', makes the path absolute against the current directory and
    // resolves "..". An absolute path stays as it is.
    void MakePathAbsolute(QString &path);
    // The same for a folder, which also gets a final '/'.
    void MakeFolderPathAbsolute(QString &folder);

private:
    // Runs step on every subfolder of the tree, deepest first, then on the folder itself;
    // stops at the first step that fails.
    bool forTreeBottomUp(const QString &folder, const std::function<bool(const QString &)> &step);
    bool fail(const QString &reason, const QString &path = QString());
    bool failInternal();
    void show(const QString &text);

    QString m_error;
    QPointer<QWidget> m_feedback;
};
