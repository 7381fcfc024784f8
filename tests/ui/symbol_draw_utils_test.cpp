// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/recording_graphics.h"
#include "ui/symbol_draw_utils.h"

using platform::Primitive;

TEST(SymbolDrawUtils, PicturesAreScaledByTheLargerRatioAndCentred)
{
    // The scale is the larger of width and height over the bitmap's size, times the symbol's
    // factor, and the result is centred in the rectangle. For 548 that is 20/64 * 0.8 = 0.25, so
    // 16 x 16, placed (20 - 16) / 2 = 2 pixels in.
    CSymbolDrawUtils utils;
    struct Case {
        const char *name;
        std::function<void(platform::Graphics &)> draw;
        QSize bitmap;
        QRectF target;
    } cases[] = {
        // 40/256 x 0.8 = 0.125: 32 x 32, 4 pixels in on each side.
        {"540 into 40 x 40", [&](auto &g) { utils.DrawSymbol540(g, QRectF(10, 20, 40, 40)); }, QSize(256, 256),
         QRectF(14, 24, 32, 32)},
        // The larger ratio (60/256) wins: 60 x 60, overflowing 15 above and below.
        {"541 into 60 x 30", [&](auto &g) { utils.DrawSymbol541(g, QRectF(0, 0, 60, 30)); }, QSize(256, 256),
         QRectF(0, -15, 60, 60)},
        {"539 at 0.9", [&](auto &g) { utils.DrawSymbol539(g, QRectF(0, 0, 100, 100)); }, QSize(256, 256),
         QRectF(5, 5, 90, 90)},
        {"548 is 64 x 64", [&](auto &g) { utils.DrawSymbol548(g, QRectF(0, 0, 20, 20)); }, QSize(64, 64),
         QRectF(2, 2, 16, 16)},
        {"572 at the caller's factor", [&](auto &g) { utils.DrawSymbol572(g, QRectF(0, 0, 24, 24), 0.5f); },
         QSize(256, 256), QRectF(6, 6, 12, 12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingGraphics g;
        c.draw(g);
        const auto images = g.ofKind(Primitive::Kind::Image);
        // Asserted, not expected, because the lines below index the first image.
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].image.size(), c.bitmap);
        // The factors are single precision, as callers pass them: within a thousandth of a pixel.
        EXPECT_NEAR(images[0].rect.x(), c.target.x(), 1e-3);
        EXPECT_NEAR(images[0].rect.y(), c.target.y(), 1e-3);
        EXPECT_NEAR(images[0].rect.width(), c.target.width(), 1e-3);
        EXPECT_NEAR(images[0].rect.height(), c.target.height(), 1e-3);
        // The whole bitmap is drawn, so a picture that overflows its rectangle is scaled and not
        // cropped at the source.
        EXPECT_EQ(images[0].sourceRect, QRectF(QPointF(0, 0), QSizeF(c.bitmap)));
        EXPECT_TRUE(images[0].smoothImage);
        EXPECT_TRUE(g.ofKind(Primitive::Kind::Rectangle).empty()); // no veil at 100 %
    }
}

TEST(SymbolDrawUtils, VeilBelowFullOpacity)
{
    // The veil is the missing part of the opacity: (100 - 60) % of 255 is 102. Values above 100
    // count as fully opaque and give 0.
    EXPECT_EQ(CSymbolDrawUtils::VeilAlpha(60), 102);
    EXPECT_EQ(CSymbolDrawUtils::VeilAlpha(0), 255);
    EXPECT_EQ(CSymbolDrawUtils::VeilAlpha(150), 0);
    CSymbolDrawUtils utils;
    utils.SetOpacity(60);
    platform::RecordingGraphics g;
    // A mode other than the veil's own, so that both the switch to None for the veil and the
    // return to the caller's mode can be seen.
    g.setSmoothingMode(platform::SmoothingMode::AntiAlias);
    utils.DrawSymbol546(g, QRectF(0, 0, 50, 30));
    const auto veils = g.ofKind(Primitive::Kind::Rectangle);
    ASSERT_EQ(veils.size(), 1u);
    EXPECT_EQ(veils[0].rect, QRectF(0, 0, 50, 30)); // the whole rectangle, not the picture
    // The picture is not made transparent; reduced opacity is drawn as a translucent black
    // rectangle.
    EXPECT_EQ(veils[0].brush->color, QColor(0, 0, 0, 102));
    EXPECT_EQ(veils[0].smoothing, platform::SmoothingMode::None);
    EXPECT_EQ(g.smoothingMode(), platform::SmoothingMode::AntiAlias); // restored
}

