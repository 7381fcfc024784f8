/*
 * Pins the default values of the print settings records: printer template, display formats, paper
 * sizes, printable areas and stitching. Expected values stand in literal tables that are walked in
 * step with the record's own lists, so the order of a list is checked as well as its content. Two
 * of the tests first change a record and then call Reset(), which must bring back the state of a
 * newly built one. Each test builds its own records, so nothing carries over between them.
 */
#include "app/print_settings.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PrintSettings, PrinterTemplateIsTakenFromTheListsByPosition)
{
    // Nothing is called on the const set, so construction alone has to fill the template.
    const _PRINTER_CONFIG_SET_ set;
    const _PRINTER_CONFIG_ &t = set.PrinterTemplate;
    EXPECT_EQ(t.FilmSize, QStringLiteral("14INX17IN"));
    EXPECT_EQ(t.Orientation, QStringLiteral("PORTRAIT"));
    EXPECT_EQ(t.DisplayFormat, QStringLiteral("STANDARD\\1,1"));
    EXPECT_EQ(t.MediumType, QStringLiteral("BLUE FILM"));
    EXPECT_EQ(t.FilmDestination, QStringLiteral("MAGAZINE"));
    EXPECT_EQ(t.Priority, QStringLiteral("MED"));
    EXPECT_EQ(t.Trim, QStringLiteral("YES"));
    EXPECT_EQ(t.MagnificationType, QStringLiteral("REPLICATE"));
    EXPECT_EQ(t.RequestResolution, QStringLiteral("STANDARD"));
    EXPECT_TRUE(t.Alias.isEmpty());
    EXPECT_EQ(t.Port, 0);
    for (int flag : t.UseFlags)
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(set.ShowLayoutOrder, 1);
    EXPECT_EQ(set.ApplyToFirstImagePerSheet, 0);
    EXPECT_EQ(set.ShowWarningWhileDragging, 1);
    EXPECT_EQ(set.WhiteBackgroundInBlankPaper, 0);
}

TEST(PrintSettings, StandardFormatsAreColumnsThenRows)
{
    const _PRINTER_CONFIG_SET_ set;
    // Columns come first: "2,1" is two images side by side, "1,2" two images one above the other.
    const char *expected[] = {"1,1", "2,1", "1,2", "2,2", "3,2", "2,3", "3,3", "4,3", "3,4", "4,4"};
    int i = 0;
    for (const _COMMON_IMAGE_LAYOUT_DATA_ &format : set.StandardDisplayFormats) {
        SCOPED_TRACE(i);
        EXPECT_EQ(format.ToDisplayFormat(), QStringLiteral("STANDARD\\") + QLatin1String(expected[i++]));
    }
    // The index moves on once per format compared, so a list shorter than the table fails here.
    EXPECT_EQ(i, 10);
}

TEST(PrintSettings, ResetDeletesCustomFormats)
{
    _PRINTER_CONFIG_SET_ set;
    set.CustomDisplayFormats.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>());
    set.Reset();
    EXPECT_TRUE(set.CustomDisplayFormats.empty());
    EXPECT_EQ(set, _PRINTER_CONFIG_SET_());
}

TEST(PrintSettings, PaperSizesInPixelsAt96Dpi)
{
    const _PRINT_FRAME_PARAM_ frame;
    const struct {
        const char *name;
        int widthMm, heightMm;
    } expected[] = {{"A0", 841, 1189}, {"A1", 594, 841},  {"A2", 420, 594},  {"A3", 297, 420}, {"A4", 210, 297},
                    {"A5", 148, 210},  {"A6", 105, 148},  {"B0", 1030, 1456}, {"B1", 728, 1030}, {"B2", 515, 728},
                    {"B3", 364, 515},  {"B4", 257, 364},  {"B5", 182, 257},  {"B6", 128, 182}};
    // This has to stop the test, because the loop below advances the list iterator once per table
    // row and would run past the end of a shorter list.
    ASSERT_EQ(frame.PaperSizes.size(), std::size(expected));
    // Millimetres become inches, then pixels at 96 per inch, rounded to the nearest: 210 mm gives
    // 793.7 and so 794, 297 mm gives 1122.5 and so 1123.
    auto px = [](int mm) { return int(std::lround(mm * 96.0 / 25.4)); };
    auto it = frame.PaperSizes.begin();
    for (const auto &row : expected) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(it->Name, QLatin1String(row.name));
        EXPECT_EQ(it->WidthMm, row.widthMm);
        EXPECT_EQ(it->HeightMm, row.heightMm);
        EXPECT_EQ(it->WidthPx, px(row.widthMm));
        EXPECT_EQ(it->HeightPx, px(row.heightMm));
        ++it;
    }
    EXPECT_EQ(frame.PaperName, QStringLiteral("A4"));
    EXPECT_EQ(frame.PaperWidthPx, px(210));
    EXPECT_EQ(frame.PaperHeightPx, px(297));
    EXPECT_EQ(frame.HeaderTags.front(), 0x00100010u);
    EXPECT_EQ(frame.HeaderTags.back(), 0x00081040u);
}

TEST(PrintSettings, PrintableAreaPerFilmSize)
{
    const _FILM_PRINTABLE_AREA_SET_ set;
    const struct {
        const char *id;
        int x, y;
    } expected[] = {{"8INX10IN", 194, 235},  {"8_5INX11IN", 208, 261}, {"10INX12IN", 245, 286},
                    {"10INX14IN", 245, 337}, {"11INX14IN", 271, 337},  {"11INX17IN", 271, 414},
                    {"14INX14IN", 348, 338}, {"14INX17IN", 348, 414},  {"24CMX24CM", 232, 232},
                    {"24CMX30CM", 232, 282}, {"A4", 202, 279},         {"A3", 289, 402},
                    {"B4", 249, 349},        {"CUSTOM1", 10, 10},      {"CUSTOM2", 10, 10}};
    // Ids and default areas are parallel lists: the area at position i belongs to the id at
    // position i. Inserting a film size into just one of them shifts the later pairs.
    ASSERT_EQ(set.FilmSizeIds.size(), qsizetype(std::size(expected)));
    ASSERT_EQ(set.DefaultPrintableAreas.size(), std::size(expected));
    EXPECT_TRUE(set.PrintableAreas.empty());
    auto area = set.DefaultPrintableAreas.begin();
    for (qsizetype i = 0; i < set.FilmSizeIds.size(); ++i, ++area) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(set.FilmSizeIds[i], QLatin1String(expected[i].id));
        EXPECT_EQ(area->X, expected[i].x);
        EXPECT_EQ(area->Y, expected[i].y);
    }
}

TEST(PrintSettings, AutoStitchDefaults)
{
    _AUTO_STITCH_SET_ set;
    // Both the list and the current entry are changed first, so that Reset() has something to undo
    // in each.
    set.Params.emplace_back();
    set.Current.Name = QStringLiteral("Mine");
    set.Reset();
    EXPECT_TRUE(set.Params.empty());
    EXPECT_EQ(set.Current, _AUTO_STITCH_PARAM_());
    EXPECT_EQ(set.Current.Name, QStringLiteral("Default"));
    EXPECT_DOUBLE_EQ(set.Current.D1, 0.14);
}
