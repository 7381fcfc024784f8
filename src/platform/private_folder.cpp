/*
 * Makes folders for the current user alone, tests whether one folder lies inside another, and
 * names the user's cache and runtime folders. Creation walks down from an existing base and checks
 * each level's type and owner through an open handle before going deeper. The inside test compares
 * the paths as text, then looks at the levels on disk. Failure comes back as an empty string or
 * false.
 */
#include "platform/private_folder.h"

// std
#include <cerrno>
#include <cstring>
// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
// Qt
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform {

namespace {

// An empty folder would become "/", so the callers rule that out first.
QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Reads errno, so it must run before another call can change it.
QString errnoText(const QString &path)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Opens a folder without following a link at its last part; -1 otherwise.
int openFolderNoFollow(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

QString makePrivateFolder(const QString &base, const QString &name, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return QString();
    };
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return refuse(QStringLiteral("no folder to make it in"));
    QString current = QDir::cleanPath(base);
    {
        struct stat info { };
        // stat follows links, so the base may itself be a link to a folder of this user; the
        // levels below it may not.
        if (::stat(QFile::encodeName(current).constData(), &info) != 0)
            return refuse(errnoText(current));
        if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            return refuse(current + QStringLiteral(": not a folder of this user"));
    }
    for (const QString &level : name.split(u'/', Qt::SkipEmptyParts)) {
        // Levels made before the bad one stay: "a/../b" is refused only after "a" exists.
        if (level == QLatin1String(".") || level == QLatin1String(".."))
            return refuse(QStringLiteral("not a plain name: ") + name);
        current += u'/' + level;
        const QByteArray encoded = QFile::encodeName(current);
        if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
            return refuse(errnoText(current));
        // Whatever stands there now is looked at through a handle of its own, so that what is
        // checked is what is used.
        const int fd = openFolderNoFollow(current);
        // With O_DIRECTORY and O_NOFOLLOW together a link may report either error, so both lead to
        // the same message.
        if (fd < 0)
            return refuse(errno == ELOOP || errno == ENOTDIR ? current + QStringLiteral(": a link or not a folder")
                                                             : errnoText(current));
        struct stat info { };
        const bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
        // The mask takes in the setuid, setgid and sticky bits, so 02700 calls for a change just
        // as 0755 does.
        if (ok && (info.st_mode & 07777) != 0700)
            ::fchmod(fd, 0700);
        ::close(fd);
        if (!ok)
            return refuse(current + QStringLiteral(": owned by another user"));
    }
    return withSlash(current);
}

bool isFolderInside(const QString &root, const QString &path)
{
    const QString top = QDir::cleanPath(root);
    const QString target = QDir::cleanPath(path);
    // The added slash keeps siblings out: "/a/bc" starts with "/a/b" but not with "/a/b/". The
    // root itself counts as inside.
    if (target != top && !target.startsWith(top + u'/'))
        return false;
    // Every level from the root down is a real folder, none a link.
    QString current = top;
    const QString rest = target.mid(top.size());
    const QStringList levels = rest.split(u'/', Qt::SkipEmptyParts);
    // Starts at -1 so that the root is checked too, before a level is added.
    for (int i = -1; i < levels.size(); ++i) {
        if (i >= 0) {
            if (levels[i] == QLatin1String(".."))
                return false;
            current += u'/' + levels[i];
        }
        struct stat info { };
        if (::lstat(QFile::encodeName(current).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

QString userCacheFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return withSlash(folder);
}

QString userRuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : withSlash(folder);
}

} // namespace platform
