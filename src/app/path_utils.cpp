/*
 * Splits paths as text, finds the program and data folders, searches folder trees and does small
 * file operations on Linux. The splitting helpers never touch the disk, while the other functions
 * ask the file system anew at each call and keep nothing between calls. File system failures are
 * taken as error codes and come back as false, zero or an empty text, so callers must test the
 * result. The search and listing share one sorted directory reader, and link resolution walks a
 * path one name at a time.
 */
#include "app/path_utils.h"

// std
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

// POSIX
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Qt
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace fs = std::filesystem;

namespace {

// Uses the same byte encoding as Qt's file classes, so a name reaches the same file through
// std::filesystem and through QFile. fromPath is the way back.
fs::path toPath(const QString &s)
{
    return fs::path(QFile::encodeName(s).toStdString());
}

QString fromPath(const fs::path &p)
{
    return QFile::decodeName(QByteArray::fromStdString(p.native()));
}

qsizetype lastSeparator(const QString &path)
{
    // A missing separator counts as -1, so the larger index is the last separator of either kind,
    // and -1 means there is none. For "a\b/c" it is 3.
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

QString joined(const QString &folder, const QString &name)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'/' + name;
}

// Guards against folder loops made of links, as the search always has.
bool isExcludedFolder(const QString &folder)
{
    // Both separators are made '/' in a copy first. The repeated folder name must match in case,
    // the recycle bin matches in any case.
    const QString f = QString(folder).replace(u'\\', u'/');
    return f.contains(QStringLiteral("Application Data/Application Data/Application Data"))
        || f.toLower().contains(QStringLiteral("$recycle.bin"));
}

// Directory entries in name order, so that results do not depend on the file system.
std::vector<fs::directory_entry> sortedEntries(const QString &folder, bool *ok)
{
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // A folder that cannot be opened sets the error code: the loop is then skipped and the list
    // stays empty.
    fs::directory_iterator it(toPath(folder), ec);
    *ok = !ec;
    // increment reports through the error code where ++ would throw. An error midway ends the loop
    // and keeps the entries read so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(*it);
    // Names compare by their bytes, not by language rules: "Z" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

bool isRealFolder(const fs::directory_entry &e)
{
    std::error_code ec;
    // is_directory follows links, so the link test has to come first to keep a link to a folder
    // from counting as one.
    return !e.is_symlink(ec) && e.is_directory(ec);
}

} // namespace

QString FolderFromProgramPath(const QString &programFile)
{
    QString path = programFile;
    path.replace(u'\\', u'/');
    const qsizetype slash = path.lastIndexOf(u'/');
    // A bare program name holds no folder, so the result is empty rather than "/".
    if (slash < 0)
        return QString();
    const bool absolute = path.startsWith(u'/');
    QStringList levels = path.left(slash).split(u'/', Qt::SkipEmptyParts);
    // Each ".." is removed together with the level before it. "/opt/x/bin/../prog" gives the
    // levels opt, x, bin and "..", of which opt and x remain: "/opt/x/".
    for (qsizetype i = 0; i < levels.size();) {
        if (levels[i] == QStringLiteral("..")) {
            // The root has no parent: a ".." right below it just goes.
            if (i > 0)
                levels.remove(i - 1, 2);
            else
                levels.remove(i);
            // The removal shifted the levels, so the scan starts over; this also resolves several
            // ".." in a row.
            i = 0;
        } else {
            ++i;
        }
    }
    QString folder = absolute ? QStringLiteral("/") : QString();
    for (const QString &l : levels)
        folder += l + u'/';
    return folder;
}

QString GetModuleFilePath()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // The link names the running program's file whatever the working folder is. On failure the
    // empty text also makes GetModuleFolder return an empty text.
    return ec ? QString() : fromPath(exe);
}

QString GetModuleFolder()
{
    return FolderFromProgramPath(GetModuleFilePath());
}

QString GetCommonAppDataFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The size test keeps a lone "/" from being cut to an empty text.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString GetUserDataFolder()
{
    const QString common = GetCommonAppDataFolder();
    return common.isEmpty() ? QString() : common + QStringLiteral("/Halvoran/Zavrix3/PV/");
}

QString GetFileNameFromPath(const QString &path)
{
    const qsizetype s = lastSeparator(path);
    return s < 0 ? path : path.mid(s + 1);
}

QString GetFolderFromPath(const QString &path, bool withSeparator)
{
    const qsizetype s = lastSeparator(path);
    // For "/a" the result is "/" with the separator and empty without it.
    return s < 0 ? path : path.left(withSeparator ? s + 1 : s);
}

