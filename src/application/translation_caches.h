#pragma once

// Qt
#include <QHash>
#include <QString>
#include <QStringList>
// std
#include <functional>

// The texts that start-up translates once into caches which the viewer, the annotations and the
// print layout's drop target read instead of the language table. A reader that finds no entry
// uses the English text itself. A language change takes effect at the next start.

// The English keys of the viewer's menus, toolbars and cells, in their order (67 distinct texts).
const QStringList &ViewerTextKeys();
// The English messages of the print layout's drop target (8 texts).
const QStringList &PrintLayoutMessageKeys();

// Each key of the list with its translation through `translate` into `cache` (a later equal key
// replaces an earlier entry with the same value). Nothing for a null cache.
void FillTranslationCache(QHash<QString, QString> *cache, const QStringList &keys,
                          const std::function<QString(const QString &)> &translate);
