// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_result_panel_utils.h"
#include "drawn_test_anno.h"
#include "pixel_difference.h"
#include "platform/qpainter_graphics.h"
#include "platform/recording_graphics.h"
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QImage>
#include <QPainter>
// std
#include <algorithm>
#include <cstdlib>

namespace {

// A labelled line that lets the container keep its picture, and counts its drawings.
class KeptLine : public DrawnTestAnno<CAnnoResultPanelUtils> {
public:
    KeptLine(QPoint a, QPoint b)
    {
        SetType(CAnno::AnnoLine);
        CopyPoints({a, b});
        SetLine(0x00FFFF, 3);
        SetFont(QStringLiteral("Segoe UI"), 90, 0xFFFFFF);
    }
    bool OnDraw(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i) override
    {
        ++draws;
        const QPointF a = annogeometry::ImageToScreenPointF(Points[0].x(), Points[0].y(), d, i);
        const QPointF b = annogeometry::ImageToScreenPointF(Points[1].x(), Points[1].y(), d, i);
        DrawStyledLineF(g, a, b, 0);
        DrawTextF(g, (a + b) / 2, QStringLiteral("%1 mm").arg(Points[1].x() - Points[0].x()));
        return true;
    }
    bool AppendPaintKey(QByteArray &key) const override
    {
        AppendPanelPaintKey(key);
        return true;
    }
    int draws = 0;
};

// A band that paints what it finds under its left end, inverted, over its whole length: what
// it leaves depends on the pixels under it, as a fragment's cut does.
class ReadingBand : public DrawnTestAnno<CAnnoEx> {
public:
    explicit ReadingBand(QPoint at)
        : DrawnTestAnno(CAnno::AnnoLine)
    {
        CopyPoints({at, at + QPoint(120, 0)});
    }
    bool OnDraw(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i) override
    {
        ++draws;
        const QPointF a = annogeometry::ImageToScreenPointF(Points[0].x(), Points[0].y(), d, i);
        const QPointF b = annogeometry::ImageToScreenPointF(Points[1].x(), Points[1].y(), d, i);
        const QImage under = g.readBack(QRect(a.toPoint(), QSize(1, 1)));
        const QRgb found = under.isNull() ? 0 : under.pixel(0, 0);
        g.fillRectangle(platform::Brush::solid(QColor(255 - qRed(found), 255 - qGreen(found), 255 - qBlue(found))),
                        QRectF(a - QPointF(0, 10), b + QPointF(0, 10)));
        return true;
    }
    bool AppendPaintKey(QByteArray &key) const override
    {
        AppendDrawingPaintKey(key);
        return true;
    }
    bool PaintsOverPixels() const override { return true; }
    int draws = 0;
};

const platform::Rect kArea(0, 0, 400, 300);

// A horizontal line with its label in the middle, and a vertical one through that label: the
// label is painted over the second line, as every label is over every line.
struct Scene {
    CAnnoContainer container;
    KeptLine *first = nullptr;
    KeptLine *second = nullptr;
    Scene()
    {
        first = static_cast<KeptLine *>(container.AddAnnotation(std::make_unique<KeptLine>(QPoint(60, 150), QPoint(340, 150))));
        second = static_cast<KeptLine *>(container.AddAnnotation(std::make_unique<KeptLine>(QPoint(200, 40), QPoint(200, 260))));
    }
    QImage paint()
    {
        QImage frame(400, 300, QImage::Format_RGB32);
        frame.fill(QColor(40, 60, 80));
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, kArea, kArea);
        return frame;
    }
};

} // namespace

TEST(KeptPictures, WhatWasDrawnTwiceAlikeIsShownFromItsPictureUntilItChanges)
{
    Scene scene;
    const QImage drawn = scene.paint(); // drawn as always
    EXPECT_EQ(scene.first->draws, 1);
    const QImage kept = scene.paint(); // drawn again into its pictures
    const int afterKeeping = scene.first->draws;
    EXPECT_GT(afterKeeping, 1);
    const QImage shown = scene.paint(); // from its pictures alone
    EXPECT_EQ(scene.first->draws, afterKeeping);
    EXPECT_EQ(scene.second->draws, afterKeeping);
    // The same pixels but for rounding, the label still over the crossing line.
    EXPECT_LE(testdata::largestDifference(drawn, kept), 2);
    EXPECT_LE(testdata::largestDifference(drawn, shown), 2);
    EXPECT_NE(drawn.pixel(200, 150), drawn.pixel(200, 60)); // the label covers the crossing

    // A moved point is drawn anew, and only that annotation.
    scene.first->GetPoint(1)->rx() -= 100;
    const QImage moved = scene.paint();
    EXPECT_EQ(scene.first->draws, afterKeeping + 1);
    EXPECT_EQ(scene.second->draws, afterKeeping);
    Scene fresh;
    fresh.first->GetPoint(1)->rx() -= 100;
    EXPECT_LE(testdata::largestDifference(moved, fresh.paint()), 2);

    // So is a selection, a new zoom, and a hidden panel.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const int before = scene.second->draws;
        if (step == 0)
            scene.second->SetSelected(true);
        QImage frame(400, 300, QImage::Format_RGB32);
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        const platform::Rect image = step == 1 ? platform::Rect(0, 0, 200, 150) : kArea;
        if (step == 2)
            scene.container.GetViewData().ShowResultPanels = false;
        scene.container.Draw(graphics, kArea, image);
        EXPECT_EQ(scene.second->draws, before + 1);
    }
}

