/*
 * Fills the print settings structures with their defaults, and copies and compares the printer
 * set. The constructors call these Reset methods, so a new object starts with the defaults and a
 * later call puts them back on one in use. The film size ids, their names and the default
 * printable areas are parallel lists matched by position. The printer set owns its custom layouts
 * through pointers, so its copy and comparison work on the layouts behind them.
 */
#include "app/print_settings.h"

#include <algorithm>

namespace {

// One list serves both the printer set and the printable areas, so their positions agree. It is
// built on the first call, and the callers assign it to a QStringList of their own, which can
// change without touching this one.
const QStringList &filmSizeIds()
{
    static const QStringList ids = {
        QStringLiteral("8INX10IN"),  QStringLiteral("8_5INX11IN"), QStringLiteral("10INX12IN"),
        QStringLiteral("10INX14IN"), QStringLiteral("11INX14IN"),  QStringLiteral("11INX17IN"),
        QStringLiteral("14INX14IN"), QStringLiteral("14INX17IN"),  QStringLiteral("24CMX24CM"),
        QStringLiteral("24CMX30CM"), QStringLiteral("A4"),         QStringLiteral("A3"),
        QStringLiteral("B4"),        QStringLiteral("CUSTOM1"),    QStringLiteral("CUSTOM2"),
    };
    return ids;
}

} // namespace

_PRINTER_CONFIG_SET_ &_PRINTER_CONFIG_SET_::operator=(const _PRINTER_CONFIG_SET_ &other)
{
    // Without this check a self-assignment would clear CustomDisplayFormats and then loop over the
    // emptied list, losing the layouts.
    if (this == &other)
        return *this;
    StandardDisplayFormats = other.StandardDisplayFormats;
    CustomDisplayFormats.clear();
    // Each layout is copied into a new object, so neither set sees later edits of the other. No
    // entry may be null, since it is dereferenced here and in operator==.
    for (const auto &format : other.CustomDisplayFormats)
        CustomDisplayFormats.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(*format));
    FilmSizeIds = other.FilmSizeIds;
    FilmSizeNames = other.FilmSizeNames;
    OrientationIds = other.OrientationIds;
    OrientationNames = other.OrientationNames;
    MediumTypes = other.MediumTypes;
    FilmDestinations = other.FilmDestinations;
    Priorities = other.Priorities;
    YesNo = other.YesNo;
    MagnificationTypes = other.MagnificationTypes;
    Resolutions = other.Resolutions;
    PrinterTemplate = other.PrinterTemplate;
    ShowLayoutOrder = other.ShowLayoutOrder;
    ApplyToFirstImagePerSheet = other.ApplyToFirstImagePerSheet;
    ShowWarningWhileDragging = other.ShowWarningWhileDragging;
    WhiteBackgroundInBlankPaper = other.WhiteBackgroundInBlankPaper;
    return *this;
}

bool _PRINTER_CONFIG_SET_::operator==(const _PRINTER_CONFIG_SET_ &other) const
{
    // With both end iterators given, lists of different length compare unequal. The lambda
    // compares the layouts, as comparing the pointers would call two equal copies different.
    const bool sameCustom = std::equal(CustomDisplayFormats.begin(), CustomDisplayFormats.end(),
                                       other.CustomDisplayFormats.begin(), other.CustomDisplayFormats.end(),
                                       [](const auto &a, const auto &b) { return *a == *b; });
    return sameCustom && StandardDisplayFormats == other.StandardDisplayFormats && FilmSizeIds == other.FilmSizeIds
        && FilmSizeNames == other.FilmSizeNames && OrientationIds == other.OrientationIds
        && OrientationNames == other.OrientationNames && MediumTypes == other.MediumTypes
        && FilmDestinations == other.FilmDestinations && Priorities == other.Priorities && YesNo == other.YesNo
        && MagnificationTypes == other.MagnificationTypes && Resolutions == other.Resolutions
        && PrinterTemplate == other.PrinterTemplate && ShowLayoutOrder == other.ShowLayoutOrder
        && ApplyToFirstImagePerSheet == other.ApplyToFirstImagePerSheet
        && ShowWarningWhileDragging == other.ShowWarningWhileDragging
        && WhiteBackgroundInBlankPaper == other.WhiteBackgroundInBlankPaper;
}