QString RemoveFileExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the last separator belongs to a folder name and is no extension. In ".ini" the
    // only dot comes first, so nothing remains.
    return dot < 0 || dot < lastSeparator(path) ? path : path.left(dot);
}

QString GetFileTitleFromPath(const QString &path)
{
    return RemoveFileExtension(GetFileNameFromPath(path));
}

QString GetFileExtension(const QString &path, bool upperCase)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot < lastSeparator(path))
        return QString();
    QString ext = path.mid(dot + 1);
    if (upperCase) {
        // Only a to z change, by their fixed distance of 32, so the result does not depend on the
        // locale and other letters stay as they are.
        for (QChar &c : ext)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
    }
    return ext;
}

QString SplitAtSeparator(const QString &text, const QString &separator, bool fromEnd)
{
    // This must come before the call to front, which needs at least one character.
    if (separator.isEmpty())
        return fromEnd ? text : QString();
    if (fromEnd) {
        // Only the first character counts from this side. "a, b" split at ", " gives " b" from the
        // end, with its space, and "a" from the start.
        const qsizetype at = text.lastIndexOf(separator.front());
        return at < 0 ? text : text.mid(at + 1);
    }
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? QString() : text.left(at);
}

int FindFilesRecursive(QStringList *list, const QString &folder, const QString &extension)
{
    if (isExcludedFolder(folder) || !IsFileReadable(folder) || !list)
        return 0;
    // The dot put in front lets "dcm" and ".dcm" both become "DCM". Of an extension with several
    // parts only the last is compared: "tar.gz" becomes "GZ".
    const QString filter = extension.isEmpty() ? QString() : GetFileExtension(QStringLiteral(".") + extension, true);
    bool ok = false;
    int count = 0;
    for (const auto &e : sortedEntries(folder, &ok)) {
        const QString name = fromPath(e.path().filename());
        const QString path = joined(folder, name);
        if (isRealFolder(e)) {
            // The sub-folder's files go into the same list at this place in the name order, but
            // its count is dropped. The growth of the list gives the total.
            FindFilesRecursive(list, path, extension);
            continue;
        }
        std::error_code ec;
        if (e.is_directory(ec))
            continue; // a link to a folder: never followed, never listed as a file
        if (filter.isEmpty() || GetFileExtension(name, true) == filter) {
            list->append(path);
            ++count;
        }
    }
    return count;
}

int ListSubfolderNames(QStringList *list, const QString &folder)
{
    if (!list)
        return 0;
    bool ok = false;
    for (const auto &e : sortedEntries(folder, &ok))
        if (isRealFolder(e))
            list->append(fromPath(e.path().filename()));
    return 0;
}

bool CreateFolderPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    std::error_code ec;
    fs::create_directories(toPath(path), ec);
    // create_directories returns false for a folder that already exists, so its result cannot
    // serve as the answer. Asking afterwards also covers a folder another process made meanwhile.
    return fs::is_directory(toPath(path), ec);
}

bool DeleteFileWithRetries(const QString &path)
{
    const fs::path p = toPath(path);
    std::error_code ec;
    // Looks at the name itself and not through a link, so the permissions of a link's target are
    // never changed.
    const fs::file_status st = fs::symlink_status(p, ec);
    if (!ec && fs::is_regular_file(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none)
        fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ec.clear();
        // fs::remove would delete an empty folder, so folders are refused first. A link to a
        // folder passes, and only the link is removed.
        if (fs::is_directory(fs::symlink_status(p, ec)))
            return false;
        // For a missing file remove returns false without an error, so such a path uses up the
        // three attempts and gives false.
        if (fs::remove(p, ec) && !ec)
            return true;
    }
    return false;
}

bool IsFileReadable(const QString &path)
{
    // Links are followed, so a link that points nowhere is not readable.
    return !path.isEmpty() && ::access(QFile::encodeName(path).constData(), R_OK) == 0;
}

bool IsFolderWritable(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    std::error_code ec;
    // A folder created here stays, even when the probe below fails.
    if (!fs::is_directory(toPath(folder), ec) && !CreateFolderPath(folder))
        return false;
    // One probe per process, so that two instances testing one folder do not collide.
    const QString probe = joined(folder, QStringLiteral(".zavrix-write-probe-%1").arg(::getpid()));
    {
        QFile f(probe);
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    // The inner block has closed the probe by now. A folder where files can be created but not
    // deleted counts as not writable.
    return QFile::remove(probe);
}

qint64 GetFileByteSize(const QString &path)
{
    if (!IsFileReadable(path))
        return 0;
    std::error_code ec;
    const auto size = fs::file_size(toPath(path), ec);
    // An empty file and one whose size cannot be obtained both give 0.
    return ec ? 0 : qint64(size);
}

bool CreateUtf8BomFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write("\xEF\xBB\xBF", 3) == 3;
}

