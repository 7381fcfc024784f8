// Kept pictures blended one after another are blended as one picture: the same pixels as one by
// one but for rounding, in their place among what is drawn between them, each through its clip.

// Local
#include "platform/kept_picture.h"
#include "platform/qpainter_graphics.h"
#include "pixel_difference.h"
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QImage>
#include <QPainter>
// std
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

using platform::KeptPicture;
using platform::KeptPictureGroups;

// Translucent panels side by side that overlap, a bar drawn straight over the first three, then
// two more panels, the last through a clip of its own.
struct Scene {
    static constexpr int kPanels = 5;
    std::array<KeptPicture, kPanels> pictures;
    std::array<QColor, kPanels> colours {QColor(200, 40, 40, 140), QColor(40, 200, 40, 120), QColor(40, 40, 200, 160),
                                         QColor(230, 230, 30, 100), QColor(30, 200, 230, 180)};
    std::array<int, kPanels> drawings {};
    QRect clip {300, 0, 100, 300}; // the last panel's: its left part does not show
    QImage device {400, 300, QImage::Format_RGB32};

    void paint(KeptPictureGroups *groups)
    {
        for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x)
                device.setPixel(x, y, qRgb(x / 2, y / 2, 90));
        QPainter painter(&device);
        platform::QPainterGraphics surface(painter);
        surface.setSmoothingMode(platform::SmoothingMode::AntiAlias);
        if (groups)
            surface.beginKeptGroups(*groups);
        const auto panel = [&](int i) {
            const QByteArray key = QByteArray::number(i) + '/' + QByteArray::number(colours[i].rgba());
            surface.drawKept(pictures[i], key, [this, i](platform::Graphics &g) {
                ++drawings[i];
                g.fillEllipse(platform::Brush::solid(colours[i]), QRectF(20 + 60 * i, 30 + 10 * i, 150, 200));
                g.drawString(QStringLiteral("Panel %1").arg(i), platform::Font::of(QStringLiteral("DejaVu Sans"), 14),
                             platform::Brush::solid(Qt::white), QRectF(40 + 60 * i, 100, 140, 30));
            });
        };
        for (int i = 0; i < 3; ++i)
            panel(i);
        surface.fillRectangle(platform::Brush::solid(QColor(10, 10, 10)), QRectF(60, 120, 200, 20));
        panel(3);
        surface.save();
        surface.setClip(QRectF(clip));
        panel(4);
        surface.restore();
        if (groups)
            surface.endKeptGroups();
    }
};

} // namespace

TEST(KeptPictureGroups, PicturesBlendedInARowShowAsOneWithTheirPixelsOrderAndClips)
{
    Scene plain, grouped;
    KeptPictureGroups groups;
    for (int paint = 0; paint < 3; ++paint) {
        plain.paint(nullptr);
        grouped.paint(&groups);
        // The first three make one picture; the bar splits them from the fourth, whose clip is
        // not the fifth's.
        EXPECT_EQ(groups.blendedWhole(), quint64(paint + 1)) << "paint " << paint;
        EXPECT_LE(testdata::largestDifference(grouped.device, plain.device), 2) << "paint " << paint;
        EXPECT_EQ(grouped.device.pixel(110, 130), qRgb(10, 10, 10)); // the bar over the group
        EXPECT_NE(grouped.device.pixel(240, 130), qRgb(10, 10, 10)); // the fourth panel over the bar
        EXPECT_EQ(grouped.device.pixel(280, 170), plain.device.pixel(280, 170)); // left of the clip
    }
    for (int i = 0; i < Scene::kPanels; ++i)
        EXPECT_EQ(grouped.drawings[i], plain.drawings[i]) << "panel " << i;

    // A member that changes is drawn again, and the group made again with it.
    plain.colours[1] = grouped.colours[1] = QColor(250, 250, 250, 200);
    plain.paint(nullptr);
    grouped.paint(&groups);
    EXPECT_EQ(groups.blendedWhole(), 4u);
    EXPECT_LE(testdata::largestDifference(grouped.device, plain.device), 2);

    // The group's picture goes with the group: a surface that ends its groups with none blended
    // as one keeps no picture of them.
    const qint64 withGroup = KeptPicture::keptBytes();
    {
        QPainter painter(&grouped.device);
        platform::QPainterGraphics surface(painter);
        surface.beginKeptGroups(groups);
        surface.endKeptGroups();
    }
    EXPECT_LT(KeptPicture::keptBytes(), withGroup);
}

// A group's picture takes only room the budget has free, and gives it up to any picture that
// needs it: four large translucent hatched squares that nearly fill the budget stay kept, none pushed out
// for a group's picture and drawn again at the next paint.
TEST(KeptPictureGroups, AGroupsPictureTakesNoRoomItsMembersNeed)
{
    struct Crowded {
        std::array<KeptPicture, 4> squares;
        std::array<int, 4> drawings {};
        QImage device {3400, 3400, QImage::Format_RGB32};
    };
    auto crowded = std::make_unique<Crowded>();
    KeptPictureGroups groups;
    for (int paint = 0; paint < 3; ++paint) {
        crowded->device.fill(Qt::black);
        QPainter painter(&crowded->device);
        platform::QPainterGraphics surface(painter);
        surface.beginKeptGroups(groups);
        for (int i = 0; i < 4; ++i) {
            // A line between the second and the third: two groups, the second's members not yet
            // shown in this paint when the first's picture is made.
            if (i == 2)
                surface.drawLine(platform::Pen::of(Qt::white, 3), QPointF(0, 10), QPointF(100, 10));
            surface.drawKept(crowded->squares[i], QByteArray::number(i), [&crowded, i](platform::Graphics &g) {
                ++crowded->drawings[i];
                // Hatched: a picture keeps each of its pixels.
                const QColor fore(60 * i, 200, 90, 120), back(90, 60 * i, 200, 120);
                g.fillRectangle(platform::Brush::hatched(platform::HatchStyle::Percent60, fore, back),
                                QRectF(40 * i, 40 * i, 2350, 2350));
            });
        }
        surface.endKeptGroups();
    }
    ASSERT_GT(KeptPicture::keptBytes(), KeptPicture::kBudgetBytes * 8 / 10);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(crowded->drawings[i], 2) << "square " << i; // its bounds, then its picture
}
