#pragma once

// A path that reaches its file through a given number of symbolic links in all: `folderLinks`
// links in a row that lead to the file's folder, then `fileLinks` in a row in that folder that
// lead to the file. The system follows at most forty over the whole of one path and refuses a
// path that needs more (ELOOP), though neither row alone reaches that.

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace linkchain {

// Makes `<root>/real/` and the links, and returns `<root>/d0/f0` (or `<root>/real/f0`, or
// `<root>/d0/<file>`, where a row has no link). The file itself is `<root>/real/<file>`, which
// the caller makes or not.
inline QString make(const QString &root, int folderLinks, int fileLinks, const QString &file)
{
    const QDir dir(root);
    dir.mkpath(QStringLiteral("real"));
    const auto link = [](const QString &target, const QString &at) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
    };
    for (int i = 0; i < folderLinks; ++i)
        if (!link(i + 1 < folderLinks ? QStringLiteral("d%1").arg(i + 1) : QStringLiteral("real"),
                  dir.filePath(QStringLiteral("d%1").arg(i))))
            return QString();
    for (int i = 0; i < fileLinks; ++i)
        if (!link(i + 1 < fileLinks ? QStringLiteral("f%1").arg(i + 1) : file,
                  dir.filePath(QStringLiteral("real/f%1").arg(i))))
            return QString();
    return dir.filePath((folderLinks > 0 ? QStringLiteral("d0/") : QStringLiteral("real/"))
                        + (fileLinks > 0 ? QStringLiteral("f0") : file));
}

} // namespace linkchain
