#pragma once

// std
#include <functional>
// Qt
#include <QHash>
#include <QString>

// The annotation text table: the result labels of the measurements (English keys) with their
// translations, filled once at start-up and read by the result rows. Process-wide;
// user-interface thread only.
QHash<QString, QString> &GetAnnoTextTable();

// Fills the table with the fixed list of result labels, each through `translate` (the
// language table); an earlier entry of the same key is replaced.
void FillAnnoTextTable(const std::function<QString(const QString &)> &translate);

// The label's entry, or the label itself when the table has none or an empty one. Exact and
// case-sensitive.
QString TranslateAnnoText(const QString &text);
