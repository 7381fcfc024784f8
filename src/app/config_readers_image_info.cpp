/*
 * Turns the sections of an image info layout file into layouts, taking modality and layout name
 * from a section name such as "CT|Chest", then has the missing built-in ones added for display or
 * print.
 */
#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/ini.h"

using namespace configread;

int ReadImageInfoLayouts(const CIni *ini, CImageInfoLayoutList *list, int display)
{
    if (!ini || !list)
        return 0;
    for (const QString &section : sectionNames(*ini)) {
        const QStringList parts = splitSkipEmpty(section, QStringLiteral("|"));
        if (parts.isEmpty())
            continue;
        _IMAGE_INFO_LAYOUT_ layout;
        layout.Modality = parts[0];
        // A section name with a single part gives an empty layout name.
        layout.LayoutName = parts.value(1);
        const auto corner = [&](const char *key) {
            return parseIdList(readText(*ini, section, QLatin1String(key), QString()), QStringLiteral(";"));
        };
        layout.LeftTop = corner("LeftTop");
        layout.LeftBottom = corner("LeftBottom");
        layout.RightTop = corner("RightTop");
        layout.RightBottom = corner("RightBottom");
        const QStringList options = splitSkipEmpty(readText(*ini, section, QStringLiteral("Options"), QString()), QStringLiteral(";"));
        // The first option alone is used; without one, PrefixType keeps the value a new layout
        // starts with.
        if (!options.isEmpty())
            layout.PrefixType = leadingInt(options[0]);
        list->AddTail(layout);
    }
    AddMissingBuiltInLayouts(*list, display != 0);
    return 1;
}