TEST(SymbolDrawUtils, ChevronsTurnAboutTheCentre)
{
    CSymbolDrawUtils utils;
    const QRectF box(10, 10, 40, 20);
    const QPointF centre = GetRectCenter(box);
    EXPECT_EQ(centre, QPointF(30, 20));
    struct Case {
        const char *name;
        void (CSymbolDrawUtils::*draw)(platform::Graphics &, const QRectF &);
        qreal degrees;
    } cases[] = {
        {"left", &CSymbolDrawUtils::DrawSymbol548Rotated180, 180},
        {"up", &CSymbolDrawUtils::DrawSymbol548RotatedLeft, -90},
        {"down", &CSymbolDrawUtils::DrawSymbol548RotatedRight, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingGraphics g;
        (utils.*c.draw)(g, box);
        const auto images = g.ofKind(Primitive::Kind::Image);
        ASSERT_EQ(images.size(), 1u);
        QTransform expected;
        // QTransform applies the last call first: the point is moved so that the centre is the
        // origin, turned, and moved back.
        expected.translate(centre.x(), centre.y());
        expected.rotate(c.degrees);
        expected.translate(-centre.x(), -centre.y());
        // The centre stays; the picture's right edge turns the way asked.
        const QPointF still = images[0].transform.map(centre);
        EXPECT_NEAR(still.x(), centre.x(), 1e-9);
        EXPECT_NEAR(still.y(), centre.y(), 1e-9);
        // The centre stays put under any turn, so a second point is needed to tell the angle. From
        // (40, 20) it goes to (20, 20) for 180 degrees, (30, 10) for -90 and (30, 30) for 90.
        const QPointF right = images[0].transform.map(centre + QPointF(10, 0));
        const QPointF want = expected.map(centre + QPointF(10, 0));
        EXPECT_NEAR(right.x(), want.x(), 1e-9);
        EXPECT_NEAR(right.y(), want.y(), 1e-9);
        // The turn is for the picture only; the caller's transform must be back afterwards.
        EXPECT_TRUE(g.transform().isIdentity());
    }
    // Down: +90 turns screen right towards screen bottom.
    platform::RecordingGraphics g;
    utils.DrawSymbol548RotatedRight(g, box);
    // A plain number, 20 + 10 = 30, fixes the direction without going through the same QTransform
    // arithmetic as the loop.
    EXPECT_NEAR(g.ofKind(Primitive::Kind::Image)[0].transform.map(centre + QPointF(10, 0)).y(), centre.y() + 10, 1e-9);
}

TEST(SymbolDrawUtils, NothingForUnknownIdsOrEmptyRectangles)
{
    QImage bitmap;
    // An unknown id still returns true and leaves the image null, so a caller has to look at the
    // image to know whether there is a picture.
    EXPECT_TRUE(CSymbolDrawUtils::LoadSymbolBitmap(999, bitmap));
    EXPECT_TRUE(bitmap.isNull());
    CSymbolDrawUtils utils;
    // Below 100 a veil would be drawn, so the empty list at the end shows that neither picture nor
    // veil appears for a null image or an empty rectangle.
    utils.SetOpacity(50);
    platform::RecordingGraphics g;
    utils.DrawSymbolBitmap(g, QRectF(0, 0, 40, 40), bitmap, 1.0f);
    utils.DrawSymbol541(g, QRectF(5, 5, 0, 0));
    EXPECT_TRUE(g.primitives().empty());
    // Every picture of the table loads, once, at its size; the same image comes back.
    for (int id : {539, 540, 541, 546, 547, 548, 564, 572}) {
        SCOPED_TRACE(id);
        QImage first, again;
        CSymbolDrawUtils::LoadSymbolBitmap(id, first);
        CSymbolDrawUtils::LoadSymbolBitmap(id, again);
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first.size(), id == 548 ? QSize(64, 64) : QSize(256, 256));
        // Equal cache keys mean that both images share the same pixel data, so the second call did
        // not decode the picture again.
        EXPECT_EQ(first.cacheKey(), again.cacheKey());
        EXPECT_TRUE(first.hasAlphaChannel());
    }
    // Both results are alive during the comparison, so they are equal only if each call hands out
    // the same object.
    EXPECT_EQ(CreateSymbolDrawUtils(), CreateSymbolDrawUtils());
}
