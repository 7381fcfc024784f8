// The guard that drops a figure made by a stray click counts the pixels of the screen the
// figure was drawn on, so that zoomed in a measurement a pixel of the image long is kept and
// zoomed out one that spans a few screen pixels is not.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_view_data.h"

namespace {

class Figure : public CAnno {
public:
    Figure()
        : CAnno(2)
    {
    }
    bool DrawTrackingPoint(platform::Graphics &, int, int, const platform::Rect &, const platform::Rect &) override
    {
        return true;
    }
    bool DrawTrackingMove(platform::Graphics &, int, int, const platform::Rect &, const platform::Rect &) override
    {
        return true;
    }
    int HitTest(QPoint, const platform::Rect &, const platform::Rect &) override { return StateIdle; }
    QString ToString() const override { return {}; }
    bool FromString(const QString &) override { return false; }
    bool IsComplete() const override { return true; }

protected:
    bool OnDraw(platform::Graphics &, const platform::Rect &, const platform::Rect &) override { return true; }
};

struct Row {
    double scale; // display pixels per image pixel; 0: no view
    QPoint a, b;  // image pixels
    bool beyond;
};

const Row kRows[] = {
    {16, {63, 63}, {63, 63}, false}, // a click without a drag, however far zoomed in
    {4, {60, 62}, {61, 62}, false},  // 4 display pixels
    {4, {60, 62}, {62, 62}, true},   // 8
    {4, {60, 62}, {60, 64}, true},   // upright as well
    {16, {63, 63}, {64, 63}, true},  // one image pixel at 16
    {1, {60, 62}, {66, 62}, false},  // 6 at 1
    {1, {60, 62}, {67, 62}, true},
    {0.25, {50, 62}, {70, 62}, false}, // 5 display pixels for 20 image pixels
    {0.25, {50, 62}, {78, 62}, true},
    {0, {60, 62}, {66, 62}, false}, // no view: image pixels
    {0, {60, 62}, {67, 62}, true},
};

TEST(StrayClickGuard, CountsDisplayPixelsOfTheView)
{
    for (const Row &row : kRows) {
        SCOPED_TRACE(testing::Message() << row.scale << ": " << row.a.x() << "," << row.a.y() << " - " << row.b.x()
                                        << "," << row.b.y());
        _ANNO_VIEW_DATA_ view;
        const int shown = row.scale > 0 ? int(512 / row.scale) : 512;
        view.DisplayRect = platform::Rect(0, 0, 512, 512);
        view.ImageRect = platform::Rect(0, 0, shown, shown);
        Figure figure;
        if (row.scale > 0)
            figure.SetViewData(&view);
        EXPECT_EQ(figure.IsBeyondStrayClick(&row.a, &row.b), row.beyond);
    }
    Figure figure;
    const QPoint p(1, 1);
    EXPECT_FALSE(figure.IsBeyondStrayClick(&p, nullptr));
}

} // namespace
