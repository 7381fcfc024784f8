// Local
#include "anno/basic/anno_curve_line.h"
#include "anno/basic/anno_extended_dist.h"
#include "anno/basic/anno_grid_line.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "grey_image.h"
#include "label_clearance.h"
#include "model/instance.h"
#include "platform/dicom/codec_registration.h"
#include "test_data.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"
#include "view/cell/ui_instance_display_status.h"
// Qt
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>

namespace geo = annogeometry;

namespace {

// A 200 x 100 secondary-capture image whose rows lie 0.5 mm and columns 0.25 mm apart.
QString writeNonSquareImage(const QTemporaryDir &dir)
{
    std::vector<uint8_t> pixels(200 * 100);
    // Each value is column plus row, so index 201, column 1 of row 1, holds 2. The cast wraps past
    // 255: the last pixel, 199 + 99 = 298, holds 42.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t((i % 200) + (i / 200));
    const QString path = dir.filePath("nonsquare.dcm");
    // DICOM writes the spacing between rows first and that between columns second, split by a
    // backslash that C++ needs doubled.
    EXPECT_TRUE(testdata::writeGreyImage(path, {.columns = 200,
                                                .rows = 100,
                                                .pixels = std::move(pixels),
                                                .patientName = "Lines^Grid",
                                                .pixelSpacing = "0.5\\0.25"}));
    return path;
}

// A real window with an image open in it, driven by mouse events given in image pixels. Call open
// first: the other methods use the cell, and measure also uses the container that open finds.
struct Viewer {
    PlaceholderWindow window;
    // Borrowed from the open instance; null until open succeeds.
    CAnnoContainer *container = nullptr;

    bool open(const QString &path)
    {
        window.resize(600, 520);
        QString error;
        if (!window.open(path, &error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        window.show();
        // The window must be on screen before a click, since screenOf relies on the areas the cell
        // has laid out.
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        container = dynamic_cast<CAnnoContainer *>(window.cell()->GetInstance()->GetAnnoContainer());
        return container != nullptr;
    }
    // Reads the display status on each call, so a position stays right after the image is zoomed
    // or moved.
    QPoint screenOf(QPoint image) const
    {
        const auto &status = window.cell()->GetDisplayStatus();
        return geo::ImageToScreenPoint(image.x(), image.y(), status.imageArea, status.imageRect);
    }
    void click(QPoint image) { QTest::mouseClick(window.cell()->Surface(), Qt::LeftButton, {}, screenOf(image)); }
    // Places a distance with two clicks and a move between them, and returns the newest
    // annotation, or null if there is none or it has another type. SelectTool numbers the tools
    // used here ten above the container's SetTool: the distance is 24 here and 14 there.
    const CAnnoExtendedDist *measure(QPoint a, QPoint b)
    {
        window.cell()->SelectTool(24, QString());
        click(a);
        QTest::mouseMove(window.cell()->Surface(), screenOf(b));
        click(b);
        const int n = container->GetAnnotationCount();
        return n ? dynamic_cast<const CAnnoExtendedDist *>(container->GetAnnotation(n - 1)) : nullptr;
    }
};

// Formats the distance between the first two stored points, so the annotation needs at least two.
// FormatDistanceF is called through a non-const pointer, hence the cast.
QString lengthOf(const CAnnoExtendedDist *e)
{
    auto *self = const_cast<CAnnoExtendedDist *>(e);
    return self->FormatDistanceF(QPointF(e->GetPoints()[0]), QPointF(e->GetPoints()[1]));
}

void shoot(QWidget &window, const char *file)
{
    // Pictures are written only when the environment variable names a folder; a normal run skips
    // this.
    if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        window.grab().save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(QString::fromLatin1(file)));
}

} // namespace

TEST(AnnoLineCell, ExtendedDistanceMeasuresWithBothSpacings)
{
    platform::dicom::registerCodecs();
    QTemporaryDir dir;
    Viewer v;
    ASSERT_TRUE(v.open(writeNonSquareImage(dir)));
    const CAnnoExtendedDist *e = v.measure({20, 30}, {120, 80});
    ASSERT_TRUE(e);
    // The clicks went through screen positions and back, and must land on the exact image pixels
    // for the length below to hold.
    EXPECT_EQ(e->GetPoints()[1] - e->GetPoints()[0], QPoint(100, 50));
    // 100 columns * 0.25 mm and 50 rows * 0.5 mm are 25 mm each, and the root of 25² + 25² is
    // 35.36. With the spacings swapped it would be 51.54 mm.
    EXPECT_EQ(lengthOf(e), "35.36 mm");
    shoot(v.window, "extended-nonsquare.png");
}

TEST(AnnoLineCell, ToolsOnCtSmall)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::dicom::registerCodecs();
    Viewer v;
    ASSERT_TRUE(v.open(testdata::pydicomFile("CT_small.dcm")));
    const CAnnoExtendedDist *e = v.measure({10, 100}, {110, 100});
    ASSERT_TRUE(e);
    // 100 columns measure 66.15 mm, so this image has about 0.66 mm between columns.
    EXPECT_EQ(lengthOf(e), "66.15 mm");

