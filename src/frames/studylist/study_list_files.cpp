/*
 * Turns study-list entries into the image paths to open or copy: each selected entry is expanded
 * to the files below it, then paths that resolve to the same file are reduced to the first one.
 */
#include "frames/studylist/study_list_files.h"

// Qt
#include <QDir>
#include <QFileInfo>
#include <QSet>

QStringList FilesOfEntry(const DicomItemList &entries, const CMyDicomItemEx &entry)
{
    QStringList files;
    switch (entry.level) {
    case CMyDicomItemEx::LevelImage:
        files << entry.info.filePath;
        break;
    case CMyDicomItemEx::LevelSeries:
        for (const auto &image : entries)
            if (image->parent == &entry)
                files << image->info.filePath;
        break;
    case CMyDicomItemEx::LevelStudy:
        // Images sit two levels below their study, so the parent's parent is compared; the level
        // and null checks come first because the list mixes all levels.
        for (const auto &image : entries)
            if (image->level == CMyDicomItemEx::LevelImage && image->parent && image->parent->parent == &entry)
                files << image->info.filePath;
        break;
    default:
        break;
    }
    files.removeAll(QString());
    return files;
}

QString ResolvedFilePath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a file that does not exist, so a missing file still gets a
    // comparable key.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QStringList UniqueFilePaths(const QStringList &paths)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &path : paths) {
        const QString key = ResolvedFilePath(path);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        unique << path;
    }
    return unique;
}

QStringList SelectedImageFiles(const DicomItemList &entries)
{
    QStringList files;
    for (const auto &entry : entries)
        if (entry->selected)
            files << FilesOfEntry(entries, *entry);
    return UniqueFilePaths(files);
}