QString ResolveFileLinks(const QString &path, QString *problem)
{
    const auto fail = [&](const QString &why) {
        if (problem)
            *problem = why;
        return QString();
    };
    const auto reason = [](int err) { return QString::fromLocal8Bit(std::strerror(err)); };
    // The kernel counts the links of the whole path, those of its folders included, forty at
    // most; the walk below counts those of each name it follows. A path the system refuses (too
    // many levels of links, a folder it may not look into) is refused with the system's reason,
    // never followed by hand to a file no open of that path would reach.
    if (struct stat asked; ::stat(QFile::encodeName(path).constData(), &asked) != 0 && errno != ENOENT) {
        // A missing name passes the test above: a missing last name is a valid answer, and a
        // missing folder is reported by realpath below.
        const int err = errno;
        return fail(QStringLiteral("%1 cannot be reached: %2").arg(path, reason(err)));
    }
    // Joined to the working folder as text only: a cleaned ".." would be the text's, not the
    // system's.
    QByteArray at = QFile::encodeName(path);
    if (!at.startsWith('/')) {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return fail(QStringLiteral("the working folder cannot be reached: %1").arg(reason(errno)));
        at = QByteArray(cwd) + '/' + at;
    }
    // Without this a final '/' would leave an empty last name; the root itself keeps its '/'.
    while (at.size() > 1 && at.endsWith('/'))
        at.chop(1);
    // As the kernel counts them.
    constexpr int kMaxHops = 40;
    // One pass more than the limit: forty links can be followed, and the last pass looks at what
    // the fortieth points to.
    for (int hop = 0; hop <= kMaxHops; ++hop) {
        const qsizetype slash = at.lastIndexOf('/');
        const QByteArray folder = slash <= 0 ? QByteArray("/") : at.left(slash);
        QByteArray name = at.mid(slash + 1);
        // The folder as it really lies: the text of a link is read from there, its ".." included.
        char real[PATH_MAX];
        if (!::realpath(folder.constData(), real))
            return fail(QStringLiteral("%1 cannot be reached, its folder: %2").arg(QFile::decodeName(at), reason(errno)));
        QByteArray base(real);
        // The name is empty here for the root or for a link whose text ends in '/', since only the
        // starting path had its final '/' cut.
        if (name.isEmpty() || name == "." || name == "..") {
            // The path names a folder itself.
            if (!::realpath(at.constData(), real))
                return fail(QStringLiteral("%1 cannot be reached: %2").arg(QFile::decodeName(at), reason(errno)));
            return QFile::decodeName(QByteArray(real));
        }
        if (!base.endsWith('/'))
            base += '/';
        // The folder part is free of links from here on, so only the last name can still be one.
        at = base + name;
        struct stat st;
        // lstat describes the link itself; stat would follow it and hide the hop.
        if (::lstat(at.constData(), &st) != 0) {
            if (errno == ENOENT)
                return QFile::decodeName(at); // a save makes it
            return fail(QStringLiteral("%1 cannot be reached: %2").arg(QFile::decodeName(at), reason(errno)));
        }
        if (!S_ISLNK(st.st_mode))
            return QFile::decodeName(at);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(at.constData(), target, sizeof target);
        if (length < 0)
            return fail(QStringLiteral("the link %1 cannot be read: %2").arg(QFile::decodeName(at), reason(errno)));
        // readlink cuts a long text without an error, so a full buffer may hold only part of the
        // target and is refused.
        if (size_t(length) >= sizeof target)
            return fail(QStringLiteral("the link %1 is too long").arg(QFile::decodeName(at)));
        // readlink writes no terminating zero, so the length must be passed.
        const QByteArray text(target, length);
        // An absolute text replaces the path, a relative one starts at the link's real folder.
        // "../b.ini" read in "/etc/app/" gives "/etc/app/../b.ini", which the next pass turns into
        // "/etc/b.ini".
        at = text.startsWith('/') ? text : base + text;
    }
    return fail(QStringLiteral("the links at %1 lead round in a loop").arg(path));
}
