/*
 * Fills the miscellaneous parameter record from misc.ini: modality and AE title lists, recent
 * studies, marks, line styles, clock faces, dialog sizes and last-used values. ReadMiscParam
 * drives the work, handing each helper one member and its section, and stops with 0 as soon as one
 * returns 0. A list is stored as one value split at ";", and a record inside it is split at "|".
 * Where the key for line styles or clock faces is missing, a built-in text in the same format goes
 * through the same parser, so defaults and stored data take one path.
 */
#include "app/config_readers.h"

#include "app/config_ini_reads.h"
#include "app/ini.h"
#include "app/record_fields.h"
#include "app/utilities.h"

using namespace configread;

namespace {

const char *const kBuiltInModalities[] = {"DX", "CR", "DX+CR", "XA", "RF", "XA+RF", "CT", "MR", "CT+MR"};

// Replaces the whole list, so a missing key leaves it empty instead of keeping its earlier items.
// ReadModalityList relies on that emptiness to bring in its built-in names.
int readTextList(const CIni *ini, QStringList *list, const QString &section, const QString &key)
{
    if (!ini || !list)
        return 0;
    *list = splitSkipEmpty(readText(*ini, section, key, QString()), QStringLiteral(";"));
    return 1;
}

int readRecentStudies(const CIni *ini, _RECENT_STUDY_LIST_ *recent, const QString &section)
{
    if (!ini || !recent)
        return 0;
    recent->Studies.clear();
    // StudyKey and OpenDttm are parallel lists matched by position: "12;15;" with
    // "45000.5;45001.25;" gives two studies. When the counts differ the pairs cannot be told
    // apart, so no study is taken, though the column widths are still read.
    const QStringList keys = splitSkipEmpty(readText(*ini, section, QStringLiteral("StudyKey"), QString()), QStringLiteral(";"));
    const QStringList times = splitSkipEmpty(readText(*ini, section, QStringLiteral("OpenDttm"), QString()), QStringLiteral(";"));
    if (keys.size() == times.size()) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            _RECENT_STUDY_INFO_ study;
            study.StudyKey = leadingInt(keys[i]);
            // Kept at full precision: through a float an OLE date near 45,000 days is off by minutes.
            study.OpenDttm = StringToDouble(times[i]);
            recent->AddRecent(study);
        }
    }
    for (const QString &width : splitSkipEmpty(readText(*ini, section, QStringLiteral("ColumnWidth"), QStringLiteral("95;80;65;105;")),
                                               QStringLiteral(";")))
        recent->ColumnWidth.push_back(static_cast<std::uint32_t>(leadingInt(width)));
    return 1;
}

int readUserMarks(const CIni *ini, QStringList *marks, const QString &section)
{
    if (!ini || !marks)
        return 0;
    for (const QString &item : splitSkipEmpty(readText(*ini, section, QStringLiteral("strUserData"), QStringLiteral("L;R;")),
                                              QStringLiteral(";"))) {
        // Cut before the duplicate test, so two items that agree in their first 16 characters
        // become one mark. Case is ignored and the first spelling stays: "L;l;R;" read into an
        // empty list gives L and R.
        const QString mark = item.left(16);
        if (!marks->contains(mark, Qt::CaseInsensitive))
            marks->append(mark);
    }
    return 1;
}

// Gives the stored form of the defaults, for example "Red|1578239|2;", as arg() writes 0x1814FF in
// decimal. A COLORREF keeps red in its lowest byte, so this one is red 0xFF, green 0x14 and blue
// 0x18.
QString builtInLineText()
{
    const std::pair<const char *, COLORREF> lines[] = {{"Red", 0x1814FF}, {"Yellow", 0x31FFFF}, {"Green", 0x54AF00}, {"Blue", 0xBD6F00}};
    QString text;
    for (const auto &[name, colour] : lines)
        text += QStringLiteral("%1|%2|%3;").arg(QLatin1String(name)).arg(colour).arg(2);
    return text;
}

