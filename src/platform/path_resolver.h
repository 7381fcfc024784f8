#pragma once

#include <QHash>
#include <QString>

namespace platform {

// Finds the file or folder a path names when the letter case on disk differs: file
// IDs in a DICOMDIR are upper case, while a medium may be mounted with lower-case
// names (and ISO 9660 version suffixes such as ";1"), and Linux compares names exactly.
//
// Each folder's listing is read once and kept for the resolver's life, so resolving
// the thousands of files of one medium lists each folder once. Use a fresh resolver
// (or clear()) after the folders changed.
class PathResolver {
public:
    // The path as spelled on disk, or an empty text when some part has no match.
    // A path that exists as given is returned unchanged. Otherwise each part is taken
    // as spelled when that exists, else the first name of the folder (in sorted order)
    // equal to it without regard to case, ignoring a version suffix ";N" and a
    // trailing dot of names on disk. '\' separates parts like '/'. Relative paths
    // resolve against the current directory and stay relative; ".." is kept as is.
    QString resolve(const QString &path);
    void clear() { m_listings.clear(); }
    // A name as resolve() compares it: case folded, without a version suffix ";N" and
    // without the trailing dot of a name that has no extension.
    static QString comparableName(const QString &name);

private:
    const QHash<QString, QString> &listing(const QString &folder);

    QHash<QString, QHash<QString, QString>> m_listings; // folder -> folded name -> name
};

// One path with a fresh resolver.
QString resolvePathIgnoringCase(const QString &path);

} // namespace platform
