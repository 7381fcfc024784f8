// The notice that a figure was refused stands off the values the cell shows and off where the
// user drew, and takes no click: the next click, on the notice's place, reaches the cell under
// it, as the window system routes it, and the notice goes.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTemporaryDir>
// Local
#include "anno/basic/anno_dist.h"
#include "anno/core/anno.h"
#include "application/annotation_families.h"
#include "general_cell_support.h"
#include "platform/clock.h"
#include "ui/my_notice_message_box.h"
#include "ui/toolkit_message_box_service.h"

using namespace generalcell;

namespace {

constexpr int kDistanceTool = 14; // the cell's style items
constexpr int kAngleTool = 17;

class RefusalNotice : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }
};

// Pressed at the first image point, moved through the others, released at the last.
void drag(Viewer &v, std::initializer_list<QPoint> points)
{
    QWidget *surface = v.window.cell()->Surface();
    QTest::mouseMove(surface, v.screenOf(*points.begin()));
    QTest::mousePress(surface, Qt::LeftButton, {}, v.screenOf(*points.begin()));
    for (const QPoint p : points)
        QTest::mouseMove(surface, v.screenOf(p));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, v.screenOf(*(points.end() - 1)));
}

// Where the window system sends a press at a screen point: to the notice where it shows there
// and takes input (it stays on top of the window), else to the window's widget there. (The
// offscreen platform answers with the top window whatever input it takes.)
QWidget *pressedAt(QPoint global, CMyNoticeMessageBox &notice, QWidget &window)
{
    if (notice.isVisible() && notice.geometry().contains(global)
        && !notice.windowFlags().testFlag(Qt::WindowTransparentForInput))
        return &notice;
    return window.childAt(window.mapFromGlobal(global));
}

} // namespace

TEST_F(RefusalNotice, StandsOffTheValuesAndLetsTheNextClickThroughToTheCell)
{
    platform::ManualClock clock;
    CMyNoticeMessageBox notice(&clock);
    ToolkitMessageBoxService service(&clock);
    service.SetNoticeBox(&notice);
    platform::MessageBoxService::install(&service);

    QTemporaryDir dir;
    Viewer v;
    // 150 x 100 pixels fitted at four screen pixels a pixel.
    ASSERT_TRUE(v.open(writeImage(dir.filePath("notice.dcm"), 150, 100, "0.2\\0.2"), QSize(608, 520)));
    QWidget *surface = v.window.cell()->Surface();
    ASSERT_TRUE(surface);
    // A distance across the image, its value on the window's middle row, where a notice stands
    // by default.
    v.window.cell()->SelectTool(kDistanceTool, QString());
    drag(v, {{35, 37}, {75, 37}, {115, 37}});
    ASSERT_EQ(v.container->GetAnnotationCount(), 1);
    surface->grab();
    // Its value's box as the cell shows it, on the screen.
    const auto *distance = dynamic_cast<const CAnnoDist *>(v.last());
    ASSERT_TRUE(distance);
    const QRect value = distance->GetLabelRect().toQRect().translated(surface->mapToGlobal(QPoint(0, 0)));
    ASSERT_FALSE(value.isEmpty());
    const int middle = v.window.frameGeometry().center().y();
    ASSERT_TRUE(value.top() <= middle && middle <= value.bottom()) << value.top() << " " << middle;

    // A distance one image pixel long, four screen pixels: refused, and said.
    drag(v, {{70, 85}, {71, 85}});
    EXPECT_EQ(v.container->GetAnnotationCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice.isVisible(); }, 2000));
    for (int wait : {0, 5, 10, 15, 20, 25})
        clock.advance(wait);
    EXPECT_EQ(notice.GetMessageText(),
              QStringLiteral("The figure was too small to keep. Draw it larger, or zoom in first."));
    const QRect shown = notice.geometry();
    EXPECT_FALSE(shown.intersects(value)) << "the notice at (" << shown.x() << ", " << shown.y() << ") "
                                          << shown.width() << " x " << shown.height() << " over the value at ("
                                          << value.x() << ", " << value.y() << ")";
    const QRect drawn(surface->mapToGlobal(v.screenOf({70, 85})), surface->mapToGlobal(v.screenOf({71, 85})));
    EXPECT_FALSE(shown.intersects(drawn.normalized()));

    // The next click, on the notice's middle over the cell, reaches the window under it there:
    // the angle tool takes it as its first point, and the notice goes.
    const QPoint at = shown.center();
    ASSERT_TRUE(QRect(surface->mapToGlobal(QPoint(0, 0)), surface->size()).contains(at));
    v.window.cell()->SelectTool(kAngleTool, QString());
    QWidget *under = pressedAt(at, notice, v.window);
    ASSERT_TRUE(under);
    EXPECT_EQ(under, surface);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(at));
    EXPECT_EQ(v.container->CurrentAnnotationType(), int(CAnno::AnnoAngle));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.isVisible(); }, 2000));
    platform::MessageBoxService::install(nullptr);
}