TEST(KeptPictures, SurfacesThatRecordAreDrawnOnEveryPaint)
{
    Scene scene;
    for (int paint = 0; paint < 3; ++paint) {
        platform::RecordingGraphics recording;
        scene.container.Draw(recording, kArea, kArea);
        EXPECT_FALSE(recording.texts().isEmpty());
    }
    EXPECT_EQ(scene.first->draws, 3);
}

// What an annotation that reads the pixels under it leaves is kept with the pixels it found: the
// very same pixels while those stay, drawn anew when the picture under it, its points or the
// zoom change.
TEST(KeptPictures, WhatIsDrawnOverThePixelsUnderItHoldsWhileThosePixelsStay)
{
    struct Case {
        const char *name;
        QColor background;
        QPoint moveBy;
        platform::Rect image;
        bool drawnAnew;
    };
    const QColor grey(40, 60, 80);
    const Case cases[] = {
        {"the same picture", grey, {0, 0}, kArea, false},
        {"another window on the picture", QColor(90, 20, 200), {0, 0}, kArea, true},
        {"a moved point", grey, {5, 0}, kArea, true},
        {"another zoom", grey, {0, 0}, platform::Rect(0, 0, 200, 150), true},
    };
    const auto paintOn = [](CAnnoContainer &container, QColor background, const platform::Rect &image) {
        QImage frame(400, 300, QImage::Format_RGB32);
        frame.fill(background);
        // A gradient across the band's left end, so that another place reads another colour.
        for (int x = 0; x < 400; ++x)
            frame.setPixel(x, 100, qRgb(x % 256, 255 - x % 256, 128));
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, kArea, image);
        return frame;
    };
    const auto freshPaint = [&](QPoint at, QColor background, const platform::Rect &image) {
        CAnnoContainer fresh;
        fresh.AddAnnotation(std::make_unique<ReadingBand>(at));
        return paintOn(fresh, background, image);
    };
    const QPoint start(100, 200); // on the gradient's row
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CAnnoContainer container;
        auto *band = static_cast<ReadingBand *>(container.AddAnnotation(std::make_unique<ReadingBand>(start)));
        for (int paint = 0; paint < 4; ++paint)
            paintOn(container, grey, kArea);
        const int settled = band->draws;
        EXPECT_TRUE(paintOn(container, grey, kArea) == freshPaint(start, grey, kArea));
        EXPECT_EQ(band->draws, settled); // copied back, not drawn

        *band->GetPoint(0) += c.moveBy;
        *band->GetPoint(1) += c.moveBy;
        const QImage shown = paintOn(container, c.background, c.image);
        EXPECT_EQ(band->draws > settled, c.drawnAnew);
        EXPECT_TRUE(shown == freshPaint(start + c.moveBy, c.background, c.image)); // pixel for pixel
    }
}

// Values the cell has no room for are counted once, paint after paint: the paint that makes a
// picture runs the drawing twice (its bounds, then its pixels), the second run leaving out the
// same values again, and the paints from the picture leave out what the drawing did.
namespace {

// A kept line whose length is a value label, which the cell shows where it finds room for it.
class ValuedLine : public KeptLine {
public:
    using KeptLine::KeptLine;
    bool OnDraw(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i) override
    {
        ++draws;
        const QPointF a = annogeometry::ImageToScreenPointF(Points[0].x(), Points[0].y(), d, i);
        const QPointF b = annogeometry::ImageToScreenPointF(Points[1].x(), Points[1].y(), d, i);
        DrawStyledLineF(g, a, b, 0);
        DrawLabelBoxF(g, (a + b) / 2, (a + b) / 2 + QPointF(10, -30), QStringLiteral("%1 mm").arg(Points[1].x() - Points[0].x()));
        return true;
    }
};

} // namespace

TEST(KeptPictures, AValueLeftOutIsCountedOnceWhileItsPictureIsMadeAndShown)
{
    CAnnoContainer container;
    auto *line = static_cast<ValuedLine *>(
        container.AddAnnotation(std::make_unique<ValuedLine>(QPoint(60, 150), QPoint(340, 150))));
    container.AddAnnotation(std::make_unique<ValuedLine>(QPoint(200, 40), QPoint(200, 260)));
    // What the cell writes covers all of it but the lines: no label finds room.
    container.SetShownArea(kArea);
    container.SetWrittenBoxes({kArea.toQRect()});
    std::vector<int> hidden;
    for (int i = 0; i < 4; ++i) {
        QImage frame(400, 300, QImage::Format_RGB32);
        frame.fill(Qt::black);
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, kArea, kArea);
        hidden.push_back(container.HiddenValues());
    }
    EXPECT_GT(line->draws, 2) << "no picture was made";
    EXPECT_EQ(hidden, (std::vector<int> {2, 2, 2, 2}));
}
