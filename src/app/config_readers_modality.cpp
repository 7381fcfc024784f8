/*
 * Builds the per-modality tables of image layouts, interpolation modes and study view modes, where
 * a section name is itself the modality. The file's sections are added first, and the built-in
 * modalities are used only if the table is still empty. A file that names a single modality
 * therefore gets no built-in entries for the others, except MG in the layout table. The
 * interpolation and view mode sets are rebuilt once their last entry is in. The common image
 * layouts take nothing from the file.
 */
#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/ini.h"

using namespace configread;

namespace {

// The modalities of every built-in per-modality table, in their order.
const char *const kBuiltInModalities[] = {"BI", "CD", "CR", "CT", "DD", "DG", "DR", "DX", "ES", "GM", "HC",
                                          "IO", "LS", "MA", "MG", "MR", "MS", "NM", "OT", "PT", "PX", "RF",
                                          "RG", "RT", "SC", "SM", "ST", "TG", "US", "XA", "XC"};

bool isCtOrMr(const QString &modality)
{
    return modality == QLatin1String("CT") || modality == QLatin1String("MR");
}

short readShort(const CIni &ini, const QString &section, const char *key, short fallback)
{
    return static_cast<short>(readInt(ini, section, QLatin1String(key), fallback));
}

} // namespace

int ReadDefaultModalityLayouts(const CIni *ini, DefaultModalityLayoutArray *layouts)
{
    if (!ini || !layouts)
        return 0;
    for (const QString &section : sectionNames(*ini)) {
        _DEFAULT_MODALITY_LAYOUT_ layout;
        layout.Modality = section;
        layout.Row = readShort(*ini, section, "Row", 1);
        layout.Col = readShort(*ini, section, "Col", 1);
        // From here -1 stands for a count the file does not give; the pass over the finished table
        // looks for it.
        layout.SeriesRow = readShort(*ini, section, "SeriesRow", -1);
        layout.SeriesCol = readShort(*ini, section, "SeriesCol", -1);
        layout.CineRow = readShort(*ini, section, "CineRow", -1);
        layout.CineCol = readShort(*ini, section, "CineCol", -1);
        layout.CrossRow = readShort(*ini, section, "CrossRow", -1);
        layout.CrossCol = readShort(*ini, section, "CrossCol", -1);
        layout.MammoRow = readShort(*ini, section, "MammoRow", 2);
        layout.MammoCol = readShort(*ini, section, "MammoCol", 2);
        AddIfNew(*layouts, layout);
    }
    if (layouts->empty()) {
        for (const char *modality : kBuiltInModalities) {
            _DEFAULT_MODALITY_LAYOUT_ layout;
            layout.Modality = QLatin1String(modality);
            const bool single = layout.Modality == QLatin1String("CR") || layout.Modality == QLatin1String("DR")
                             || layout.Modality == QLatin1String("DX");
            layout.Row = layout.Col = single ? 1 : isCtOrMr(layout.Modality) ? 3 : 2;
            AddIfNew(*layouts, layout);
        }
    }
    bool hasMammography = false;
    for (int i = 0; i < static_cast<int>(layouts->size()); ++i) {
        _DEFAULT_MODALITY_LAYOUT_ layout = GetModalityDefaultLayout(*layouts, i);
        if (layout.Modality == QLatin1String("MG"))
            hasMammography = true;
        // SeriesRow alone decides for the whole group: at -1, all eight series, cine, cross and
        // mammography counts are set, replacing any the file gave. A CT section holding only Row=2
        // keeps that 2 and gets 3 for each of the eight.
        if (layout.SeriesRow != -1)
            continue;
        const short count = isCtOrMr(layout.Modality) ? 3 : 2;
        layout.SeriesRow = layout.SeriesCol = layout.CineRow = layout.CineCol = count;
        layout.CrossRow = layout.CrossCol = layout.MammoRow = layout.MammoCol = count;
        // The loop changed a local copy, so the entry has to be put back.
        SetAt(*layouts, i, layout);
    }
    // Gives the table an MG entry even when the file lists other modalities but not this one.
    if (!hasMammography) {
        _DEFAULT_MODALITY_LAYOUT_ mammography;
        mammography.Modality = QStringLiteral("MG");
        mammography.Row = mammography.Col = mammography.SeriesRow = mammography.SeriesCol = 2;
        mammography.CineRow = mammography.CineCol = mammography.CrossRow = mammography.CrossCol = 2;
        mammography.MammoRow = mammography.MammoCol = 2;
        AddIfNew(*layouts, mammography);
    }
    return 1;
}

int ReadCommonImageLayouts(const CIni *ini, CommonImageLayoutArray *layouts)
{
    if (!ini || !layouts)
        return 0;
    if (!layouts->empty())
        return 1;
    // Reached only for an empty array, so formats already present are left alone. Each pair is
    // columns first: {1, 2} is one column with two rows.
    const std::pair<short, short> formats[] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}, {4, 4}, {5, 5}};
    for (const auto &[columns, rows] : formats) {
        _COMMON_IMAGE_LAYOUT_DATA_ format;
        format.Columns = columns;
        format.Rows = rows;
        AddIfNew(*layouts, format);
    }
    return 1;
}

int ReadImageInterpolation(const CIni *ini, _IMAGE_INTERPOLATION_SET_ *set)
{
    if (!ini || !set)
        return 0;
    const QString options = QStringLiteral("Options");
    readBoolInto(*ini, options, QStringLiteral("ApplyAll"), set->ApplyAll);
    readInto(*ini, options, QStringLiteral("InterpolationMode"), set->InterpolationMode);
    for (const QString &section : sectionNames(*ini)) {
        // "Options" holds settings of the whole set. Taken as a modality, it would also make
        // Entries non-empty and so keep the built-in table below from being used.
        if (section.compare(options, Qt::CaseInsensitive) == 0)
            continue;
        set->Entries.push_back({section, readInt(*ini, section, QStringLiteral("Mode"), 0)});
    }
    if (set->Entries.empty())
        for (const char *modality : kBuiltInModalities)
            set->Entries.push_back({QLatin1String(modality), isCtOrMr(QLatin1String(modality)) ? 1 : 0});
    set->Rebuild();
    return 1;
}

int ReadDefaultStudyViewModes(const CIni *ini, _DEFAULT_STUDY_VIEW_MODE_SET_ *set)
{
    if (!ini || !set)
        return 0;
    // A section without the key still enters with mode 0, and a single such entry is enough to
    // hold back the built-in modes.
    for (const QString &section : sectionNames(*ini))
        set->Entries.push_back({section, readInt(*ini, section, QStringLiteral("DefaultStudyView"), 0)});
    if (set->Entries.empty()) {
        for (const char *name : kBuiltInModalities) {
            const QString modality = QLatin1String(name);
            int mode = 0;
            if (isCtOrMr(modality))
                mode = 30;
            else if (modality == QLatin1String("IO"))
                mode = 50;
            else if (modality == QLatin1String("MG"))
                mode = 60;
            set->Entries.push_back({modality, mode});
        }
    }
    set->Rebuild();
    return 1;
}