void _PRINTER_CONFIG_SET_::Reset()
{
    StandardDisplayFormats = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}, {3, 3}, {4, 3}, {3, 4}, {4, 4}};
    CustomDisplayFormats.clear();

    FilmSizeIds = filmSizeIds();
    // Same order as filmSizeIds(): index 7 is "14INX17IN" there and 14" x 17" here. An entry added
    // to one list needs its partner at the same index in the other.
    FilmSizeNames = {
        QStringLiteral("8\" x 10\""),   QStringLiteral("8.5\" x 11\""), QStringLiteral("10\" x 12\""),
        QStringLiteral("10\" x 14\""),  QStringLiteral("11\" x 14\""),  QStringLiteral("11\" x 17\""),
        QStringLiteral("14\" x 14\""),  QStringLiteral("14\" x 17\""),  QStringLiteral("24cm x 24cm"),
        QStringLiteral("24cm x 30cm"),  QStringLiteral("A4"),           QStringLiteral("A3"),
        QStringLiteral("B4"),           QStringLiteral("Custom 1"),     QStringLiteral("Custom 2"),
    };
    OrientationIds = {QStringLiteral("PORTRAIT"), QStringLiteral("LANDSCAPE")};
    OrientationNames = {QStringLiteral("Portrait"), QStringLiteral("Landscape")};
    MediumTypes = {QStringLiteral("PAPER"), QStringLiteral("CLEAR FILM"), QStringLiteral("BLUE FILM"),
                   QStringLiteral("MAMMO CLEAR FILM"), QStringLiteral("MAMMO BLUE FILM")};
    FilmDestinations = {QStringLiteral("MAGAZINE"), QStringLiteral("PROCESSOR")};
    Priorities = {QStringLiteral("HIGH"), QStringLiteral("MED"), QStringLiteral("LOW")};
    YesNo = {QStringLiteral("YES"), QStringLiteral("NO")};
    MagnificationTypes = {QStringLiteral("REPLICATE"), QStringLiteral("BILINEAR"), QStringLiteral("CUBIC"),
                          QStringLiteral("NONE")};
    Resolutions = {QStringLiteral("STANDARD"), QStringLiteral("HIGH")};

    // The choices are taken by index from the lists above, so those must be filled first, and
    // reordering a list changes the default. As they stand this picks "14INX17IN", "PORTRAIT",
    // "BLUE FILM", "MAGAZINE", "MED", "YES", "REPLICATE" and "STANDARD".
    PrinterTemplate.FilmSize = FilmSizeIds.at(7);
    PrinterTemplate.Orientation = OrientationIds.at(0);
    PrinterTemplate.DisplayFormat = StandardDisplayFormats.front().ToDisplayFormat();
    PrinterTemplate.MediumType = MediumTypes.at(2);
    PrinterTemplate.FilmDestination = FilmDestinations.at(0);
    PrinterTemplate.Priority = Priorities.at(1);
    PrinterTemplate.Trim = YesNo.at(0);
    PrinterTemplate.MinDensity = 0;
    PrinterTemplate.MaxDensity = 0;
    PrinterTemplate.MagnificationType = MagnificationTypes.at(0);
    PrinterTemplate.RequestResolution = Resolutions.at(0);

    ShowLayoutOrder = 1;
    ApplyToFirstImagePerSheet = 0;
    ShowWarningWhileDragging = 1;
    WhiteBackgroundInBlankPaper = 0;
}

void _FILM_PRINTABLE_AREA_SET_::Reset()
{
    Value = 0.0;
    OverlappedRows = 0;
    WhiteLineForBorder = 0;
    PrintableAreas.clear();
    // One area per film size id, in the same order: index 7 is 348 by 414 mm for the 14 by 17 inch
    // film, which measures 355.6 by 431.8 mm. The last two belong to the custom sizes.
    DefaultPrintableAreas = {{194, 235}, {208, 261}, {245, 286}, {245, 337}, {271, 337},
                             {271, 414}, {348, 338}, {348, 414}, {232, 232}, {232, 282},
                             {202, 279}, {289, 402}, {249, 349}, {10, 10},   {10, 10}};
    FilmSizeIds = filmSizeIds();
}

void _PRINT_FRAME_PARAM_::Reset()
{
    Placement.Reset();
    Ribbon.Reset();
    Text.clear();
    PaperName = QStringLiteral("A4");
    // Repeats the A4 row of PaperSizes below and must change with PaperName: 210 mm * 96 / 25.4 =
    // 793.7, rounded to 794.
    PaperWidthPx = 794;
    PaperHeightPx = 1123;
    Value = 1;
    PaperColour = 0xFFFFFF;
    PaperSizes = {
        {QStringLiteral("A0"), 841, 1189, 3179, 4494}, {QStringLiteral("A1"), 594, 841, 2245, 3179},
        {QStringLiteral("A2"), 420, 594, 1587, 2245},  {QStringLiteral("A3"), 297, 420, 1123, 1587},
        {QStringLiteral("A4"), 210, 297, 794, 1123},   {QStringLiteral("A5"), 148, 210, 559, 794},
        {QStringLiteral("A6"), 105, 148, 397, 559},    {QStringLiteral("B0"), 1030, 1456, 3893, 5503},
        {QStringLiteral("B1"), 728, 1030, 2751, 3893}, {QStringLiteral("B2"), 515, 728, 1946, 2751},
        {QStringLiteral("B3"), 364, 515, 1376, 1946},  {QStringLiteral("B4"), 257, 364, 971, 1376},
        {QStringLiteral("B5"), 182, 257, 688, 971},    {QStringLiteral("B6"), 128, 182, 484, 688},
    };
    const std::uint32_t values[15] = {1, 1, 0xDCDCDC, 16, 1, 22, 16, 22, 16, 0xFF9933, 1, 0, 2, 1, 100};
    std::copy(std::begin(values), std::end(values), std::begin(Values));
    // DICOM tags with the group in the upper 16 bits and the element in the lower: 0x00100010 is
    // (0010,0010), the patient's name. Two parameter sets with the same tags in another order
    // compare unequal.
    HeaderTags = {0x00100010, 0x00100020, 0x00101000, 0x00101001, 0x00101010, 0x00102180, 0x00100030, 0x00100032,
                  0x00100040, 0x00101020, 0x00101030, 0x00101040, 0x00104000, 0x00380300, 0x00102000, 0x00102110,
                  0x00380050, 0x00080080, 0x00080081, 0x00080090, 0x00321032, 0x00080020, 0x00080030, 0x00200010,
                  0x00080050, 0x00081030, 0x00080060, 0x00081050, 0x00081070, 0x00180015, 0x00321033, 0x00081040};
}
