#pragma once

#include <QString>
#include <QStringList>

// Program folders, path splitting, recursive search and small file operations.
// Folder paths returned here end with '/'. The splitting helpers take both '/' and '\'
// as separators, so paths built from media file IDs split the same way. None of these
// changes the process's current directory.

// Folder of the program file, ending with '/', ".." levels resolved.
QString GetModuleFolder();
// The part of GetModuleFolder that works on a given program path.
QString FolderFromProgramPath(const QString &programFile);
// Full path of the program file; empty when it cannot be obtained.
QString GetModuleFilePath();
// The shared application-data folder (per user on Linux), without a final '/'.
QString GetCommonAppDataFolder();
// "<common app data>/Halvoran/Zavrix3/PV/"; empty when there is no app-data folder.
QString GetUserDataFolder();

// The text after the last separator; the whole text when there is none.
QString GetFileNameFromPath(const QString &path);
// The text before the last separator, with it when `withSeparator`; the whole text
// when there is none.
QString GetFolderFromPath(const QString &path, bool withSeparator);
// The path without the extension of its last part ("a.b/c" stays "a.b/c").
QString RemoveFileExtension(const QString &path);
QString GetFileTitleFromPath(const QString &path);
// The extension of the last part (empty when none), upper-cased (ASCII) when asked.
QString GetFileExtension(const QString &path, bool upperCase);
// From the end: the text after the last occurrence of the separator's first character
// (the whole text when absent). From the start: the text before the first occurrence
// of the separator (empty when absent).
QString SplitAtSeparator(const QString &text, const QString &separator, bool fromEnd);

// Appends every file of the folder tree whose extension equals `extension` (any case;
// null or empty: every file) as "<folder>/<name>". Returns how many were appended from
// the folder itself, not from its sub-folders. Recycle bins, unreadable folders and
// symbolic links to folders are not searched.
int FindFilesRecursive(QStringList *list, const QString &folder, const QString &extension);
// Appends the names (not paths) of the folder's sub-folders; returns 0.
int ListSubfolderNames(QStringList *list, const QString &folder);
// Creates every missing level; true when the folder exists at the end.
bool CreateFolderPath(const QString &path);
// Clears a read-only file's protection and deletes it; three attempts 1 ms apart.
bool DeleteFileWithRetries(const QString &path);
// True when the path exists and may be read (a folder: exists).
bool IsFileReadable(const QString &path);
// Creates the folder when missing; true when a file can be created and deleted in it.
bool IsFolderWritable(const QString &folder);
// The size in bytes; 0 when the file cannot be read.
qint64 GetFileByteSize(const QString &path);
// Creates or truncates the file and writes the UTF-8 byte-order mark EF BB BF.
bool CreateUtf8BomFile(const QString &path);

// The file the system reaches when it opens `path`: each link resolved from the folder it really
// lies in (the real path of that folder, so a ".." in a link leaves the folder the link is in, not
// the one its text names), hop by hop, at most 40 hops. A final name that does not exist (a link
// that points nowhere yet) is where a new file would be made, and is returned. Empty, with the
// reason in `problem`, when no file can be reached there: the system refuses the path itself
// (more than forty links over the whole path, a folder it may not look into), a folder on the way
// is missing or cannot be looked into, or the links loop.
QString ResolveFileLinks(const QString &path, QString *problem = nullptr);
