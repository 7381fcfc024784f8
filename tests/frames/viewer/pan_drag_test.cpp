// A pan drag in the viewer: the image stays under the pointer through the drag and after the
// release, when the study hands the pan on to the cells it links.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <cstdlib>
// Qt
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
// Local
#include "app/process_objects.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "viewer_fixture.h"

namespace {

// The cell as it paints itself.
QImage painted(CUIInstanceBase *cell)
{
    QImage image(cell->size(), QImage::Format_RGB32);
    cell->Paint(image);
    return image;
}

// How far the picture moved right from `before` to `after`: the shift whose rows, over the
// middle of the cell, differ least.
int shiftRight(const QImage &before, const QImage &after, int largest)
{
    int best = 0;
    long least = -1;
    const int w = before.width(), h = before.height();
    for (int s = 0; s <= largest; ++s) {
        long diff = 0;
        for (int y = h / 4; y < 3 * h / 4; y += 4)
            for (int x = w / 4; x + s < w && x < 3 * w / 4; x += 2)
                diff += std::abs(qGray(before.pixel(x, y)) - qGray(after.pixel(x + s, y)));
        if (least < 0 || diff < least) {
            least = diff;
            best = s;
        }
    }
    return best;
}

} // namespace

// On the medium's 16 x 16 MR at 180 % a 200 pixel drag with Pan moved the image 319
// pixels, and CT_small at fit 210: each move was rounded to whole pixels at zoom 1, the shown
// part of the image moved in whole image pixels, and the release handed the pan on to the
// cells, the dragged one too, in whole pixels again. Fixture: those two images, dragged in
// moves of 5 with the Pan tool (lengths that leave half a pixel at zoom 1 to round), measured
// on the painted cell after the release, drawn pixel by pixel and smoothed.
TEST(PanDrag, TheImageStaysUnderThePointerAfterTheRelease)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const struct {
        const char *file;
        double zoom;
        int drag; // screen pixels, in moves of 5
    } rows[] = {{"dicomdirtests/98892003/MR1/4919", 1.8, 200},
                {"dicomdirtests/98892003/MR1/4919", 1.8, 150},
                {"CT_small.dcm", 1.0, 200},
                {"CT_small.dcm", 7.5, 190}};
    for (const auto &row : rows)
        for (const bool smooth : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 at zoom %2, %3 pixels%4")
                             .arg(row.file)
                             .arg(row.zoom)
                             .arg(row.drag)
                             .arg(smooth ? QStringLiteral(", smoothed") : QString())
                             .toStdString());
            const ProcessObjectsScope objects;
            platform::ScriptedMessageBoxService boxes;
            ViewerFixture viewer;
            CUIInstanceBase *cell = viewer.open(QString::fromLatin1(row.file));
            ASSERT_TRUE(cell);
            ASSERT_TRUE(QTest::qWaitFor([cell] { return cell->Surface() != nullptr; }, 5000));
            // Drawn as the screen draws it: resampled for the cell, or pixel by pixel.
            cell->GetDisplayStatus().interpolationFlag = smooth ? 1 : 0;
            cell->GetDisplayStatus().interpolationMode = 1;
            cell->SetZoom(row.zoom);
            ASSERT_TRUE(viewer.frame(0)->SetMouseMode(9));
            ASSERT_EQ(cell->GetDisplayStatus().interactionMode, 9);
            const QImage before = painted(cell);
            const QPoint from = cell->rect().center() - QPoint(row.drag / 2, 0);
            QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, from);
            for (int i = 1; i <= row.drag / 5; ++i) {
                const QPoint at = from + QPoint(5 * i, 0);
                QMouseEvent move(QEvent::MouseMove, QPointF(at), cell->mapToGlobal(QPointF(at)), Qt::NoButton,
                                 Qt::LeftButton, {});
                QApplication::sendEvent(cell, &move);
            }
            QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, from + QPoint(row.drag, 0));
            QCoreApplication::processEvents();
            EXPECT_NEAR(shiftRight(before, painted(cell), 400), row.drag, 1);
        }
}
