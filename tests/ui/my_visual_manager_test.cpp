// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/recording_graphics.h"
#include "ui/my_visual_manager.h"
#include "ui/window_codes.h"

using platform::Primitive;
using State = CMyVisualManagerWindows7Ex::ButtonState;

namespace {

QColor fillOf(const platform::RecordingGraphics &g)
{
    const auto fills = g.ofKind(Primitive::Kind::GdiFill);
    return fills.empty() || !fills.front().brush ? QColor() : fills.front().brush->color;
}

} // namespace

TEST(VisualManager, CaptionButtonFaces)
{
    struct Case {
        const char *name;
        int command;
        State state;
        bool active;
        QColor face;
        QColor glyph; // invalid: no glyph
    };
    const QColor none;
    const Case cases[] = {
        {"close, hovered", SC_CLOSE, State::Highlighted, true, QColor(191, 30, 46), Qt::white},
        {"maximise, hovered", SC_MAXIMIZE, State::Highlighted, true, QColor(33, 33, 33), Qt::white},
        {"minimise, pressed", SC_MINIMIZE, State::Pressed, true, QColor(46, 46, 46), Qt::white},
        {"restore, regular", SC_RESTORE, State::Regular, true, Qt::black, QColor(169, 169, 169)},
        {"maximise of an inactive window: face only", SC_MAXIMIZE, State::Regular, false, Qt::black, none},
        {"close of an inactive window, hovered", SC_CLOSE, State::Highlighted, false, QColor(191, 30, 46), none},
        {"help: face only", SC_CONTEXTHELP, State::Highlighted, true, QColor(33, 33, 33), none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingGraphics g;
        CMyVisualManagerWindows7Ex::DrawNcBtn(g, QRect(0, 0, 20, 20), c.command, c.state, c.active);
        EXPECT_EQ(fillOf(g), c.face);
        int strokes = 0;
        for (const Primitive &p : g.primitives()) {
            if (!p.pen)
                continue;
            ++strokes;
            EXPECT_EQ(p.pen->color, c.glyph);
            EXPECT_FLOAT_EQ(p.pen->width, 2);
            EXPECT_EQ(p.smoothing, platform::SmoothingMode::AntiAlias);
        }
        EXPECT_EQ(strokes > 0, c.glyph.isValid());
    }
    // Another command draws nothing at all.
    platform::RecordingGraphics g;
    CMyVisualManagerWindows7Ex::DrawNcBtn(g, QRect(0, 0, 20, 20), 0x1234, State::Highlighted, true);
    EXPECT_TRUE(g.primitives().empty());
}

TEST(VisualManager, CaptionGlyphGeometry)
{
    // Button (10, 20, 20, 20): inner (12, 22, 16, 16), dx = dy = 2, e = 7: the close cross and the
    // maximise box span (15.5, 25.5) .. (24.5, 34.5).
    const QRect button(10, 20, 20, 20);
    {
        platform::RecordingGraphics g;
        CMyVisualManagerWindows7Ex::DrawNcBtn(g, button, SC_CLOSE, State::Regular, true);
        const auto lines = g.ofKind(Primitive::Kind::Line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].points, QPolygonF({QPointF(15.5, 25.5), QPointF(24.5, 34.5)}));
        EXPECT_EQ(lines[1].points, QPolygonF({QPointF(15.5, 34.5), QPointF(24.5, 25.5)}));
    }
    {
        // Minimise: one line 2 dy above the inner bottom, 1.5 dx in from each side.
        platform::RecordingGraphics g;
        CMyVisualManagerWindows7Ex::DrawNcBtn(g, button, SC_MINIMIZE, State::Regular, true);
        const auto lines = g.ofKind(Primitive::Kind::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].points, QPolygonF({QPointF(15, 34), QPointF(25, 34)}));
    }
    {
        // Maximise: the box and its top third filled in the glyph colour.
        platform::RecordingGraphics g;
        CMyVisualManagerWindows7Ex::DrawNcBtn(g, button, SC_MAXIMIZE, State::Highlighted, true);
        const auto boxes = g.ofKind(Primitive::Kind::Rectangle);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].rect, QRectF(15.5, 25.5, 9, 9));
        EXPECT_EQ(boxes[1].rect, QRectF(15.5, 25.5, 9, 3));
        EXPECT_EQ(boxes[1].brush->color, QColor(Qt::white));
    }
    {
        // Restore: the back window, then the front one moved by e / 2, cleared black first.
        platform::RecordingGraphics g;
        CMyVisualManagerWindows7Ex::DrawNcBtn(g, button, SC_RESTORE, State::Regular, true);
        const auto boxes = g.ofKind(Primitive::Kind::Rectangle);
        ASSERT_EQ(boxes.size(), 4u);
        EXPECT_EQ(boxes[0].rect, QRectF(15.5, 25.5, 9, 9));
        EXPECT_EQ(boxes[1].rect, QRectF(19, 29, 9, 9));
        EXPECT_EQ(boxes[1].brush->color, QColor(Qt::black));
        EXPECT_EQ(boxes[2].rect, QRectF(19, 29, 9, 9));
        EXPECT_EQ(boxes[3].rect, QRectF(19, 29, 9, 3));
    }
}

TEST(VisualManager, PopupMenuBorderAndFill)
{
    platform::RecordingGraphics g;
    CMyVisualManagerWindows7Ex::OnFillPopupMenuBackground(g, QRect(0, 0, 100, 60));
    CMyVisualManagerWindows7Ex::OnDrawMenuBorder(g, QRect(0, 0, 100, 60));
    EXPECT_EQ(fillOf(g), QColor(43, 43, 43));
    const auto frames = g.ofKind(Primitive::Kind::GdiRectangle);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].pen->color, QColor(118, 118, 118));
    EXPECT_EQ(frames[0].rect, QRectF(0, 0, 100, 60));
    EXPECT_EQ(frames[1].pen->color, QColor(43, 43, 43));
    EXPECT_EQ(frames[1].rect, QRectF(1, 1, 98, 58));
}
