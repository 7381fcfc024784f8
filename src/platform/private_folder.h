#pragma once

// Qt
#include <QString>

namespace platform {

// A folder only this user can reach: `name` (one level, or several joined by '/') below
// `base`, each level made with mode 0700 when missing. An existing level is taken only when it
// is a real folder (not a link) owned by this user; it is then set to 0700. `base` must be a
// real folder owned by this user (the user's runtime or cache folder, never a shared one).
// Returns the folder with a trailing '/', or an empty string with the reason in `why`.
QString makePrivateFolder(const QString &base, const QString &name, QString *why = nullptr);

// Whether `path` names a real folder, reached from `root` without a link at or below `root`,
// and lies inside `root` (or is `root`). Both absolute.
bool isFolderInside(const QString &root, const QString &path);

// The user's own folder for caches and the one for sockets and locks (QStandardPaths), each
// with a trailing '/'; empty when there is none.
QString userCacheFolder();
QString userRuntimeFolder();

} // namespace platform
