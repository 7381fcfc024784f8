#include "ui/ui_text.h"

// Local
#include "app/process_objects.h"

QString TranslateUiText(const QString &text)
{
    return ProcessObjectsExist() ? Translate(text) : text;
}
