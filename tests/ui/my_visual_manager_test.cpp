// std
#include <functional>
#include <ostream>
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCheckBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyleOption>
// Local
#include "platform/recording_graphics.h"
#include "ui/menu_spec.h"
#include "ui/my_global_data.h"
#include "ui/my_popup_menu.h"
#include "ui/my_visual_manager.h"
#include "ui/window_codes.h"

using platform::Primitive;
using State = CMyVisualManagerWindows7Ex::ButtonState;

namespace {

// Gives the colour of the first fill, which is the background when that is painted first. Without
// a fill, or without a brush on it, the result is an invalid colour, which equals none of the
// expected faces.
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
    // A default-constructed QColor is invalid, which marks the cases without a glyph.
    const QColor none;
    // Close has its own red face when hovered, whether the window is active or not, while the
    // glyph disappears in an inactive window.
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
        // Strokes are told from faces by their pen, so the face must be recorded without one. Any
        // stroke must have the glyph's colour, a width of 2 and smoothing.
        for (const Primitive &p : g.primitives()) {
            if (!p.pen)
                continue;
            ++strokes;
            EXPECT_EQ(p.pen->color, c.glyph);
            EXPECT_FLOAT_EQ(p.pen->width, 2);
            EXPECT_EQ(p.smoothing, platform::SmoothingMode::AntiAlias);
        }
        // Both directions are checked: a missing glyph fails where one is expected, and a stray
        // stroke fails where none is.
        EXPECT_EQ(strokes > 0, c.glyph.isValid());
    }
    // Another command draws nothing at all.
    platform::RecordingGraphics g;
    // 0x1234 is none of the commands in the table, so not even a face may be painted, although the
    // state is highlighted.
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
        // The order of the two strokes and of their end points is part of the check: first down
        // from the top left, then up from the bottom left.
        EXPECT_EQ(lines[0].points, QPolygonF({QPointF(15.5, 25.5), QPointF(24.5, 34.5)}));
        EXPECT_EQ(lines[1].points, QPolygonF({QPointF(15.5, 34.5), QPointF(24.5, 25.5)}));
    }
    {
        // Minimise: one line 2 dy above the inner bottom, 1.5 dx in from each side.
        platform::RecordingGraphics g;
        CMyVisualManagerWindows7Ex::DrawNcBtn(g, button, SC_MINIMIZE, State::Regular, true);
        const auto lines = g.ofKind(Primitive::Kind::Line);
        ASSERT_EQ(lines.size(), 1u);
        // Inner bottom 22 + 16 = 38, less 2 * 2 gives y = 34. The ends are 12 + 3 = 15 and 28 - 3
        // = 25.
        EXPECT_EQ(lines[0].points, QPolygonF({QPointF(15, 34), QPointF(25, 34)}));
    }
    {
        // Maximise: the box and its top third filled in the glyph colour.
        platform::RecordingGraphics g;
        // Highlighted makes the glyph white, which the brush of the title strip is checked against
        // below.
        CMyVisualManagerWindows7Ex::DrawNcBtn(g, button, SC_MAXIMIZE, State::Highlighted, true);
        const auto boxes = g.ofKind(Primitive::Kind::Rectangle);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].rect, QRectF(15.5, 25.5, 9, 9));
        // A third of the 9-pixel box gives a strip 3 high, with the same left, top and width as
        // the box.
        EXPECT_EQ(boxes[1].rect, QRectF(15.5, 25.5, 9, 3));
        EXPECT_EQ(boxes[1].brush->color, QColor(Qt::white));
    }
    {
        // Restore: the back window, then the front one moved by e / 2, cleared black first.
        platform::RecordingGraphics g;
        CMyVisualManagerWindows7Ex::DrawNcBtn(g, button, SC_RESTORE, State::Regular, true);
        const auto boxes = g.ofKind(Primitive::Kind::Rectangle);
        // In drawing order: outline of the back window, black clearing of the front one, its
        // outline, its title strip. Clearing has to come before the front outline, or it would
        // paint over it; without it the back window's lines would show through.
        ASSERT_EQ(boxes.size(), 4u);
        EXPECT_EQ(boxes[0].rect, QRectF(15.5, 25.5, 9, 9));
        // The shift is 7 / 2 = 3.5, so (15.5, 25.5) becomes (19, 29) while the size stays 9 x 9.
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
    // The border goes on after the background, since the fill covers the whole rectangle and would
    // hide it.
    CMyVisualManagerWindows7Ex::OnDrawMenuBorder(g, QRect(0, 0, 100, 60));
    EXPECT_EQ(fillOf(g), QColor(43, 43, 43));
    const auto frames = g.ofKind(Primitive::Kind::GdiRectangle);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].pen->color, QColor(118, 118, 118));
    EXPECT_EQ(frames[0].rect, QRectF(0, 0, 100, 60));
    // The inner frame has the colour of the fill, so only the outer one stands out. It lies one
    // pixel in on every side: 100 - 2 = 98 by 60 - 2 = 58.
    EXPECT_EQ(frames[1].pen->color, QColor(43, 43, 43));
    EXPECT_EQ(frames[1].rect, QRectF(1, 1, 98, 58));
}

