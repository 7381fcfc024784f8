/*
 * Copies, lists and deletes files and folder trees with std::filesystem, reporting progress and
 * errors to an optional widget. Paths are first made absolute with '/' separators, and a failing
 * step goes through fail(), which stores and shows the reason and returns false for the caller to
 * pass on. Public operations are built on one another and each clears the error text, so after a
 * nested failure the caller must return at once or the reason is lost. Tree operations list all
 * sub-folders first and then handle them one by one.
 */
#include "app/disk_object.h"

// std
#include <algorithm>
#include <filesystem>
#include <system_error>

// Qt
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>

namespace fs = std::filesystem;

namespace {

const QString kInternalError = QStringLiteral("CDiskObject internal error");

fs::path toPath(const QString &s)
{
    return fs::path(QFile::encodeName(s).toStdString());
}

QString errorText(const std::error_code &ec)
{
    return QString::fromLocal8Bit(ec.message()).trimmed();
}

bool matches(const QString &name, const QString &pattern)
{
    // As a real wildcard "*.*" would demand a dot and miss a name such as "README".
    if (pattern == QStringLiteral("*.*") || pattern == QStringLiteral("*"))
        return true;
    // The converted expression is anchored to the whole name: "*.txt" matches "A.TXT" but not
    // "a.txt.bak".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// A folder itself, not a link to one: deleting never follows a link, not even the one it is
// given, so that a link planted in its place cannot point the deletion elsewhere.
bool isRealFolder(const QString &folder)
{
    // With a final '/' the system would resolve a link and report its target, so the slashes go
    // before the check; a lone "/" stays.
    QString path = folder;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(toPath(path), ec));
}

} // namespace

CDiskObject::CDiskObject(QWidget *feedbackWindow)
    : m_feedback(feedbackWindow)
{
}

bool CDiskObject::fail(const QString &reason, const QString &path)
{
    m_error = path.isEmpty() ? reason : reason + u' ' + path;
    show(m_error);
    return false;
}

bool CDiskObject::failInternal()
{
    return fail(kInternalError);
}

void CDiskObject::show(const QString &text)
{
    if (!m_feedback)
        return;
    // Setting a property the widget does not declare would only create a dynamic one and show
    // nothing, hence the look at the meta-object first.
    if (m_feedback->metaObject()->indexOfProperty("text") >= 0)
        m_feedback->setProperty("text", text);
    else
        m_feedback->setWindowTitle(text);
}

void CDiskObject::MakePathAbsolute(QString &path)
{
    path.replace(u'\\', u'/');
    if (path.isEmpty() || path.startsWith(u'/'))
        return;
    // Remembered because cleanPath drops the final '/'. With the current directory "/data",
    // "a\..\b\" becomes "/data/b/".
    const bool folder = path.endsWith(u'/');
    path = QDir::cleanPath(QDir::currentPath() + u'/' + path);
    if (folder && !path.endsWith(u'/'))
        path += u'/';
}

void CDiskObject::MakeFolderPathAbsolute(QString &folder)
{
    folder.replace(u'\\', u'/');
    // Added before the path is made absolute, which preserves it. An empty folder stays empty, so
    // that it does not turn into the root.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    MakePathAbsolute(folder);
}

bool CDiskObject::CopyOneFile(const QString &source, const QString &destination)
{
    m_error.clear();
    if (source.isEmpty() || destination.isEmpty())
        return failInternal();
    QString from = source, to = destination;
    MakePathAbsolute(from);
    MakePathAbsolute(to);
    show(from);
    std::error_code ec;
    fs::copy_file(toPath(from), toPath(to), fs::copy_options::overwrite_existing, ec);
    return ec ? fail(errorText(ec), from) : true;
}

