#pragma once

#include <QString>

// A text of the toolkit in the current language: the language table's translation while the
// process objects exist, the English text itself before they are made (tools, early start-up).
QString TranslateUiText(const QString &text);

// A field of a line of fixed-width fields (a list shown in a fixed-pitch font): the text padded
// with spaces to width characters, or, when it is longer, its first width - 1 characters and an
// ellipsis, so that a cut text says it was cut. Empty for a width below 1.
QString FitTextField(const QString &text, int width);
// The text cut to at most width characters, its last an ellipsis when anything was cut; never
// padded. Empty for a width below 1.
QString ElideTextField(const QString &text, int width);
