// Measuring with the mouse in a real image cell: the user's drags become measurements whose
// labels are read from what the annotations draw. Expected values come from the pixel indices
// and the Pixel Spacing tag.
// GoogleTest
#include <gtest/gtest.h>
// DCMTK
#include <dcmtk/dcmdata/dcuid.h>
// Qt
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
// std
#include <cmath>
#include <map>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "grey_image.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "view/cell/placeholder_window.h"
#include "platform/cursor_service.h"
#include "platform/recording_graphics.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/cell/ui_instance_display_status.h"

namespace geo = annogeometry;

namespace {

// Cell codes of the tools.
constexpr int kDistance = 14, kAngle = 17, kCobb = 18;

CAnnoContainer *annotationsOf(PlaceholderWindow &window)
{
    return dynamic_cast<CAnnoContainer *>(window.cell()->GetInstance()->GetAnnoContainer());
}

// The texts every annotation of the cell's image draws.
QStringList labels(PlaceholderWindow &window)
{
    platform::RecordingGraphics g;
    const CUIInstanceDisplayStatus &s = window.cell()->GetDisplayStatus();
    annotationsOf(window)->Draw(g, s.imageArea, s.imageRect);
    return g.texts();
}

void drag(QWidget *cell, QPoint from, QPoint to)
{
    QTest::mousePress(cell, Qt::LeftButton, {}, from);
    QTest::mouseMove(cell, (from + to) / 2);
    QTest::mouseMove(cell, to);
    QTest::mouseRelease(cell, Qt::LeftButton, {}, to);
}

void click(QWidget *cell, QPoint at)
{
    QTest::mouseMove(cell, at);
    QTest::mousePress(cell, Qt::LeftButton, {}, at);
    QTest::mouseRelease(cell, Qt::LeftButton, {}, at);
}

// A 200 x 100 image, 0.5 mm rows and 0.25 mm columns, black with 3 x 3 markers of distinct
// greys centred on the given (column, row) pixels, shown with an identity window.
QString markerImage(const QString &folder, const std::vector<QPoint> &markers, const std::vector<int> &greys)
{
    constexpr int kColumns = 200, kRows = 100;
    std::vector<uint8_t> pixels(kColumns * kRows, 0);
    for (size_t i = 0; i < markers.size(); ++i) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                pixels[size_t((markers[i].y() + dy) * kColumns + markers[i].x() + dx)] = uint8_t(greys[i]);
    }
    const QString path = QDir(folder).filePath(QStringLiteral("markers.dcm"));
    EXPECT_TRUE(testdata::writeGreyImage(path, {.columns = kColumns,
                                                .rows = kRows,
                                                .pixels = std::move(pixels),
                                                .patientName = "Marker^Test",
                                                .pixelSpacing = "0.5\\0.25",
                                                .identityWindow = true}));
    return path;
}

// Where each marker grey shows in the cell: the centre of the pixels whose 3 x 3 neighbourhood
// all hold that grey (within 2), in cell pixels.
std::map<int, QPoint> findMarkers(const QImage &shot, const QPoint &cellOrigin, const std::vector<int> &greys)
{
    std::map<int, QPoint> found;
    for (int grey : greys) {
        qint64 sx = 0, sy = 0, n = 0;
        for (int y = 1; y + 1 < shot.height(); ++y) {
            for (int x = 1; x + 1 < shot.width(); ++x) {
                bool flat = true;
                for (int dy = -1; dy <= 1 && flat; ++dy)
                    for (int dx = -1; dx <= 1 && flat; ++dx)
                        flat = std::abs(qGray(shot.pixel(x + dx, y + dy)) - grey) <= 2;
                if (flat) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        }
        if (n > 0)
            found[grey] = QPoint(int(sx / n), int(sy / n)) - cellOrigin;
    }
    return found;
}

struct Orientation {
    bool mirror;
    int turns;
};

} // namespace

TEST(MeasuringInACell, ADragOverOneHundredPixelsOfCtSmall)
{
    ZAVRIX_REQUIRE_PYDICOM();
    PlaceholderWindow window;
    window.resize(532, 532);
    QString error;
    ASSERT_TRUE(window.open(testdata::pydicomFile("CT_small.dcm"), &error)) << error.toStdString();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CUIInstanceBase *cell = window.cell();
    cell->SelectTool(kDistance, QString());
    const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
    // CT_small: Pixel Spacing 0.661468\0.661468, so 100 pixels are 66.1468 mm.
    const QPoint from = geo::ImageToScreenPoint(14, 60, s.imageArea, s.imageRect);
    const QPoint to = geo::ImageToScreenPoint(114, 60, s.imageArea, s.imageRect);
    drag(cell->Surface(), from, to);
    ASSERT_EQ(annotationsOf(window)->GetAnnotationCount(), 1);
    EXPECT_TRUE(labels(window).contains(QStringLiteral("66.15 mm"))) << labels(window).join('|').toStdString();
}

