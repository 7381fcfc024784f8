#include "frames/studylist/referenced_file_resolver.h"

#include "platform/regular_file.h"

// std
#include <filesystem>
#include <system_error>
// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

bool refuse(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

QString refused(QString *reason, const QString &text)
{
    refuse(reason, text);
    return {};
}

// Checks the parts of an ID; false with the reason when one of them is refused.
bool partsAreSafe(const QStringList &parts, QString *reason)
{
    for (const QString &part : parts) {
        if (part.isEmpty())
            return refuse(reason, QStringLiteral("empty part"));
        if (part == u'.' || part == QStringLiteral(".."))
            return refuse(reason, QStringLiteral("part \"%1\"").arg(part));
        if (part.contains(u'/'))
            return refuse(reason, QStringLiteral("'/' in a part"));
    }
    return true;
}

} // namespace

ReferencedFileResolver::ReferencedFileResolver(const QString &dicomDirFolder)
{
    QString folder = dicomDirFolder.isEmpty() ? QStringLiteral(".") : dicomDirFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    m_base = folder;
    m_canonicalBase = QFileInfo(folder).canonicalFilePath();
    if (m_canonicalBase.isEmpty())
        m_canonicalBase = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool ReferencedFileResolver::isInside(const QString &canonicalPath) const
{
    if (m_canonicalBase == u'/')
        return canonicalPath.startsWith(u'/');
    return canonicalPath == m_canonicalBase || canonicalPath.startsWith(m_canonicalBase + u'/');
}

ReferencedFileResolver::Folder &ReferencedFileResolver::folder(const QStringList &parts)
{
    const QString key = parts.join(u'/');
    auto it = m_folders.find(key);
    if (it != m_folders.end())
        return *it;

    // Follow the folders as far as they exist; what lies below the last existing one is
    // spelled as the ID writes it, and cannot lead anywhere else.
    Folder result;
    QString current = m_base;
    QString deepestExisting = m_base;
    bool existing = true;
    for (const QString &part : parts) {
        if (existing) {
            const QString found = m_names.resolve(current + part);
            if (!found.isEmpty() && QFileInfo(found).isDir()) {
                current = found + u'/';
                deepestExisting = current;
                continue;
            }
            existing = false;
        }
        current += part + u'/';
    }
    result.path = current;
    const QString canonical = QFileInfo(deepestExisting).canonicalFilePath();
    result.inside = canonical.isEmpty() ? deepestExisting == m_base : isInside(canonical);
    if (existing && result.inside) {
        std::error_code error;
        const QByteArray encoded = QFile::encodeName(current);
        for (std::filesystem::directory_iterator it(std::filesystem::path(encoded.constData()), error), end;
             !error && it != end; it.increment(error)) {
            const QString name = QFile::decodeName(it->path().filename().c_str());
            std::error_code typeError;
            // The type comes with the listing on most file systems: no call per file.
            result.links.insert(name, it->is_symlink(typeError));
        }
    }
    return *m_folders.insert(key, result);
}

QString ReferencedFileResolver::resolve(const QByteArray &fileId, QString *reason)
{
    if (fileId.isEmpty())
        return refused(reason, QStringLiteral("no file ID"));
    if (fileId.contains('\0'))
        return refused(reason, QStringLiteral("NUL in the file ID"));
    const QString id = QString::fromLocal8Bit(fileId);
    if (id.size() > kMaxIdLength)
        return refused(reason, QStringLiteral("file ID of %1 characters").arg(id.size()));
    QStringList parts = id.split(u'\\');
    if (!partsAreSafe(parts, reason))
        return {};

    const QString name = parts.takeLast();
    Folder &where = folder(parts);
    if (!where.inside)
        return refused(reason, QStringLiteral("folder outside the DICOMDIR's folder"));

    QString onDisk = name;
    auto link = where.links.constFind(name);
    if (link == where.links.constEnd()) {
        if (where.names.isEmpty()) {
            // Of names that differ only in case, the first in sorted order, as elsewhere.
            for (auto it = where.links.constBegin(); it != where.links.constEnd(); ++it) {
                QString &chosen = where.names[platform::PathResolver::comparableName(it.key())];
                if (chosen.isEmpty() || it.key() < chosen)
                    chosen = it.key();
            }
        }
        const QString other = where.names.value(platform::PathResolver::comparableName(name));
        link = other.isEmpty() ? link : where.links.constFind(other);
        if (link == where.links.constEnd()) {
            // Not in the listing: missing (opening it will tell the user), or in a folder that
            // can be entered but not listed, where a link would go unseen; whatever is there
            // must be a regular file inside the DICOMDIR's folder.
            const QString unlisted = where.path + name;
            if (platform::fileKind(unlisted) != platform::FileKind::Missing
                && !platform::isRegularFileInside(unlisted, m_canonicalBase))
                return refused(reason,
                               QStringLiteral("unlisted entry that is no regular file inside the DICOMDIR's folder"));
            return unlisted;
        }
        onDisk = other;
    }
    const QString path = where.path + onDisk;
    if (*link) {
        const QString target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty() || !isInside(target))
            return refused(reason, QStringLiteral("link that leads outside the DICOMDIR's folder"));
    }
    return path;
}
