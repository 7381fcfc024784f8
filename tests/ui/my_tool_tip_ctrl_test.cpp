// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QToolTip>
// Local
#include "app/desktop_geometry.h"
#include "platform/recording_graphics.h"
#include "ui/my_tool_tip_ctrl.h"

using platform::Primitive;

namespace {

// Two 1920 x 1080 monitors side by side, each with a 40-pixel panel at the bottom.
struct TwoMonitors {
    // The override is global state, so a test needs this as a named local declared before the
    // tooltip is placed; it stays in force until the end of that scope.
    TwoMonitors()
    {
        DesktopGeometry desktop;
        desktop.WorkArea = {0, 0, 1920, 1040};
        desktop.Monitors = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
        // The bottom edge is 1080 - 40 = 1040 on both monitors, and the entries run in the same
        // order as Monitors.
        desktop.WorkAreas = {{0, 0, 1920, 1040}, {1920, 0, 3840, 1040}};
        SetDesktopGeometryOverride(desktop);
    }
    // Clearing the override keeps the made-up desktop from reaching tests that run later in the
    // same process.
    ~TwoMonitors() { SetDesktopGeometryOverride(std::nullopt); }
};

} // namespace

TEST(ToolTip, PlacedInsideTheWorkAreaOfItsMonitor)
{
    TwoMonitors desktop;
    CMyToolTipCtrl tip;
    tip.SetLabel(QStringLiteral("Zoom"));
    tip.SetDescription(QStringLiteral("Zoom the image in and out"));
    // The size depends on the font of the machine, so the expected places are worked out from it
    // instead of being written as fixed numbers.
    const QSize size = tip.ComputeSize();
    struct Case {
        const char *name;
        QPoint cursor;
        QPoint expected;
        bool moved;
    };
    // Opening place: 16 below the cursor; cursor height 32.
    const Case cases[] = {
        {"middle of the first monitor", QPoint(500, 500), QPoint(500, 516), false},
        {"bottom: above the cursor", QPoint(500, 1030), QPoint(500, 1030 - size.height() - 1), true},
        {"right edge: ends a pixel before it", QPoint(1900, 500), QPoint(1920 - size.width() - 1, 516), true},
        {"second monitor, middle", QPoint(2500, 500), QPoint(2500, 516), false},
        {"second monitor, right edge", QPoint(3830, 500), QPoint(3840 - size.width() - 1, 516), true},
    };
    // One tooltip goes through all the cases, so a place left over from the previous case would
    // show as a failure. Example: at cursor y 1030 the opening place would be 1046, past the work
    // area's 1040, so the tip ends one pixel above the cursor instead.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The result tells whether the tip had to leave its opening place.
        EXPECT_EQ(tip.OnShow(c.cursor), c.moved);
        EXPECT_EQ(tip.geometry(), QRect(c.expected, size));
    }
    EXPECT_FALSE(tip.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(ToolTip, LightTextOnDarkGrey)
{
    CMyToolTipCtrl tip;
    tip.SetLabel(QStringLiteral("Window Level"));
    tip.SetDescription(QStringLiteral("Drag to change the window"));
    tip.SetParams({true, true, true});
    // Nothing shows this tip, so its size has to be set by hand before Draw.
    tip.resize(tip.ComputeSize());
    platform::RecordingGraphics g;
    tip.Draw(g);
    EXPECT_EQ(g.ofKind(Primitive::Kind::GdiFill).front().brush->color, QColor(41, 41, 41));
    EXPECT_EQ(g.ofKind(Primitive::Kind::GdiRectangle).front().pen->color, QColor(190, 190, 190));
    const auto texts = g.ofKind(Primitive::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Window Level"));
    // The label is bold here because a description follows it; the plain tip below checks the
    // other case.
    EXPECT_TRUE(texts[0].font.bold);
    EXPECT_EQ(texts[1].brush->color, QColor(230, 230, 230));
    EXPECT_GT(texts[1].rect.top(), texts[0].rect.top());
    // The separator between them.
    const auto lines = g.ofKind(Primitive::Kind::GdiLines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(lines[0].points[0].y(), texts[0].rect.top());
    EXPECT_LT(lines[0].points[0].y(), texts[1].rect.top());

    // Without a description: the label alone, regular.
    CMyToolTipCtrl plain;
    plain.SetLabel(QStringLiteral("Pan"));
    platform::RecordingGraphics h;
    plain.resize(plain.ComputeSize());
    plain.Draw(h);
    EXPECT_EQ(h.texts(), QStringList {QStringLiteral("Pan")});
    EXPECT_FALSE(h.ofKind(Primitive::Kind::Text).front().font.bold);

    // This changes the palette shared by the application's QToolTip windows, and it stays changed
    // after the test.
    CMyToolTipCtrl::ApplyToQtToolTips();
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(41, 41, 41));
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), QColor(230, 230, 230));
}