TEST(MeasuringInACell, NonSquarePixelsInEveryOrientation)
{
    QTemporaryDir folder;
    // Distance ends, angle vertex and ends, and the Cobb lines' ends.
    const std::vector<QPoint> markers = {{20, 30}, {120, 80}, {10, 10}, {50, 10}};
    const std::vector<int> greys = {60, 100, 140, 180};
    const QString path = markerImage(folder.path(), markers, greys);
    const std::vector<QPoint> angleMarkers = {{20, 20}, {60, 20}, {60, 40}};
    const QString anglePath = [&] {
        QTemporaryDir *sub = new QTemporaryDir; // lives with the test binary
        return markerImage(sub->path(), angleMarkers, {60, 100, 140});
    }();
    // Lines of pixel slope +1/2 and -1/2: on the patient 45 degrees each way.
    const std::vector<QPoint> cobbMarkers = {{20, 20}, {60, 40}, {120, 80}, {160, 60}};
    const QString cobbPath = [&] {
        QTemporaryDir *sub = new QTemporaryDir;
        return markerImage(sub->path(), cobbMarkers, greys);
    }();

    const Orientation orientations[]
        = {{false, 0}, {false, 1}, {false, 2}, {false, 3}, {true, 0}, {true, 1}, {true, 2}, {true, 3}};
    for (const Orientation &o : orientations) {
        for (const bool drawnBefore : {false, true}) {
            SCOPED_TRACE(QStringLiteral("mirror %1 turns %2 drawn %3")
                             .arg(o.mirror)
                             .arg(o.turns)
                             .arg(drawnBefore ? "before" : "after")
                             .toStdString());
            const auto measure = [&](const QString &file, int tool, const std::vector<int> &order,
                                     const std::vector<int> &markerGreys, bool isDrag, const QString &expected) {
                PlaceholderWindow window;
                window.resize(860, 860);
                ASSERT_TRUE(window.open(file));
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                CUIInstanceBase *cell = window.cell();
                CInstance *instance = cell->GetInstance();
                const auto turn = [&] {
                    if (o.mirror)
                        instance->RotateOrFlip(kOpMirrorLeftRight);
                    for (int i = 0; i < o.turns; ++i)
                        instance->RotateOrFlip(kOpTurnRight);
                    QCoreApplication::processEvents();
                };
                if (!drawnBefore)
                    turn();
                const QImage shot = window.grab().toImage();
                const std::map<int, QPoint> at = findMarkers(shot, cell->mapTo(&window, QPoint(0, 0)), markerGreys);
                ASSERT_EQ(at.size(), markerGreys.size());
                cell->SelectTool(tool, QString());
                if (isDrag) {
                    drag(cell->Surface(), at.at(markerGreys[size_t(order[0])]), at.at(markerGreys[size_t(order[1])]));
                } else {
                    for (int index : order)
                        click(cell->Surface(), at.at(markerGreys[size_t(index)]));
                }
                if (drawnBefore)
                    turn();
                ASSERT_EQ(annotationsOf(window)->GetAnnotationCount(), 1);
                const QStringList drawn = labels(window);
                EXPECT_TRUE(drawn.contains(expected)) << drawn.join('|').toStdString();
            };
            // (20, 30)-(120, 80): 25 mm across and 25 mm down.
            measure(path, kDistance, {0, 1}, greys, true, QStringLiteral("35.36 mm"));
            measure(path, kDistance, {2, 3}, greys, true, QStringLiteral("10.00 mm"));
            measure(anglePath, kAngle, {0, 1, 2}, {60, 100, 140}, false, QStringLiteral("45.0°"));
            measure(cobbPath, kCobb, {0, 1, 2, 3}, greys, false, QStringLiteral("90.00°"));
        }
    }
}