namespace {

// A recorded fill cut down to what the tables compare, so that expected results can be written as
// plain lists.
struct Fill {
    QRect rect;
    QColor color;
    // The defaulted comparison is what lets whole vectors of fills be compared with EXPECT_EQ.
    bool operator==(const Fill &) const = default;
};

// Keeps the order of drawing, which matters where one fill covers part of another. Rectangles are
// rounded to whole pixels, and a recorded fill must have a brush.
std::vector<Fill> fillsOf(const platform::RecordingGraphics &g)
{
    std::vector<Fill> out;
    for (const Primitive &p : g.ofKind(Primitive::Kind::GdiFill))
        out.push_back({p.rect.toRect(), p.brush->color});
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Fill.
// Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Fill &f, std::ostream *os)
{
    *os << "(" << f.rect.x() << "," << f.rect.y() << " " << f.rect.width() << "x" << f.rect.height() << " rgb "
        << f.color.red() << "," << f.color.green() << "," << f.color.blue() << ")";
}

} // namespace

TEST(VisualManager, CheckBoxStates)
{
    // Box (0,0,13,13): the face one pixel in (1,1,11,11); a checked box's tick a light polyline
    // inside it.
    const QRect box(0, 0, 13, 13);
    // The mark colour also serves to pick the tick out of the other polylines recorded for the
    // box.
    const QColor face(13, 13, 13), mark(230, 230, 230), grey(82, 82, 82);
    struct Case {
        const char *name;
        int state;
        bool enabled, pressed, highlighted;
        QColor fill;
        bool tick;
    };
    // Only a plain checked state, enabled and not pressed, gives a tick; hovering changes neither
    // the fill nor the mark.
    const Case cases[] = {
        {"unchecked", 0, true, false, false, face, false},
        {"checked", 1, true, false, false, face, true},
        {"checked, hovered", 1, true, false, true, face, true},
        {"checked, pressed: no mark", 1, true, true, false, face, false},
        {"indeterminate: no mark", 2, true, false, false, face, false},
        {"state out of range counts as indeterminate", 7, true, false, false, face, false},
        {"disabled, checked: plain grey", 1, false, false, false, grey, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingGraphics g;
        // Mind the argument order: highlighted comes before the state, enabled and pressed after
        // it, unlike the fields of Case.
        EXPECT_TRUE(CMyVisualManagerWindows7Ex::DrawCheckBox(g, box, c.highlighted, c.state, c.enabled, c.pressed));
        // Exactly one fill is allowed. One pixel off each side of the 13-pixel box leaves 11.
        EXPECT_EQ(fillsOf(g), (std::vector<Fill> {{QRect(1, 1, 11, 11), c.fill}}));
        std::vector<QPolygonF> ticks;
        for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::GdiLines))
            if (p.pen && p.pen->color == mark)
                ticks.push_back(p.points);
        // This has to stop the test on a mismatch, because ticks[0] is read below.
        ASSERT_EQ(ticks.size(), c.tick ? 1u : 0u);
        if (c.tick) {
            // Down from the left to the lowest point, then up to the top right, inside the face.
            ASSERT_EQ(ticks[0].size(), 3);
            // y grows downwards, so a greater y means a lower point.
            EXPECT_GT(ticks[0][1].y(), ticks[0][0].y());
            EXPECT_LT(ticks[0][2].y(), ticks[0][0].y());
            EXPECT_TRUE(QRectF(1, 1, 11, 11).contains(ticks[0].boundingRect()));
        }
    }
}