bool CDiskObject::CopyFolderFiles(const QString &source, const QString &destination)
{
    m_error.clear();
    QString from = source, to = destination;
    MakeFolderPathAbsolute(from);
    MakeFolderPathAbsolute(to);
    QStringList names;
    // The source is listed first, so an unreadable source fails before any destination folder is
    // created.
    if (!ListFiles(from, &names, 0) || !CreateDirectoryTree(to))
        return false;
    for (const QString &name : names) {
        show(name);
        std::error_code ec;
        fs::copy_file(toPath(from + name), toPath(to + name), fs::copy_options::overwrite_existing, ec);
        if (ec)
            return fail(errorText(ec), from + name + QStringLiteral(" -> ") + to + name);
        // Takes the write bits away, for example 0644 becomes 0444. The error code is not looked
        // at afterwards: a copy that keeps its write bits still counts as copied.
        fs::permissions(toPath(to + name),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ec);
    }
    return true;
}

bool CDiskObject::CopyFolder(const QString &source, const QString &destination)
{
    m_error.clear();
    QString to = destination;
    MakeFolderPathAbsolute(to);
    if (to.isEmpty())
        return failInternal();
    std::error_code ec;
    // An existing folder is no error here, but a missing parent is; this is what limits the
    // operation to one new level.
    fs::create_directory(toPath(to), ec);
    if (ec)
        return fail(errorText(ec), to);
    return CopyFolderFiles(source, to);
}

bool CDiskObject::CopyFolderTree(const QString &source, const QString &destination)
{
    m_error.clear();
    QString from = source, to = destination;
    MakeFolderPathAbsolute(from);
    MakeFolderPathAbsolute(to);
    // The source itself comes first, with an empty relative part. The list is complete before
    // copying starts, so folders created by the copy are not walked in turn.
    QStringList folders{from};
    if (!ListSubfoldersRecursive(from, &folders))
        return false;
    for (const QString &folder : folders) {
        // Cuts the source prefix off: with source "/a/b/" and destination "/x/", "/a/b/c/" is
        // copied to "/x/c/".
        if (!CopyFolderFiles(folder, to + folder.mid(from.size())))
            return false;
    }
    return true;
}

bool CDiskObject::CreateDirectoryTree(const QString &folder)
{
    m_error.clear();
    if (folder.isEmpty())
        return failInternal();
    QString path = folder;
    MakeFolderPathAbsolute(path);
    QString current;
    // Grows the path level by level: "/a/b/" checks or creates "/a", then "/a/b".
    for (const QString &level : path.split(u'/', Qt::SkipEmptyParts)) {
        current += u'/' + level;
        show(current);
        std::error_code ec;
        if (fs::is_directory(toPath(current), ec))
            continue;
        fs::create_directory(toPath(current), ec);
        // Another process may have created the level since the check above, so an error counts
        // only if the folder is still not there.
        if (ec && !fs::is_directory(toPath(current)))
            return fail(errorText(ec), current);
    }
    return true;
}

bool CDiskObject::DeleteFolderFiles(const QString &folder)
{
    m_error.clear();
    QString path = folder;
    MakeFolderPathAbsolute(path);
    if (!isRealFolder(path))
        return fail(QStringLiteral("not a folder (a link is not followed)"), path);
    QStringList names;
    if (!ListFiles(path, &names, 0))
        return false;
    for (const QString &name : names) {
        show(name);
        const fs::path file = toPath(path + name);
        std::error_code ec;
        // Changing permissions follows links and would alter the target's, so a link is left as it
        // is and only removed.
        if (!fs::is_symlink(fs::symlink_status(file, ec)))
            fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
        // A failed permission change is not final; whether the file can be removed is decided by
        // the removal itself.
        ec.clear();
        fs::remove(file, ec);
        if (ec)
            return fail(errorText(ec), path + name);
    }
    return true;
}

bool CDiskObject::DeleteFolderTreeFiles(const QString &folder)
{
    m_error.clear();
    return forTreeBottomUp(folder, [this](const QString &path) { return DeleteFolderFiles(path); });
}