TEST(MeasuringInACell, SmoothedZoomedImageIsMeasuredWhereItIsSeen)
{
    // A 16 x 16 CT-like image, 0.488281 mm pixels, black but for three bright pixels: (3, 2),
    // (13, 2) and (13, 12), column and row from the top. Zoomed 1.2 times in a square area the
    // cell shows 13 whole columns (2..14) and rows (1..13) over the area, where the zoom alone
    // would spread 13.33; the smoothed picture must lie where the annotations map, so that a
    // click on the centre of a bright spot as seen stores that very pixel. Each spot's light
    // reaches one pixel around it and stays whole on screen.
    constexpr int kSize = 16;
    const std::vector<QPoint> spots = {{3, 2}, {13, 2}, {13, 12}};
    QTemporaryDir folder;
    std::vector<uint8_t> pixels(kSize * kSize, 0);
    for (const QPoint &s : spots)
        pixels[size_t(s.y() * kSize + s.x())] = 255;
    const QString path = folder.filePath(QStringLiteral("spots.dcm"));
    ASSERT_TRUE(testdata::writeGreyImage(path, {.columns = kSize,
                                                .rows = kSize,
                                                .pixels = std::move(pixels),
                                                .sopClass = UID_CTImageStorage,
                                                .modality = "CT",
                                                .patientName = "Smoothed^Zoom",
                                                .pixelSpacing = "0.488281\\0.488281",
                                                .identityWindow = true}));

    for (const int mode : {1, 2}) { // bilinear, bicubic
        SCOPED_TRACE(mode == 1 ? "bilinear" : "bicubic");
        PlaceholderWindow window;
        window.resize(528, 528);
        ASSERT_TRUE(window.open(path));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        CUIInstanceBase *cell = window.cell();
        cell->GetDisplayStatus().interpolationFlag = 1;
        cell->GetDisplayStatus().interpolationMode = mode;
        cell->SetZoom(1.2);
        const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        ASSERT_EQ(s.imageArea.width(), s.imageArea.height());
        // Bottom-up rows 2..14 are top-down rows 1..13.
        ASSERT_EQ(s.imageRect, platform::Rect(2, 2, 15, 15));

        // Nothing but the picture: white texts and the scale bar would pull the centres.
        cell->GetDisplayStatus().showTexts = 0;
        cell->GetDisplayStatus().showScaleBar = 0;
        const QImage shot = cell->grab().toImage();
        // Each spot alone lights one quarter of the area; the centre of its light is where the
        // picture shows the pixel's centre. The quarters keep 20 pixels off the area's edges,
        // where the close button sits.
        const QRect inner = s.imageArea.toQRect().adjusted(20, 20, -20, -20);
        const QPoint mid = inner.center();
        const QRect quarters[]
            = {QRect(inner.topLeft(), mid), QRect(QPoint(mid.x(), inner.top()), QPoint(inner.right(), mid.y())),
               QRect(mid, inner.bottomRight())};
        std::vector<QPoint> seen;
        for (size_t i = 0; i < spots.size(); ++i) {
            double sx = 0, sy = 0, sum = 0;
            for (int y = quarters[i].top(); y <= quarters[i].bottom(); ++y)
                for (int x = quarters[i].left(); x <= quarters[i].right(); ++x) {
                    const int g = qGray(shot.pixel(x, y));
                    sx += double(g) * x;
                    sy += double(g) * y;
                    sum += g;
                }
            ASSERT_GT(sum, 0);
            seen.push_back(QPointF(sx / sum, sy / sum).toPoint());
            const QPointF image = geo::ScreenToImagePointF(seen.back().x(), seen.back().y(), s.imageArea, s.imageRect);
            SCOPED_TRACE(QStringLiteral("spot %1,%2 seen at %3,%4 maps to %5,%6")
                             .arg(spots[i].x())
                             .arg(spots[i].y())
                             .arg(seen.back().x())
                             .arg(seen.back().y())
                             .arg(image.x())
                             .arg(image.y())
                             .toStdString());
            // The pixel's centre: column + 0.5, and bottom-up 16 - row - 0.5.
            EXPECT_NEAR(image.x(), spots[i].x() + 0.5, 0.1);
            EXPECT_NEAR(image.y(), kSize - spots[i].y() - 0.5, 0.1);
        }

        // 10 pixels of 0.488281 mm: 4.88281 mm. From (3, 2) to (13, 2) and (13, 12): 45 degrees.
        cell->SelectTool(kDistance, QString());
        drag(cell->Surface(), seen[0], seen[1]);
        cell->SelectTool(kAngle, QString());
        for (const QPoint &at : seen)
            click(cell->Surface(), at);
        ASSERT_EQ(annotationsOf(window)->GetAnnotationCount(), 2);
        const QStringList drawn = labels(window);
        EXPECT_TRUE(drawn.contains(QStringLiteral("4.88 mm"))) << drawn.join('|').toStdString();
        EXPECT_TRUE(drawn.contains(QStringLiteral("45.0°"))) << drawn.join('|').toStdString();
    }
}

