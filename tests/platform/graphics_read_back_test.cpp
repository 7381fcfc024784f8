// Reading back what a surface has painted so far: the QPainter surface over a QImage answers
// its pixels, the recording surface a backdrop; outside the device both answer black.

// Qt
#include <QImage>
#include <QPainter>
// std
#include <cstdlib>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/qpainter_graphics.h"
#include "platform/recording_graphics.h"

using namespace platform;

namespace {

// A pattern no two pixels of which along a row or column repeat nearby.
QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    return image;
}

bool blackOutside(const QImage &read, const QRect &asked, const QRect &device)
{
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            if (!device.contains(asked.topLeft() + QPoint(x, y)) && read.pixel(x, y) != qRgb(0, 0, 0))
                return false;
    return true;
}

} // namespace

TEST(SurfaceReadBack, PainterSurfaceReadsItsImage)
{
    QImage image = pattern(QSize(120, 80));
    const QRect inner(10, 20, 40, 30);
    QImage after;
    {
        QPainter painter(&image);
        QPainterGraphics g(painter);
        EXPECT_EQ(g.readBack(inner), image.copy(inner));
        // What is drawn afterwards is read too, and what lies under rect only.
        g.fillRectangle(Brush::solid(QColor(0, 255, 0)), QRectF(20, 25, 10, 10));
        after = g.readBack(inner);
    }
    EXPECT_EQ(after.pixel(15, 10), qRgb(0, 255, 0)); // (25, 30) on the device
    EXPECT_EQ(after.pixel(0, 0), image.pixel(10, 20));
    EXPECT_EQ(after, image.copy(inner));
}

TEST(SurfaceReadBack, OutsideTheDeviceIsBlack)
{
    QImage image = pattern(QSize(60, 40));
    const QImage before = image;
    {
        QPainter painter(&image);
        QPainterGraphics g(painter);
        for (const QRect &r : {QRect(-10, -5, 30, 20), QRect(50, 30, 20, 20), QRect(100, 100, 5, 5)}) {
            SCOPED_TRACE(r.x());
            const QImage read = g.readBack(r);
            ASSERT_EQ(read.size(), r.size());
            EXPECT_TRUE(blackOutside(read, r, image.rect()));
            const QRect inside = r.intersected(image.rect());
            if (!inside.isEmpty()) {
                EXPECT_EQ(read.copy(inside.translated(-r.topLeft())), before.copy(inside));
            }
        }
    }
    // Reading never changed the picture.
    EXPECT_EQ(image, before);
}

TEST(SurfaceReadBack, RecordingSurfaceAnswersFromItsBackdrop)
{
    RecordingGraphics g;
    EXPECT_EQ(g.readBack(QRect(0, 0, 4, 3)).pixel(1, 1), qRgb(0, 0, 0));
    const QImage backdrop = pattern(QSize(50, 50));
    g.setBackdrop(backdrop);
    const QRect r(40, 10, 20, 5);
    const QImage read = g.readBack(r);
    EXPECT_EQ(read.copy(0, 0, 10, 5), backdrop.copy(40, 10, 10, 5));
    EXPECT_TRUE(blackOutside(read, r, backdrop.rect()));
    EXPECT_EQ(g.readBacks(), (std::vector<QRect> {QRect(0, 0, 4, 3), r}));
}

// A drawing that blends what it reads (a cut) is copied back from its kept picture only while
// the pixels it read are as they were, also those it read but did not draw over; in a cell
// whose pixels change at every paint it keeps no picture at all.
TEST(SurfaceReadBack, KeptPictureOverPixelsFollowsEveryPixelItRead)
{
    QImage image = pattern(QSize(120, 80));
    KeptPicture kept;
    const QRect read(10, 10, 60, 40);
    const QPoint farCorner(69, 49); // read, never drawn over
    int paints = 0;
    const auto cut = [&](Graphics &g) {
        ++paints;
        const QImage under = g.readBack(read);
        const QPoint at = farCorner - read.topLeft();
        g.fillRectangle(Brush::solid(QColor(under.pixel(at))), QRectF(12, 12, 4, 4));
    };
    bool changing = false;
    const auto paint = [&] {
        QPainter painter(&image);
        QPainterGraphics g(painter);
        g.setPixelsChangeEveryPaint(changing);
        g.drawKeptOver(kept, QByteArrayLiteral("cut"), cut);
    };
    // Learnt, kept, then copied back.
    for (int i = 0; i < 3; ++i)
        paint();
    EXPECT_EQ(paints, 2);
    EXPECT_TRUE(kept.holds(QByteArrayLiteral("cut")));

    image.setPixel(farCorner, qRgb(1, 2, 3));
    paint();
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(image.pixel(13, 13), qRgb(1, 2, 3));

    changing = true;
    const qint64 before = KeptPicture::keptBytes();
    for (int i = 0; i < 3; ++i) {
        image.setPixel(farCorner, qRgb(10 * i, 0, 0));
        paint();
        EXPECT_EQ(image.pixel(13, 13), qRgb(10 * i, 0, 0));
    }
    EXPECT_EQ(paints, 6);
    EXPECT_FALSE(kept.holds(QByteArrayLiteral("cut")));
    EXPECT_LE(KeptPicture::keptBytes(), before);
}

namespace {

// A surface made while the program ran, used once more by a window Qt tears down after the
// statics of the program: a paint that keeps a (here empty) picture, then its pictures go.
// Nothing is drawn then: Qt's own statics are gone.
struct LateSurface {
    QImage device {40, 30, QImage::Format_ARGB32_Premultiplied};
    QPainter painter {&device};
    QPainterGraphics graphics {painter};
};
LateSurface *lateSurface = nullptr;
KeptPicture *lateHolder = nullptr;

void lateTeardown()
{
    lateSurface->graphics.drawKept(*lateHolder, QByteArrayLiteral("late"), [](Graphics &) {});
    lateHolder->clear();
}

} // namespace

// The budget of the kept pictures serves them to the very end of the process, also pictures
// kept and cleared after the statics of every file are gone.
TEST(KeptPictureDeathTest, BudgetOutlivesEveryHolderOfAPicture)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: the budget is first used here
    EXPECT_EXIT(
        {
            // Made in this order, a holder of static storage outlives the budget unless the
            // budget is never destroyed.
            std::atexit(lateTeardown);
            static KeptPicture early;
            lateHolder = new KeptPicture;
            lateSurface = new LateSurface;
            lateSurface->graphics.drawKept(early, QByteArrayLiteral("early"), [](Graphics &on) {
                on.fillRectangle(Brush::solid(QColor(0, 255, 0)), QRectF(2, 2, 8, 6));
            });
            if (!early.holds(QByteArrayLiteral("early")))
                std::_Exit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