TEST(VisualManager, HeaderItemsDividersSeparatorsAndFrames)
{
    using VM = CMyVisualManagerWindows7Ex;
    const QColor inactive(89, 89, 89), active(51, 51, 51), core(33, 33, 33), black(0, 0, 0);
    struct Case {
        const char *name;
        // The generic lambdas in the table are stored behind one signature, so functions with
        // different parameters can share a single loop.
        std::function<void(platform::Graphics &)> draw;
        // The fills in drawing order: where there are two, the rim colour covers the whole area
        // first and the core is painted over its middle.
        std::vector<Fill> fills;
    };
    // A header item at x 80, 60 wide, is filled from 81 with width 59, while one at x 0 keeps its
    // full width. A 6-pixel divider leaves a core of 6 - 2 = 4. In the desktop case the right edge
    // stays at 106 and the left moves to -20, so the width is 126 and the core 124 from -19.
    const Case cases[] = {
        {"first header item: no gap",
         [](auto &g) { VM::OnDrawHeaderCtrlBorder(g, QRect(0, 0, 80, 20), false, false); },
         {{QRect(0, 0, 80, 20), inactive}}},
        {"next header item, pressed: one-pixel gap",
         [](auto &g) { VM::OnDrawHeaderCtrlBorder(g, QRect(80, 0, 60, 20), true, false); },
         {{QRect(81, 0, 59, 20), active}}},
        {"header item, hovered",
         [](auto &g) { VM::OnDrawHeaderCtrlBorder(g, QRect(80, 0, 60, 20), false, true); },
         {{QRect(81, 0, 59, 20), GetGlobalData().clrBarDkShadow}}},
        {"vertical divider: rim left and right",
         [](auto &g) { VM::OnDrawPaneDivider(g, QRect(100, 0, 6, 50), VM::Alignment::Left, 100); },
         {{QRect(100, 0, 6, 50), black}, {QRect(101, 0, 4, 50), core}}},
        {"horizontal divider: rim top and bottom",
         [](auto &g) { VM::OnDrawPaneDivider(g, QRect(0, 40, 90, 4), VM::Alignment::Bottom, 0); },
         {{QRect(0, 40, 90, 4), black}, {QRect(0, 41, 90, 2), core}}},
        {"divider right of the desktop's left edge reaches out to it",
         [](auto &g) { VM::OnDrawPaneDivider(g, QRect(100, 0, 6, 50), VM::Alignment::Right, -20); },
         {{QRect(-20, 0, 126, 50), black}, {QRect(-19, 0, 124, 50), core}}},
        {"floating frame",
         [](auto &g) { VM::OnDrawMiniFrameBorder(g, QRect(0, 0, 40, 30)); },
         {{QRect(0, 0, 40, 30), core}, {QRect(1, 1, 38, 28), black}}},
        {"popup menu bar",
         [](auto &g) { VM::OnFillBarBackground(g, QRect(0, 0, 10, 10), true); },
         {{QRect(0, 0, 10, 10), QColor(43, 43, 43)}}},
        {"other bar",
         [](auto &g) { VM::OnFillBarBackground(g, QRect(0, 0, 10, 10), false); },
         {{QRect(0, 0, 10, 10), QColor(51, 51, 51)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingGraphics g;
        c.draw(g);
        // The whole list is compared, so an extra fill fails just as a missing or misplaced one
        // does.
        EXPECT_EQ(fillsOf(g), c.fills);
    }

    // A pane caption is black with a white title, active or not.
    for (bool activeCaption : {true, false}) {
        platform::RecordingGraphics g;
        // The title colour comes back as the result, for the caller to draw the text with.
        EXPECT_EQ(VM::OnDrawPaneCaption(g, QRect(0, 0, 100, 20), activeCaption), QColor(Qt::white));
        EXPECT_EQ(fillsOf(g), (std::vector<Fill> {{QRect(0, 0, 100, 20), black}}));
    }

    // Separators: a one-pixel RGB(30,30,30) line at left + w/2 - 1 (top + h/2 - 1) over the bar.
    struct Sep {
        QRect rect;
        // The separator runs across its bar: a horizontal bar gets a vertical line, and the other
        // way round.
        bool horizontalBar;
        QPolygonF line;
    };
    // For the first, 10 + 8 / 2 - 1 = 13, running from y 4 to 4 + 20 = 24. For the second, 4 + 7 /
    // 2 - 1 = 6 with whole-number division, running from x 10 to 40.
    const Sep seps[] = {
        {QRect(10, 4, 8, 20), true, QPolygonF({QPointF(13, 4), QPointF(13, 24)})},
        {QRect(10, 4, 30, 7), false, QPolygonF({QPointF(10, 6), QPointF(40, 6)})},
    };
    for (const Sep &s : seps) {
        platform::RecordingGraphics g;
        VM::OnDrawSeparator(g, s.rect, s.horizontalBar);
        const auto lines = g.ofKind(Primitive::Kind::GdiLines);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].points, s.line);
        EXPECT_EQ(lines[0].pen->color, QColor(30, 30, 30));
        EXPECT_FLOAT_EQ(lines[0].pen->width, 1);
    }
}

TEST(VisualManager, StyleDrawsQtCheckBoxesAndHeaders)
{
    // Declared before the widgets so that it outlives them: setStyle does not take ownership of
    // the style.
    CMyVisualManagerWindows7Ex style;
    EXPECT_EQ(style.standardPalette().color(QPalette::Window), QColor(51, 51, 51));

    QCheckBox box(QStringLiteral("Checked"));
    box.setStyle(&style);
    box.setChecked(true);
    box.resize(120, 24);
    // grab renders the widget without showing it. The coordinates below are used directly as image
    // pixels, which takes a device pixel ratio of 1.
    const QImage image = box.grab().toImage();
    QStyleOptionButton option;
    option.initFrom(&box);
    // The style itself is asked where the indicator lies, so the test does not depend on its
    // margins.
    const QRect indicator = style.subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    int marked = 0;
    // Counts the pixels of exactly the mark colour. Blended edge pixels don't count, so the check
    // asks for a minimum and not for an exact shape.
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.right(); ++x)
            marked += QColor(image.pixel(x, y)) == QColor(230, 230, 230);
    EXPECT_GE(marked, 8) << "the tick of a checked box";
    // One pixel in from the corner is where the face begins, past the edge of the box.
    EXPECT_EQ(QColor(image.pixel(indicator.topLeft() + QPoint(1, 1))), QColor(13, 13, 13));

    QHeaderView header(Qt::Horizontal);
    // Two columns give the header two sections; the single row plays no part in it.
    QStandardItemModel model(1, 2);
    header.setModel(&model);
    header.setStyle(&style);
    header.resize(200, 24);
    // Puts the start of the second section at x = 80, which the pixel checks below rely on.
    header.resizeSection(0, 80);
    const QImage strip = header.grab().toImage();
    // The gap at the second section's left shows the header's own background, not the face.
    EXPECT_EQ(QColor(strip.pixel(2, 2)), QColor(89, 89, 89));
    EXPECT_NE(QColor(strip.pixel(80, 2)), QColor(89, 89, 89));
    // Past the gap the second section has the same face as the first, so the pixel at 80 differs
    // because of the gap alone.
    EXPECT_EQ(QColor(strip.pixel(83, 2)), QColor(89, 89, 89));
}

