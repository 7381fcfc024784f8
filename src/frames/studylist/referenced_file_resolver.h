#pragma once

#include "platform/path_resolver.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Turns the Referenced File IDs (0004,1500) of one DICOMDIR into paths of files in the
// DICOMDIR's folder, and refuses every ID that could name anything outside it: a
// DICOMDIR is data from the medium, and a crafted one must not make the viewer open
// (or later copy) files elsewhere.
//
// An ID is refused when it is empty or longer than kMaxIdLength characters, or when a
// part between '\' is empty, "." or "..", or holds '/' or a NUL. An accepted ID is
// looked up without regard to case (media are often mounted with other letter cases
// than the IDs spell), and the folder it lies in, with symbolic links followed, must be
// the DICOMDIR's folder or below it; so must a file that is itself a link. A file that
// does not exist is not refused: its path is the folder's joined with the ID's name.
//
// Folders are checked and listed once each (a medium holds thousands of files, each of
// which would otherwise cost file-system calls), so a resolver serves one DICOMDIR's
// reading; make a fresh one when the folders may have changed.
class ReferencedFileResolver {
public:
    static constexpr int kMaxIdLength = 1024;

    explicit ReferencedFileResolver(const QString &dicomDirFolder);

    // The path of the file the ID names, or an empty text when the ID is refused, with
    // the reason in *reason when given. `fileId` holds the value's bytes with their
    // padding removed; they are read in the local 8-bit encoding, as file names are.
    QString resolve(const QByteArray &fileId, QString *reason = nullptr);

private:
    struct Folder {
        bool inside = false;
        QString path; // ends with '/'
        // What the folder holds, read once: name on disk -> is a symbolic link; and, made
        // when a name is first missed, the comparable form of each name -> name on disk.
        QHash<QString, bool> links;
        QHash<QString, QString> names;
    };
    Folder &folder(const QStringList &parts);
    bool isInside(const QString &canonicalPath) const;

    QString m_base;          // the DICOMDIR's folder, ending with '/'
    QString m_canonicalBase; // the same with links resolved, without the final '/'
    platform::PathResolver m_names;
    QHash<QString, Folder> m_folders; // the ID's folder part as written -> what it is
};
