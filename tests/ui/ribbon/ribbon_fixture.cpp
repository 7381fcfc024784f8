/*
 * Builds the sample ribbon that the UI tests share and drives the mouse on it. TestImages paints
 * the image strips and TestTable lists the rows; ShowTableRibbon hands both to the table builder,
 * shows the frame, then lays the bar out and refreshes its command states. ClickElement relies on
 * that order, because it refuses an element that has no widget or an empty rectangle.
 */
#include "ribbon_fixture.h"

// Qt
#include <QPainter>
// Local
#include "ui/ribbon/my_ribbon_category.h"

namespace ribbontest {

RibbonImageStrips TestImages()
{
    RibbonImageStrips images;
    images.small = QImage(16 * 8, 16, QImage::Format_ARGB32);
    images.large = QImage(32 * 8, 32, QImage::Format_ARGB32);
    for (int i = 0; i < 8; ++i) {
        const QColor c = QColor::fromHsv(i * 45, 180, 230);
        // Each painter is a temporary that ends with its statement, so none is still active on an
        // image when the strips are returned. For i = 3 the small square starts at x = 50 and has
        // hue 135.
        QPainter(&images.small).fillRect(i * 16 + 2, 2, 12, 12, c);
        QPainter(&images.large).fillRect(i * 32 + 4, 4, 24, 24, c);
    }
    return images;
}

std::vector<RibbonTableRow> TestTable()
{
    using K = RibbonTableRow::Kind;
    MenuSpec presets;
    presets.AppendItem(kPreset1, QStringLiteral("Lung\tF1")).AppendSeparator().AppendItem(kPreset2,
                                                                                         QStringLiteral("Bone"));
    std::vector<RibbonTableRow> rows;
    // The rows are flat and their order is the structure: a Category row opens a category, a Panel
    // row opens a panel in it, and the elements that follow belong to that panel. Moving a row
    // moves its element to another panel.
    rows.push_back({K::Category, kViewerKey, QStringLiteral("Viewer\nV")});
    rows.push_back({K::Panel, 0, QStringLiteral("View\nZV")});
    rows.push_back({K::Large, kZoom, QStringLiteral("Zoom\nZ"), 0, 0, QStringLiteral("Zoom"),
                    QStringLiteral("Zoom the image")});
    rows.push_back({K::Large, kPan, QStringLiteral("Pan\nN"), 1, 1});
    rows.push_back({K::Split, kWindowLevel, QStringLiteral("Window Level\nW"), 2, 2, {}, {}, 0, presets});
    // The row itself looks like any other large button; it is greyed because TestFrame starts with
    // kDisabled in its disabled set and answers the state query from it.
    rows.push_back({K::Large, kDisabled, QStringLiteral("Locked\nL"), 7, 7});
    rows.push_back({K::Panel, 0, QStringLiteral("Image\nZI")});
    rows.push_back({K::Small, kFlip, QStringLiteral("Flip\nF"), 3});
    rows.push_back({K::Check, kShowInfo, QStringLiteral("Show Info\nI")});
    rows.push_back({K::Combo, kLayout, QStringLiteral("Layout\nY"), -1, -1, {}, {}, 80, {},
                    {"1x1", "1x2", "2x2", "2x3", "3x3", "4x4"}});
    rows.push_back({K::Panel, 0, QStringLiteral("Study\nZS")});
    rows.push_back({K::Slider, kZoomSlider, QStringLiteral("Zoom level\nS"), -1, -1, {}, {}, 100});
    rows.push_back({K::DateTime, kStudyDate, QStringLiteral("Date\nD"), -1, -1, {}, {}, 140});
    rows.push_back({K::Category, kPrintKey, QStringLiteral("Print\nP")});
    rows.push_back({K::Panel, 0, QStringLiteral("Film\nZF")});
    rows.push_back({K::Large, kPrint, QStringLiteral("Print\nR"), 4, 4});
    rows.push_back({K::Small, kPrintSetup, QStringLiteral("Setup\nU"), 5});
    rows.push_back({K::Hidden, kHiddenCmd, QStringLiteral("Hidden"), 6, 6});
    return rows;
}

void ShowTableRibbon(TestFrame &frame, int width)
{
    const std::vector<RibbonTableRow> rows = TestTable();
    BuildRibbonFromTable(*frame.bar, rows, TestImages());
    frame.bar->GetApplicationButton().SetText(QStringLiteral("File\nF"));
    frame.resize(width, 300);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // The layout gives the elements the rectangles that ClickElement needs.
    frame.bar->ForceRecalcLayout();
    frame.bar->UpdateCommandStates();
}

void ClickElement(CMyRibbonBaseElement *element, QPoint at)
{
    // A failed ASSERT leaves only this function, so the calling test goes on without the click
    // having been sent.
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->DisplayWidget(), nullptr);
    ASSERT_FALSE(element->GetRect().isEmpty()) << element->GetText().toStdString();
    // Only x is tested for "no point given", so a point with a negative x also means the centre.
    const QPoint p = at.x() < 0 ? element->GetRect().center() : at;
    QTest::mouseMove(element->DisplayWidget(), p);
    QTest::mouseClick(element->DisplayWidget(), Qt::LeftButton, {}, p);
}

} // namespace ribbontest