namespace {

// The pointer where the test puts it, for code that asks where it is without a mouse event.
class PointerAt : public CursorService {
public:
    QPoint at;
    QPoint position() const override { return at; }
    void moveTo(QPoint global) override { at = global; }
    void setVisible(bool) override { }
    void confine(const QRect &) override { }
    QRect confinement() const override { return QRect(); }
    QRect monitorAt(QPoint) const override { return QRect(0, 0, 1920, 1080); }
};

// The centres of the handles the annotations draw: filled squares or circles (by the style's
// anchor shape) a handle wide.
std::vector<QPointF> handleDiscs(PlaceholderWindow &window)
{
    platform::RecordingGraphics g;
    const CUIInstanceDisplayStatus &s = window.cell()->GetDisplayStatus();
    annotationsOf(window)->Draw(g, s.imageScreenRect, s.imageRect);
    std::vector<QPointF> discs;
    CAnnoContainer *annotations = annotationsOf(window);
    if (annotations->GetAnnotationCount() == 0)
        return {};
    const double size = annotations->GetAnnotation(0)->GetAnchorSize();
    for (const platform::Primitive &p : g.primitives())
        if ((p.kind == platform::Primitive::Kind::Ellipse || p.kind == platform::Primitive::Kind::Rectangle) && p.brush
            && !p.pen && std::abs(p.rect.width() - size) < 0.5 && std::abs(p.rect.height() - size) < 0.5)
            discs.push_back(p.rect.center());
    return discs;
}

} // namespace

// A distance's end under the pointer shows a handle's disc while the button is up. When a zoom
// moves the end away from a pointer that stays, or the pointer leaves the cell, the disc goes;
// a zoom that leaves the end under the pointer keeps it, where the end now is.
TEST(MeasuringInACell, TheHoverDiscGoesWithThePointer)
{
    ZAVRIX_REQUIRE_PYDICOM();
    PointerAt pointer;
    CursorService::install(&pointer);
    struct Row {
        const char *name;
        QPoint end; // image pixel of the hovered end; the other end lies 40 pixels to its left
        double zoom; // 0: the pointer leaves the cell instead
        bool discAfter;
    };
    // CT_small is 128 x 128: the zoom keeps the image's centre where it was.
    const Row rows[] = {
        {"a zoom moves the end away", {100, 30}, 2.0, false},
        {"a zoom keeps the end under the pointer", {64, 64}, 2.0, true},
        {"the pointer leaves the cell", {100, 30}, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PlaceholderWindow window;
        window.resize(532, 532);
        QString error;
        ASSERT_TRUE(window.open(testdata::pydicomFile("CT_small.dcm"), &error)) << error.toStdString();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        CUIInstanceBase *cell = window.cell();
        QWidget *surface = cell->Surface();
        const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
        const auto screenOf = [&](QPoint image) {
            return geo::ImageToScreenPoint(image.x(), image.y(), s.imageScreenRect, s.imageRect);
        };
        cell->SelectTool(kDistance, QString());
        drag(surface, screenOf(row.end - QPoint(40, 0)), screenOf(row.end));
        ASSERT_EQ(annotationsOf(window)->GetAnnotationCount(), 1);
        cell->SelectTool(0, QString());
        // A click on bare image: nothing selected, so no handles but the hovered one's.
        click(surface, screenOf({10, 120}));
        ASSERT_TRUE(handleDiscs(window).empty());

        // Hovered: one disc, on the end (within the image pixel it stands on).
        const QPoint over = screenOf(row.end);
        pointer.at = surface->mapToGlobal(over);
        QTest::mouseMove(surface, over);
        std::vector<QPointF> discs = handleDiscs(window);
        ASSERT_EQ(discs.size(), 1u);
        EXPECT_LE(QLineF(discs[0], QPointF(over)).length(), 6.0);

        if (row.zoom > 0) {
            ASSERT_EQ(cell->SetZoom(row.zoom), 1);
        } else {
            pointer.at = surface->mapToGlobal(QPoint(-50, -50));
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(surface, &leave);
        }
        discs = handleDiscs(window);
        if (!row.discAfter) {
            EXPECT_TRUE(discs.empty()) << "a disc at " << discs[0].x() << ", " << discs[0].y();
        } else {
            ASSERT_EQ(discs.size(), 1u);
            EXPECT_LE(QLineF(discs[0], QPointF(screenOf(row.end))).length(), 8.0);
            EXPECT_LE(QLineF(discs[0], QPointF(over)).length(), 8.0);
        }
    }
    CursorService::install(nullptr);
}