// Serves free lines and curve lines alike, which differ only in section and key. A record without
// a name is skipped; one that ends after the name is still added, its missing fields being parsed
// from empty text.
int readLineStyles(const CIni *ini, _USER_FREE_LINE_DATA_ *lines, const QString &section, const QString &key)
{
    if (!ini || !lines)
        return 0;
    for (const QString &item : splitSkipEmpty(readText(*ini, section, key, builtInLineText()), QStringLiteral(";"))) {
        const QStringList fields = recordfields::split(item, recordfields::kBar);
        if (fields.isEmpty() || fields[0].isEmpty())
            continue;
        lines->Add(fields[0], static_cast<COLORREF>(leadingInt(fields.value(1))), leadingInt(fields.value(2)));
    }
    return 1;
}

// Writes a face as four leading fields, the last being its sector count, then four fields per
// sector: the first face begins "Lateral View|16777215|2|4|12|3|1|Left Atrium|". In both faces the
// spans add up to 12 hours and each sector starts where the one before it ends, so an edit to one
// span has to be balanced in its neighbours to keep the circle closed.
QString builtInClockFaceText()
{
    struct Sector {
        int start, span, style;
        const char *description;
    };
    struct Face {
        const char *name;
        std::vector<Sector> sectors;
    };
    const Face faces[] = {
        {"Lateral View",
         {{12, 3, 1, "Left Atrium"}, {3, 3, 5, "Left Ventricle"}, {6, 3, 1, "Right Ventricle"},
          {9, 3, 5, "Right Auricle, Aortic Arch and Pulmonary Trunk"}}},
        {"VD View",
         {{11, 2, 5, "Aortic Arch"}, {1, 1, 1, "Main Pulmonary Artery Segment"}, {2, 1, 5, "Left Auricle"},
          {3, 3, 1, "Left Ventricle"}, {6, 3, 5, "Right Ventricle"}, {9, 2, 1, "Right Atrium"}}}};
    QString text;
    for (const Face &face : faces) {
        text += QStringLiteral("%1|%2|%3|%4|").arg(QLatin1String(face.name)).arg(0xFFFFFF).arg(2).arg(face.sectors.size());
        for (const Sector &s : face.sectors)
            text += QStringLiteral("%1|%2|%3|%4|").arg(s.start).arg(s.span).arg(s.style).arg(QLatin1String(s.description));
        text += u';';
    }
    return text;
}

int readClockFaces(const CIni *ini, _USER_CLOCK_FACE_DATA_ *faces, const QString &section)
{
    if (!ini || !faces)
        return 0;
    for (const QString &item : splitSkipEmpty(readText(*ini, section, QStringLiteral("UserClockFaceData"), builtInClockFaceText()),
                                              QStringLiteral(";"))) {
        // Empty fields keep their place: an empty description is one field of its sector.
        const QStringList fields = recordfields::split(item, recordfields::kBar);
        if (fields.isEmpty() || fields[0].isEmpty())
            continue;
        const int declared = leadingInt(fields.value(3));
        std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> sectors;
        // Sector n, counted from 0, starts at field 4 + 4n, so the four of "Lateral View" begin at
        // 4, 8, 12 and 16. The loop ends at the declared count or at the first empty start hour;
        // value() gives an empty string past the end, so a count larger than the record holds
        // stops there too.
        for (qsizetype next = 4; static_cast<int>(sectors.size()) < declared && !fields.value(next).isEmpty();
             next += 4) {
            _USER_CLOCK_FACE_ATTRIBUTE_ sector;
            sector.StartHour = static_cast<short>(leadingInt(fields.value(next)));
            sector.HourSpan = static_cast<short>(leadingInt(fields.value(next + 1)));
            sector.ArcWidthOffset = static_cast<short>(leadingInt(fields.value(next + 2)));
            sector.Description = fields.value(next + 3);
            sectors.push_back(sector);
        }
        faces->AddFace(fields[0], static_cast<COLORREF>(leadingInt(fields.value(1))), leadingInt(fields.value(2)), sectors);
    }
    return 1;
}