    // A 10 mm grid turned 30 degrees over a region, and a curve through three clicks.
    v.container->DefaultProperties().SpacingInMM = 10;
    v.window.cell()->SelectTool(33, QString());
    v.container->DefaultProperties().SpacingInMM = 10;
    v.container->DefaultProperties().Orientation = 30;
    v.click({20, 20});
    QTest::mouseMove(v.window.cell()->Surface(), v.screenOf({90, 70}));
    v.click({90, 70});
    const int n = v.container->GetAnnotationCount();
    ASSERT_EQ(n, 2);
    EXPECT_EQ(v.container->GetAnnotation(1)->GetType(), CAnno::AnnoRoiGridLine);

    v.window.cell()->SelectTool(22, QString());
    v.click({15, 60});
    v.click({60, 110});
    v.click({110, 40});
    // The right click ends the curve. It falls on the last point, so it marks no new place.
    QTest::mouseClick(v.window.cell()->Surface(), Qt::RightButton, {}, v.screenOf({110, 40}));
    ASSERT_EQ(v.container->GetAnnotationCount(), 3);
    EXPECT_EQ(v.container->GetAnnotation(2)->GetType(), CAnno::AnnoCurveLine);
    v.window.update();
    shoot(v.window, "lines-ct-small.png");

    // The whole-image grid of the grid style (10 mm) and a free-hand stroke over it.
    v.window.cell()->SelectTool(32, QString());
    // No click is needed: selecting the tool places the whole-image grid at once.
    ASSERT_EQ(v.container->GetAnnotationCount(), 4);
    const auto *grid = dynamic_cast<const CAnnoGridLine *>(v.container->GetAnnotation(3));
    ASSERT_TRUE(grid && grid->IsWholeImage());
    EXPECT_FLOAT_EQ(grid->GetSpacingInMM(), 10);
    v.window.cell()->SelectTool(21, QString());
    QTest::mousePress(v.window.cell()->Surface(), Qt::LeftButton, {}, v.screenOf({30, 100}));
    // The stroke runs from x = 33 to 90 while y climbs in steps of 4 and drops back every fifth
    // move, which makes it a zigzag rather than a straight line.
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(v.window.cell()->Surface(), v.screenOf({30 + 3 * i, 100 + (i % 5) * 4}));
    QTest::mouseRelease(v.window.cell()->Surface(), Qt::LeftButton, {}, v.screenOf({90, 104}));
    ASSERT_EQ(v.container->GetAnnotationCount(), 5);
    EXPECT_EQ(v.container->GetAnnotation(4)->GetType(), CAnno::AnnoFreeLine);
    const auto &shown = v.window.cell()->GetDisplayStatus();
    // The helper returns its findings as text, so the empty string is a pass and a failure prints
    // what it found.
    EXPECT_EQ(labelclearance::faultsOfAllOffTheirStrokes(*v.container, shown.imageArea, shown.imageRect), "");
    v.window.update();
    shoot(v.window, "grid-free-ct-small.png");
}
