// Self
#include "anno/core/anno_graphic_utils.h"
// GoogleTest
#include <gtest/gtest.h>

TEST(AnnoGraphicUtils, ColorByIndexCoversPaletteAndNamedColours)
{
    // Indexes 0 to 30 are the palette and 31 to 171 the named colours; outside both the answer is
    // 0. Turquoise, right after Transparent, shows that no entry is skipped.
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

TEST(AnnoGraphicUtils, RectangleAndPointHelpers)
{
    // The sign of the half size is dropped; otherwise the rectangle would be inverted.
    EXPECT_EQ(CAnnoGraphicUtils::RectFromCentre(10, 10, -3), platform::Rect(7, 7, 13, 13));
    EXPECT_EQ(CAnnoGraphicUtils::RectFromCentreF(10.5f, -0.5f, 2), platform::Rect(8, -2, 12, 1));
    // Each value is truncated before the sum: right is 1 + 3 = 4, while 1.9 + 3.9 would give 5.
    EXPECT_EQ(CAnnoGraphicUtils::RectFromXYWHF(1.9f, -1.5f, 3.9f, 2.9f), platform::Rect(1, -1, 4, 1));
    // The amount is the total change in size: 3 / 2 truncates to 1 at the left and leaves 2 at the
    // right.
    EXPECT_EQ(CAnnoGraphicUtils::DeflateRect(QRect(10, 20, 30, 40), 3), QRect(11, 21, 27, 37));
    EXPECT_EQ(CAnnoGraphicUtils::InflateRect(QRect(10, 20, 30, 40), 3), QRect(9, 19, 33, 43));
    EXPECT_EQ(CAnnoGraphicUtils::InflateRectF(QRectF(10, 20, 30, 40), 10), QRectF(5, 15, 40, 50));
    EXPECT_EQ(CAnnoGraphicUtils::ToRect(platform::Rect(1, 2, 11, 22)), QRect(1, 2, 10, 20));
    EXPECT_EQ(CAnnoGraphicUtils::ToPoint(-2.7f, 3.9f), QPoint(-2, 3));
    EXPECT_EQ(CAnnoGraphicUtils::GetRectCentreF(QRectF(2, 4, 6, 8)), QPointF(5, 8));
}
