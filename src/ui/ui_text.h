#pragma once

#include <QString>

// A text of the toolkit in the current language: the language table's translation while the
// process objects exist, the English text itself before they are made (tools, early start-up).
QString TranslateUiText(const QString &text);