TEST(VisualManager, ADisabledMenuItemIsDrawnOnceInGrey)
{
    // An etched text (a light copy one pixel off, then the grey one) read as a doubled ghost.
    CMyVisualManagerWindows7Ex style;
    // Qt's own drawing code asks for this hint before adding the light copy, so 0 turns the
    // etching off wherever the style falls back on it.
    EXPECT_EQ(style.styleHint(QStyle::SH_EtchDisabledText), 0);
    CMyPopupMenu menu;
    menu.setStyle(&style);
    MenuSpec spec;
    spec.AppendItem(1, QStringLiteral("Paste"), false, false);
    menu.Fill(spec);
    // Gives the menu its size without showing it; the item's geometry and the grabbed image both
    // depend on it.
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    // The item without the menu's frame (its outer line is a lighter grey).
    const QRect item = menu.actionGeometry(menu.actions().front()) & menu.rect().adjusted(3, 3, -3, -3);
    // Lightness runs from 0 to 255 and reduces a colour to one number, so pixels can be compared
    // with the text colour by brightness.
    const int grey = GetGlobalData().clrGrayedText.lightness();
    // Starts at the darkest value, so an item area without pixels would fail the lower bound at
    // the end.
    int brightest = 0;
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = item.left(); x <= item.right(); ++x)
            brightest = std::max(brightest, QColor(image.pixel(x, y)).lightness());
    // The grey text over the dark fill: nothing lighter than the grey itself.
    EXPECT_LE(brightest, grey);
    // Thin smoothed letters may not reach the full grey, so a brightest pixel up to 40 steps
    // darker still passes.
    EXPECT_GE(brightest, grey - 40); // and the text is there
}
