/*
 * Finds the on-disk spelling of a path whose letter case may differ. The path is tried whole
 * first, as given and then with backslashes turned into slashes; only when both fail is it walked
 * part by part, with a cached folder listing consulted for each part that does not exist as
 * spelled. Listed names and wanted parts are folded by the same function, which is what makes the
 * lookup match.
 */
#include "platform/path_resolver.h"

// Qt
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace platform {
namespace {

// The name as compared: case folded, without an ISO 9660 version ";N" or the dot that
// such names keep when they have no extension.
QString comparable(QString name)
{
    // The version goes first, which leaves the dot at the end for the next step: "IMG1.;1" becomes
    // "IMG1." and then "img1".
    const qsizetype semicolon = name.lastIndexOf(u';');
    if (semicolon > 0) {
        bool digits = semicolon + 1 < name.size();
        for (qsizetype i = semicolon + 1; i < name.size(); ++i)
            digits = digits && name[i].isDigit();
        if (digits)
            name.truncate(semicolon);
    }
    if (name.size() > 1 && name.endsWith(u'.') && name != QStringLiteral(".."))
        name.chop(1);
    return name.toCaseFolded();
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path.isEmpty() ? QStringLiteral(".") : path);
}

} // namespace

QString PathResolver::comparableName(const QString &name)
{
    return comparable(name);
}

const QHash<QString, QString> &PathResolver::listing(const QString &folder)
{
    auto it = m_listings.find(folder);
    if (it != m_listings.end())
        return *it;
    QHash<QString, QString> names;
    const QStringList entries
        = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &e : entries) {
        const QString key = comparable(e);
        // Of names that fold to one key, such as "Scan" and "scan", the one sorted first stays.
        if (!names.contains(key))
            names.insert(key, e);
    }
    // The reference points into the cache and may not outlive a further insertion; resolve() is
    // done with it before the next part.
    return *m_listings.insert(folder, names);
}

QString PathResolver::resolve(const QString &input)
{
    if (input.isEmpty())
        return QString();
    if (exists(input))
        return input;
    QString path = input;
    path.replace(u'\\', u'/');
    if (exists(path))
        return path;

    const bool absolute = path.startsWith(u'/');
    const bool trailingSlash = path.endsWith(u'/');
    QString current = absolute ? QStringLiteral("/") : QString();
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // The listings leave these two out, so a lookup could not match them.
        if (part == u'.' || part == QStringLiteral("..")) {
            current += part + u'/';
            continue;
        }
        QString next = current + part;
        if (!exists(next)) {
            const auto &names = listing(current);
            auto match = names.constFind(comparable(part));
            if (match == names.constEnd())
                return QString();
            next = current + *match;
        }
        current = next + u'/';
    }
    // The slash added after the last part goes unless the input had one; the size test keeps a
    // lone "/".
    if (!trailingSlash && current.size() > 1)
        current.chop(1);
    return current;
}

QString resolvePathIgnoringCase(const QString &path)
{
    PathResolver resolver;
    return resolver.resolve(path);
}

} // namespace platform
