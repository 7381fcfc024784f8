#include "ui/ui_text.h"

// std
#include <algorithm>
// Local
#include "app/process_objects.h"

QString TranslateUiText(const QString &text)
{
    return ProcessObjectsExist() ? Translate(text) : text;
}

QString ElideTextField(const QString &text, int width)
{
    if (width < 1)
        return QString();
    if (text.size() <= width)
        return text;
    qsizetype kept = width - 1;
    // A character outside the basic plane is two code units: never keep half of one.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

QString FitTextField(const QString &text, int width)
{
    return ElideTextField(text, width).leftJustified(std::max(width, 0), QLatin1Char(' '));
}
