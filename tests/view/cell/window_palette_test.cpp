// GoogleTest
#include <gtest/gtest.h>
// Local
#include "view/cell/window_palette.h"

TEST(WindowPalette, RampOfATwelveBitWindow)
{
    // Window 1024..3071 of 12 bits: lo = 63.77, hi = 191.23 in buffer values.
    const QList<QRgb> ramp = windowpalette::windowRamp(12, 1024, 3071, nullptr);
    ASSERT_EQ(ramp.size(), 256);
    const double lo = 1024.0 * 255 / 4095, hi = 3071.0 * 255 / 4095;
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const int expected = i <= 63 ? 0 : i >= 192 ? 255 : int((i - lo) * 255 / (hi - lo));
        EXPECT_EQ(ramp[i], qRgb(expected, expected, expected));
    }
    EXPECT_EQ(qRed(ramp[64]), 0);   // 0.23 steps up
    EXPECT_EQ(qRed(ramp[128]), 128);
}

TEST(WindowPalette, EdgeWindowsAndColourTables)
{
    // An empty window: black up to it, white above.
    const QList<QRgb> step = windowpalette::windowRamp(8, 100, 100, nullptr);
    EXPECT_EQ(step[100], qRgb(0, 0, 0));
    EXPECT_EQ(step[101], qRgb(255, 255, 255));

    // Wider than the stored range: every entry on the ramp, none at either end.
    const QList<QRgb> wide = windowpalette::windowRamp(8, -100, 400, nullptr);
    for (int i = 1; i < 255; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(qRed(wide[i]), 0);
        EXPECT_LT(qRed(wide[i]), 255);
    }

    // A colour table is indexed by the ramp instead of giving greys.
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, 255 - i, 7);
    const QList<QRgb> colour = windowpalette::windowRamp(8, 0, 255, &table);
    EXPECT_EQ(colour[0], qRgb(0, 255, 7));
    EXPECT_EQ(colour[255], qRgb(255, 0, 7));
    EXPECT_EQ(colour[128], table[128]);
}

TEST(WindowPalette, RestoresOnceAfterTheDrag)
{
    QList<QRgb> table = windowpalette::grayRamp();
    bool applied = false;
    EXPECT_FALSE(windowpalette::update(table, false, applied, 8, 50, 60, nullptr));
    EXPECT_EQ(table, windowpalette::grayRamp());

    EXPECT_TRUE(windowpalette::update(table, true, applied, 8, 50, 60, nullptr));
    EXPECT_TRUE(applied);
    EXPECT_EQ(table[40], qRgb(0, 0, 0));

    EXPECT_TRUE(windowpalette::update(table, false, applied, 8, 50, 60, nullptr));
    EXPECT_FALSE(applied);
    EXPECT_EQ(table, windowpalette::grayRamp());

    table[3] = qRgb(1, 2, 3); // a later redraw leaves the table alone
    EXPECT_FALSE(windowpalette::update(table, false, applied, 8, 50, 60, nullptr));
    EXPECT_EQ(table[3], qRgb(1, 2, 3));
}
