// The display configuration picture and page, each shown with a parent of its own over scripted
// monitors: the monitors drawn to scale, the custom rectangles judged and drawn, the page's
// refusals, restart answer and validity check.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QPushButton>
#include <QTest>
// Local
#include "app/desktop_geometry.h"
#include "app/process_objects.h"
#include "frames/viewer/display_setting_geometry.h"
#include "frames/viewer/my_display_setting_ctrl.h"
#include "frames/viewer/my_preset_display_config_page.h"
#include "platform/message.h"
#include "platform/message_box_service.h"
#include "platform/recording_graphics.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"

namespace {

// The list serves as both the monitors and their work areas, so no task bar is taken off. The
// first monitor is the primary one and gives the main work area; an empty list gives primary index
// -1 and leaves WorkArea at its default.
void setMonitors(std::vector<DesktopRect> monitors)
{
    DesktopGeometry desktop;
    desktop.Monitors = monitors;
    desktop.WorkAreas = monitors;
    if (!monitors.empty())
        desktop.WorkArea = monitors.front();
    desktop.PrimaryMonitor = monitors.empty() ? -1 : 0;
    SetDesktopGeometryOverride(desktop);
}

// Puts the scripted monitors in force for one scope and lifts the override at its end, so a later
// test does not inherit them. Declare it before the page: the page is then built under these
// monitors and destroyed before they go.
struct DesktopScope {
    explicit DesktopScope(std::vector<DesktopRect> monitors) { setMonitors(std::move(monitors)); }
    ~DesktopScope() { SetDesktopGeometryOverride(std::nullopt); }
};

// Saves a picture only when the environment variable names a folder; in an ordinary run it does
// nothing. The result of the save is not checked, so a failed write does not fail the test.
void keep(QWidget *widget, const char *name)
{
    const QString folder = qEnvironmentVariable("ZAVRIX_SETTINGS_SCREENSHOTS");
    if (!folder.isEmpty())
        widget->grab().save(QDir(folder).filePath(QLatin1String(name)));
}

// The control is a member, not a heap object, so the order of declaration matters: it is destroyed
// before its parent and leaves the parent's child list in time. The other way round, the parent
// would delete an object it did not allocate.
struct ShownControl {
    explicit ShownControl(QSize size)
    {
        parent.resize(size);
        control.setGeometry(QRect(QPoint(0, 0), size));
        parent.show();
        // Waits until the window is really on screen, so the control has had its resize before a
        // test asks for drawn positions.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    QWidget parent;
    CMyDisplaySettingCtrl control {&parent};
};

// A page with the process objects and the scripted message boxes it runs under. Those two are
// declared first, so they exist while the page is built and outlive it; refusals are then recorded
// in boxes.calls.
struct ShownPage {
    ShownPage()
    {
        parent.resize(900, 500);
        page.resize(900, 500);
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // Rows are found by the number stored as their data, not by their label, because labels carry
    // monitor values such as "Width (1920)".
    CMyPropertyGridProperty *row(int id) const { return page.Grid()->FindItemByData(quintptr(id)); }
    // The change as the grid reports a pick or a spin.
    void set(int id, const QVariant &value)
    {
        CMyPropertyGridProperty *p = row(id);
        // A missing row ends only this helper; the calling test records the failure and goes on.
        ASSERT_NE(p, nullptr) << id;
        p->SetValue(value);
        // The new value is already in the row when the page hears of the change, so a refusal has
        // to write the old value back.
        page.Grid()->OnPropertyChanged(p);
    }
    // Enters a rectangle as four separate edits, each judged by the page on its own. The size goes
    // in before the position, and the width must be at least 160 or that edit is put back.
    void setRect(int display, platform::Rect r)
    {
        // Each display has a block of a thousand: X at +0, Y at +100, width at +200, height at
        // +300. Display 1 gives 3000, so its width is row 3200.
        const int d = 1000 * (display + 2);
        set(d + 200, r.width());
        set(d + 300, r.height());
        set(d, r.left);
        set(d + 100, r.top);
    }
    ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    QWidget parent;
    CMyPresetDisplayConfigPage page {&parent};
};

} // namespace

TEST(DisplaySettingCtrl, LaysTheMonitorsOutToScaleAndCentred)
{
    const struct {
        const char *name;
        DisplayRects monitors;
        QSize client;
        std::vector<QRectF> drawn;
    } cases[] = {
        {"one 1920 x 1040 monitor in 300 x 300: a 100-pixel cell, centred",
         {platform::Rect(0, 0, 1920, 1040)}, QSize(300, 300), {QRectF(100, 100, 100, 100)}},
        {"two side by side in 400 x 300: touching, centred as a pair",
         {platform::Rect(0, 0, 1920, 1080), platform::Rect(1920, 0, 3840, 1080)}, QSize(400, 300),
         {QRectF(100, 100, 100, 100), QRectF(200, 100, 100, 100)}},
        {"no monitor: nothing", {}, QSize(300, 300), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DrawnRects drawn;
        ASSERT_TRUE(LayoutMonitors(c.monitors, c.client, drawn));
        // All four slots are compared: those past the expected list must be empty rectangles,
        // which is the whole check in the case without monitors.
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(drawn[k], k < c.drawn.size() ? c.drawn[k] : QRectF()) << k;
    }
    DrawnRects untouched;
    // A client area with no width cannot be laid out, and the call says so by returning false.
    EXPECT_FALSE(LayoutMonitors({platform::Rect(0, 0, 10, 10)}, QSize(0, 300), untouched));
    // Sizes taken from data: a zero-width, a huge and a negative monitor lay out without a crash.
    DrawnRects odd;
    EXPECT_TRUE(LayoutMonitors({platform::Rect(-100000, -5, 0, 100000), platform::Rect(0, 0, 100000, 1)},
                               QSize(300, 300), odd));
}

// Monitors and client size repeat the pair from the layout test, so monitor 0 is drawn at 100 to
// 200 across and monitor 1 at 200 to 300, both 100 to 200 down. Rectangles go in as desktop
// coordinates and come back as drawn pixels.
TEST(DisplaySettingCtrl, JudgesCustomRectanglesByTheirCorners)
{
    const DisplayRects monitors = {platform::Rect(0, 0, 1920, 1080), platform::Rect(1920, 0, 3840, 1080)};
    ShownControl s(QSize(400, 300));
    CMyDisplaySettingCtrl &c = s.control;
    c.SetMonitorRect(0, monitors[0]);
    c.SetMonitorRect(1, monitors[1]);
    // Equal to the second monitor: taken through its top-left corner.
    EXPECT_TRUE(c.SetCustomRect(1, monitors[1]));
    EXPECT_EQ(c.GetCustomRect(1), platform::Rect(200, 100, 300, 200));
    // Left of every monitor: refused, drawn unscaled from monitor 0's place.
    EXPECT_FALSE(c.SetCustomRect(0, platform::Rect(-500, 0, -100, 100)));
    // A refusal still stores the rectangle. Monitor 0's drawn corner (100, 100) is simply added:
    // -500 + 100 = -400 and -100 + 100 = 0.
    EXPECT_EQ(c.GetCustomRect(0), platform::Rect(-400, 100, 0, 200));
    // Only the top-right corner inside monitor 0: taken, scaled by monitor 0 (19.2 by 10.8).
    EXPECT_TRUE(c.SetCustomRect(0, platform::Rect(-960, 540, 960, 2160)));
    // Across, -960 / 19.2 + 100 = 50 and 960 / 19.2 + 100 = 150; down, 540 / 10.8 + 100 = 150 and
    // 2160 / 10.8 + 100 = 300. The part outside the monitor is not clipped.
    EXPECT_EQ(c.GetCustomRect(0), platform::Rect(50, 150, 150, 300));
    // Index outside 0..3: ignored.
    EXPECT_FALSE(c.SetCustomRect(4, monitors[0]));
    EXPECT_EQ(c.GetCustomRect(7), platform::Rect());
}

// Everything is set while the control has no proper size yet. It must keep the desktop coordinates
// and work out the drawn places once the real size arrives.
TEST(DisplaySettingCtrl, RectanglesGivenBeforeTheFirstResizeAreDrawnAfterIt)
{
    QWidget parent;
    CMyDisplaySettingCtrl c(&parent);
    c.SetMainDisplay(0);
    c.SetMonitorRect(0, platform::Rect(0, 0, 1920, 1040));
    c.SetCustomLayout(true);
    c.SetCustomRect(1, platform::Rect(0, 0, 1920, 1040));
    parent.resize(300, 300);
    c.setGeometry(0, 0, 300, 300);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_EQ(c.DrawnMonitors()[0], QRectF(100, 100, 100, 100));
    EXPECT_EQ(c.GetCustomRect(1), platform::Rect(100, 100, 200, 200));

    // The recorder keeps each drawing call as a primitive, so colours, order and places can be
    // checked without comparing pixels.
    platform::RecordingGraphics g;
    c.Draw(g);
    const auto fills = g.ofKind(platform::Primitive::Kind::GdiFill);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].brush->color, QColor(242, 242, 242));
    std::vector<QColor> filled;
    // A rectangle may carry a brush, a pen or both, so the two are checked apart. The custom
    // rectangle covers the monitor exactly, which is why one expected outline serves for all.
    for (const auto &p : g.ofKind(platform::Primitive::Kind::Rectangle)) {
        if (p.brush)
            filled.push_back(p.brush->color);
        if (p.pen) {
            EXPECT_EQ(p.pen->color, QColor(48, 48, 48));
            EXPECT_EQ(p.pen->width, 2.0f);
            EXPECT_EQ(p.rect, QRectF(100, 100, 100, 100));
        }
    }
    // The order counts: the grey monitor is filled first and the half-transparent green custom
    // rectangle over it, so the monitor still shows through.
    EXPECT_EQ(filled, std::vector<QColor>({QColor(218, 218, 218), QColor(0, 255, 0, 96)}));
    const auto texts = g.ofKind(platform::Primitive::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Main\r\nDisplay"));
    EXPECT_TRUE(texts[0].font.bold);
    EXPECT_EQ(texts[0].font.size, 12.0f);
    EXPECT_NEAR(texts[0].rect.bottom(), 200 - 5, 0.01) << "5 pixels above the monitor's bottom";
    EXPECT_NEAR(texts[0].rect.center().x(), 150, 0.01);
    // The label counts from one: custom rectangle index 1 reads "2".
    EXPECT_EQ(texts[1].text, QStringLiteral("2"));
    EXPECT_EQ(texts[1].font.size, 9.0f);
    EXPECT_NEAR(texts[1].rect.center().x(), 150, 0.01);
    EXPECT_NEAR(texts[1].rect.center().y(), 150, 0.01);
    // Custom layout off: the rectangles are not drawn.
    c.SetCustomLayout(false);
    platform::RecordingGraphics off;
    c.Draw(off);
    // The one text left is the main display's label, which does not depend on the custom layout.
    EXPECT_EQ(off.ofKind(platform::Primitive::Kind::Text).size(), 1u);
}

TEST(DisplayConfigPage, OneMonitorRefusesTwoScreensUnlessCustomised)
{
    const DesktopScope desktop({{0, 0, 1920, 1080}});
    ShownPage s;
    CMyPresetDisplayConfigPage &p = s.page;
    EXPECT_EQ(p.Grid()->objectName(), QStringLiteral("id1147"));
    EXPECT_EQ(p.ResetButton()->objectName(), QStringLiteral("id1125"));
    EXPECT_FALSE(p.IsRestartRequired()) << "a fresh page";
    EXPECT_EQ(s.row(2200)->GetName(), QStringLiteral("Width (1920)"));
    EXPECT_EQ(s.row(5000)->GetName(), QStringLiteral("X (0)")) << "no fourth monitor";
    EXPECT_FALSE(s.row(2000)->IsEnabled());

    // Two screens need a second monitor while custom layout is off. The refusal shows one warning,
    // returns the row to "1" and leaves the record at its defaults.
    s.set(1000, QStringLiteral("2"));
    ASSERT_EQ(s.boxes.calls.size(), 1u);
    EXPECT_EQ(s.boxes.calls[0].text,
              QStringLiteral("You cannot use the selected display layout under current environment.\r\n"
                             "Please connect additional monitor or split display resolutions."));
    // The mask picks the icon out of the box type, so the button flags do not matter here.
    EXPECT_EQ(s.boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
    EXPECT_EQ(s.row(1000)->GetValue().toString(), QStringLiteral("1"));
    EXPECT_EQ(p.GetEdited(), _DISPLAY_CONFIG_());
    EXPECT_FALSE(p.IsRestartRequired());

    s.set(1200, QStringLiteral("Yes"));
    EXPECT_TRUE(p.GetEdited().EnableCustomLayout);
    EXPECT_TRUE(p.IsRestartRequired());
    EXPECT_TRUE(s.row(2000)->IsEnabled());
    // The run ends on 3, not 1, so that the reset to 1 after switching custom layout off can be
    // seen.
    for (const char *type : {"4", "3", "2", "1", "3"}) {
        s.set(1000, QString::fromLatin1(type));
        EXPECT_EQ(p.GetEdited().DisplayLayoutType, QString::fromLatin1(type).toInt());
        // Every accepted change but the protocol's own puts the first offered protocol in force.
        CMyPropertyGridProperty *protocol = s.row(1100);
        ASSERT_GT(protocol->GetOptionCount(), 0);
        EXPECT_EQ(protocol->GetValue().toString(), protocol->GetOption(0));
    }
    // Still the single warning from the start: with custom layout on, none of the five layout
    // changes raised a box.
    EXPECT_EQ(s.boxes.calls.size(), 1u);
    // Switching custom layout back resets the layout type to "1".
    s.set(1200, QStringLiteral("no"));
    EXPECT_FALSE(p.GetEdited().EnableCustomLayout);
    EXPECT_EQ(p.GetEdited().DisplayLayoutType, 1);
    EXPECT_EQ(s.row(1000)->GetValue().toString(), QStringLiteral("1"));
    EXPECT_FALSE(s.row(2000)->IsEnabled());
    EXPECT_FALSE(p.IsModified()) << "the page's rows never count as a change";
}

// Two kinds of refusal are told apart: a width below 160 goes back without a word, while a
// rectangle outside the monitors goes back with an error box.
TEST(DisplayConfigPage, RectangleRowsAreCheckedAndRefusalsPutTheOldValueBack)
{
    const DesktopScope desktop({{0, 0, 1920, 1080}});
    ShownPage s;
    CMyPresetDisplayConfigPage &p = s.page;
    s.set(1200, QStringLiteral("Yes"));
    s.set(2200, 159);
    EXPECT_EQ(s.row(2200)->GetValue().toInt(), 0) << "below 160: put back silently";
    EXPECT_TRUE(s.boxes.calls.empty());
    s.set(2200, 160);
    // The record holds edges, not sizes: left 0 plus width 160 gives Right 160.
    EXPECT_EQ(p.GetEdited().CustomizedDisplays[0].Right, 160);
    s.setRect(0, platform::Rect(0, 0, 500, 300));
    EXPECT_EQ(p.GetEdited().CustomizedDisplays[0], (DisplayRect {0, 0, 500, 300}));
    // In no monitor: refused with a message, the old value back, the record unchanged.
    s.set(2000, -5000);
    ASSERT_EQ(s.boxes.calls.size(), 1u);
    EXPECT_EQ(s.boxes.calls[0].text, QStringLiteral("Failed to change customized display resolution."));
    EXPECT_EQ(s.boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
    EXPECT_EQ(s.row(2000)->GetValue().toInt(), 0);
    EXPECT_EQ(p.GetEdited().CustomizedDisplays[0], (DisplayRect {0, 0, 500, 300}));
    // A height has no lower bound of its own; width 100,000 stays a rectangle in the monitor.
    s.set(2300, 1);
    EXPECT_EQ(p.GetEdited().CustomizedDisplays[0].Bottom, 1);
    s.set(2200, 100000);
    EXPECT_EQ(p.GetEdited().CustomizedDisplays[0].Right, 100000);
}

TEST(DisplayConfigPage, CustomLayoutValidityResetAndTheDrawnRectangleMessage)
{
    const DesktopScope desktop({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}});
    {
        ShownPage s;
        CMyPresetDisplayConfigPage &p = s.page;
        s.set(1200, QStringLiteral("Yes"));
        s.setRect(0, platform::Rect(0, 0, 1920, 1080));
        // Display 1 starts at 1900 while display 0 ends at 1920, so they overlap by 20 pixels and
        // the layout is not valid.
        s.setRect(1, platform::Rect(1900, 0, 3820, 1080));
        EXPECT_FALSE(p.IsCustomDisplayLayoutValid());
        // Starting exactly at 1920 only touches display 0's right edge, and touching is allowed.
        s.set(3000, 1920);
        EXPECT_TRUE(p.IsCustomDisplayLayoutValid());
        s.set(1200, QStringLiteral("No"));
        s.set(3000, 1000);
        EXPECT_TRUE(p.IsCustomDisplayLayoutValid()) << "custom layout off";
        keep(&p, "65-display-config-page.png");

        // Reset: the monitors' own areas, layout 1, custom off; a restart is asked.
        QTest::mouseClick(p.ResetButton(), Qt::LeftButton);
        EXPECT_EQ(p.GetEdited().CustomizedDisplays[1], (DisplayRect {1920, 0, 3840, 1080}));
        // There are only two monitors, so the reset leaves the third display's rectangle empty.
        EXPECT_EQ(p.GetEdited().CustomizedDisplays[2], DisplayRect());
        EXPECT_FALSE(p.GetEdited().EnableCustomLayout);
        EXPECT_TRUE(p.IsRestartRequired());

        // The drawn rectangle into the rows: -1 nothing, 7 addresses display 1.
        EXPECT_EQ(platform::sendMessage(&p, {CMyPresetDisplayConfigPage::kMsgTakeDrawnRect, quintptr(-1), 0}), 0);
        EXPECT_EQ(platform::sendMessage(&p, {CMyPresetDisplayConfigPage::kMsgTakeDrawnRect, 7, 0}), 1);
        // Index 0 is the display the message calls 1. The rectangle is in the control's pixels, so
        // the rows take drawn numbers while the record keeps its desktop ones.
        const platform::Rect drawn = p.Control()->GetCustomRect(0);
        EXPECT_EQ(s.row(2000)->GetValue().toInt(), drawn.left);
        EXPECT_EQ(s.row(2200)->GetValue().toInt(), drawn.width());
        EXPECT_EQ(p.GetEdited().CustomizedDisplays[0], (DisplayRect {0, 0, 1920, 1080})) << "record untouched";
    }
    {
        // An empty display 2 leaves display 3 unchecked against display 1.
        ShownPage s;
        s.set(1200, QStringLiteral("Yes"));
        s.setRect(0, platform::Rect(0, 0, 1920, 1080));
        s.setRect(2, platform::Rect(1900, 0, 3820, 1080));
        EXPECT_TRUE(s.page.IsCustomDisplayLayoutValid());
        s.set(1200, QStringLiteral("Yes"));
        keep(&s.page, "65-display-config-custom.png");
    }
}

TEST(DisplayConfigPage, NoOrFiveMonitorsBuildWithoutACrash)
{
    for (const auto &monitors : {std::vector<DesktopRect>(),
                                 std::vector<DesktopRect>({{0, 0, 100, 100},
                                                           {100, 0, 200, 100},
                                                           {200, 0, 300, 100},
                                                           {300, 0, 400, 100},
                                                           {400, 0, 500, 100}})}) {
        const DesktopScope desktop(monitors);
        ShownPage s;
        // The page keeps the full list of monitors, the fifth included, even though it offers rows
        // for four displays.
        EXPECT_EQ(s.page.RealMonitors().size(), monitors.size());
        // Row 5300 is the height of the fourth display, index 3: 1000 * (3 + 2) + 300. It exists
        // even without monitors.
        EXPECT_NE(s.row(5300), nullptr);
        platform::RecordingGraphics g;
        s.page.Control()->Draw(g);
        // Five monitors give eight rectangles, two for each of the four drawing slots; the fifth
        // monitor is not drawn.
        EXPECT_EQ(g.ofKind(platform::Primitive::Kind::Rectangle).size(), monitors.empty() ? 0u : 8u);
    }
}