int readDicomInfo(const CIni *ini, _DICOM_INFO_PARAM_ *info, const QString &section)
{
    if (!ini || !info)
        return 0;
    readInto(*ini, section, QStringLiteral("DialogWidth"), info->DialogWidth);
    readInto(*ini, section, QStringLiteral("DialogHeight"), info->DialogHeight);
    readInto(*ini, section, QStringLiteral("ColumnLength1"), info->ColumnLength1);
    readInto(*ini, section, QStringLiteral("ColumnLength2"), info->ColumnLength2);
    readInto(*ini, section, QStringLiteral("ColumnLength3"), info->ColumnLength3);
    readInto(*ini, section, QStringLiteral("ColumnLength4"), info->ColumnLength4);
    readInto(*ini, section, QStringLiteral("ColumnLength5"), info->ColumnLength5);
    readInto(*ini, section, QStringLiteral("ColumnLength6"), info->ColumnLength6);
    readInto(*ini, section, QStringLiteral("SortType"), info->SortType);
    return 1;
}

} // namespace

int ReadModalityList(const CIni *ini, QStringList *list, const QString &section)
{
    if (!readTextList(ini, list, section, QStringLiteral("ModalityList")))
        return 0;
    // Covers a missing key as well as a value made only of separators, so a successful call leaves
    // at least the built-in names.
    if (list->isEmpty())
        for (const char *modality : kBuiltInModalities)
            list->append(QLatin1String(modality));
    return 1;
}

int ReadSourceAETitleList(const CIni *ini, QStringList *list, const QString &section)
{
    return readTextList(ini, list, section, QStringLiteral("SourceAETitleList"));
}

int ReadMiscParam(const CIni *ini, _MISC_PARAM_ *misc)
{
    if (!ini || !misc)
        return 0;
    if (!ReadModalityList(ini, &misc->ModalityList, QStringLiteral("MODALITY_LIST"))
        || !ReadSourceAETitleList(ini, &misc->SourceAETitleList, QStringLiteral("SOURCE_AETITLE_LIST")))
        return 0;
    // Falls to 0 when the key is missing, unlike the members read with readInto, which keep their
    // current value.
    misc->SelectedAETitleIndex = readInt(*ini, QStringLiteral("SOURCE_AETITLE_LIST"), QStringLiteral("SelectedAETitleIndex"), 0);
    if (!ReadModalityList(ini, &misc->ModalityListInQR, QStringLiteral("MODALITY_LIST_IN_QR"))
        || !readRecentStudies(ini, &misc->RecentStudies, QStringLiteral("RECENT_STUDY"))
        || !readUserMarks(ini, &misc->UserMarks, QStringLiteral("USER_MARK_DATA"))
        || !readLineStyles(ini, &misc->UserFreeLines, QStringLiteral("USER_FREE_LINE_DATA"), QStringLiteral("UserFreeLineData"))
        || !readLineStyles(ini, &misc->UserCurveLines, QStringLiteral("USER_CURVE_LINE_DATA"), QStringLiteral("UserCurveLineData"))
        || !readClockFaces(ini, &misc->UserClockFaces, QStringLiteral("USER_CLOCK_FACE_DATA"))
        || !readDicomInfo(ini, &misc->DicomInfo, QStringLiteral("DICOM_INFO")))
        return 0;
    readInto(*ini, QStringLiteral("SPECIFIED_IMAGE_HEIGHT"), QStringLiteral("LastSpecifiedImageHeight"), misc->LastSpecifiedImageHeight);
    // The section name has to stay spelled exactly like this, or the folders held in existing
    // files would no longer be found.
    readInto(*ini, QStringLiteral("VIEWR_MISC"), QStringLiteral("LastOpenFolder"), misc->LastOpenFolder);
    readInto(*ini, QStringLiteral("VIEWR_MISC"), QStringLiteral("LastImportFolder"), misc->LastImportFolder);
    const QString report = QStringLiteral("REPORT_COLOR_PARAM");
    readColorInto(*ini, report, QStringLiteral("RecentHighlightColor"), misc->RecentHighlightColor);
    readColorInto(*ini, report, QStringLiteral("RecentTextColor"), misc->RecentTextColor);
    for (const QString &colour : splitSkipEmpty(readText(*ini, report, QStringLiteral("RecentTextColorList"), QString()), QStringLiteral(";")))
        misc->RecentTextColorList.push_back(static_cast<std::uint32_t>(leadingInt(colour)));
    readBoolInto(*ini, QStringLiteral("REPORT_MISC_PARAM"), QStringLiteral("AlwaysOnTop"), misc->AlwaysOnTop);
    return 1;
}
