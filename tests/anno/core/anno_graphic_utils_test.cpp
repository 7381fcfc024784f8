// Self
#include "anno/core/anno_graphic_utils.h"
// GoogleTest
#include <gtest/gtest.h>

TEST(AnnoGraphicUtils, ColorByIndexCoversPaletteAndNamedColours)
{
    struct Row {
        const char *name;
        int index;
        platform::ColorRef expected;
    } rows[] = {
        {"first palette entry", 0, 0xC8CC7A},
        {"last palette entry", 30, 0xE5CFD9},
        {"AliceBlue opens the named colours", 31, platform::refFromRgb(240, 248, 255)},
        {"Tomato", 31 + 132, platform::refFromRgb(255, 99, 71)},
        {"Transparent is white without alpha", 31 + 133, platform::refFromRgb(255, 255, 255)},
        {"Turquoise", 31 + 134, platform::refFromRgb(64, 224, 208)},
        {"YellowGreen closes them", 171, platform::refFromRgb(154, 205, 50)},
        {"past the end", 172, 0},
        {"negative", -1, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CAnnoGraphicUtils::GetColorByIndex(row.index), row.expected);
    }
}