bool CDiskObject::RemoveFolder(const QString &folder)
{
    m_error.clear();
    if (folder.isEmpty())
        return failInternal();
    QString path = folder;
    MakeFolderPathAbsolute(path);
    // Sub-folders are left alone here, so a folder that has any loses its files and then fails at
    // the removal below.
    if (!DeleteFolderFiles(path))
        return false;
    show(path);
    std::error_code ec;
    fs::remove(toPath(path), ec);
    return ec ? fail(errorText(ec), path) : true;
}

bool CDiskObject::RemoveFolderTree(const QString &folder)
{
    m_error.clear();
    if (folder.isEmpty())
        return failInternal();
    return forTreeBottomUp(folder, [this](const QString &path) { return RemoveFolder(path); });
}

bool CDiskObject::forTreeBottomUp(const QString &folder, const std::function<bool(const QString &)> &step)
{
    QString path = folder;
    MakeFolderPathAbsolute(path);
    if (!isRealFolder(path))
        return fail(QStringLiteral("not a folder (a link is not followed)"), path);
    QStringList folders;
    // The whole tree is listed before the first step, so a sub-folder that cannot be read stops
    // the operation while nothing has been deleted yet.
    if (!ListSubfoldersRecursive(path, &folders))
        return false;
    // Deepest folders first, so that a folder is empty by the time its parent's turn comes.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        if (!step(*it))
            return false;
    return step(path);
}

bool CDiskObject::PathExists(const QString &path)
{
    m_error.clear();
    std::error_code ec;
    // Looks at the entry itself, so a link whose target is gone still exists.
    return !path.isEmpty() && fs::exists(fs::symlink_status(toPath(path), ec));
}

bool CDiskObject::ListFiles(const QString &folder, QStringList *files, int mode)
{
    return ListFilesMatching(QStringLiteral("*.*"), folder, files, mode);
}

bool CDiskObject::ListFilesMatching(const QString &pattern, const QString &folder,
                                    QStringList *files, int mode)
{
    m_error.clear();
    if (!files)
        return failInternal();
    QString path = folder;
    MakeFolderPathAbsolute(path);
    std::error_code ec;
    fs::directory_iterator it(toPath(path), ec);
    if (ec)
        return fail(errorText(ec), path + pattern);
    QStringList names;
    // A read error also ends the loop, so ec is tested again after it. Names reach the caller's
    // list only after a complete read.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // A link to a folder counts as a file: DeleteFolderFiles then removes the link and leaves
        // its target alone.
        const bool folderEntry = !it->is_symlink(typeError) && it->is_directory(typeError);
        const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().native()));
        if (!folderEntry && matches(name, pattern))
            names.append(name);
    }
    if (ec)
        return fail(errorText(ec), path + pattern);
    // Directory order is unspecified; sorting makes the result repeatable.
    names.sort();
    for (const QString &name : names) {
        files->append(mode == 1 ? path + name : name);
        show(name);
    }
    return true;
}

bool CDiskObject::ListSubfoldersRecursive(const QString &folder, QStringList *folders)
{
    m_error.clear();
    if (!folders)
        return failInternal();
    QString path = folder;
    MakeFolderPathAbsolute(path);
    std::error_code ec;
    fs::directory_iterator it(toPath(path), ec);
    if (ec)
        return fail(errorText(ec), path);
    QStringList names;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // Skipping links also keeps the recursion from running in circles through a link to a
        // parent folder.
        if (!it->is_symlink(typeError) && it->is_directory(typeError))
            names.append(QFile::decodeName(QByteArray::fromStdString(it->path().filename().native())));
    }
    if (ec)
        return fail(errorText(ec), path);
    names.sort();
    for (const QString &name : names) {
        const QString sub = path + name + u'/';
        folders->append(sub);
        show(name);
        // Descending right after the append gives the order "a/", "a/b/", "c/", which
        // forTreeBottomUp relies on when it walks the list backwards. On failure the folders found
        // so far stay in the list.
        if (!ListSubfoldersRecursive(sub, folders))
            return false;
    }
    return true;
}
