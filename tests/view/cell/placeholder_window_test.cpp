// POSIX
#include <sys/stat.h>
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTemporaryDir>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QImage>
#include <QTest>
// Local
#include "model/instance.h"
#include "platform/dicom/damaged_fixtures.h"
#include "model/instance_pixel_data.h"
#include "platform/dicom/codec_registration.h"
#include "test_data.h"
#include "placeholder_window.h"
#include "view/cell/ui_instance_base.h"

// Opens an image by each kind of path that open() accepts and judges the pixels really drawn, then
// checks that a missing folder is refused with a reason.
TEST(PlaceholderWindow, ShowsTheFirstImageOfAFileOrFolder)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::dicom::registerCodecs();
    struct Case {
        const char *name;
        QString path;
    };
    for (const Case &c : {Case{"CT file", testdata::pydicomFile("CT_small.dcm")},
                          Case{"MR file", testdata::pydicomFile("MR_small.dcm")},
                          Case{"medium folder", testdata::pydicomFile("dicomdirtests")},
                          Case{"DICOMDIR of the medium", testdata::pydicomFile("dicomdirtests/DICOMDIR")}}) {
        SCOPED_TRACE(c.name);
        // One window per case: its cell keeps the first image it gets, and the study model of
        // screen 0 must be given back before the next window can create it.
        PlaceholderWindow window;
        window.resize(400, 300);
        QString error;
        ASSERT_TRUE(window.open(c.path, &error)) << error.toStdString();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();

        // The image fills the height of the 392 x 292 image area, centred, and is not flat.
        const platform::Rect area = window.cell()->GetDisplayStatus().imageArea;
        // The area leaves 4 pixels free on each side: 400 - 8 = 392 and 300 - 8 = 292.
        EXPECT_EQ(area, platform::Rect(4, 4, 396, 296));
        // Start at the opposite ends, so the first sample sets both; a flat picture would end with
        // a difference of 0.
        int lowest = 255, highest = 0;
        // A square image 292 high, centred at x 200, spans x 54 to 346, so samples from x 60 up to
        // 339 stay on the image and off the black beside it.
        for (int y = 20; y < 280; y += 7) {
            for (int x = 60; x < 340; x += 7) {
                const int v = qGray(shot.pixel(x, y));
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
        }
        EXPECT_GT(highest - lowest, 40);
        // The mask drops the alpha byte, leaving the colour alone to be compared.
        EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0u); // the cell's border stays black

        if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR") && QLatin1String(c.name) == QLatin1String("CT file"))
            shot.save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath("screenshot-cell.png"));
    }

    PlaceholderWindow empty;
    QString error;
    // Refused while looking for a file, before a study model is created.
    EXPECT_FALSE(empty.open(QDir::tempPath() + "/no-such-folder-here", &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// Delivers the event directly and returns once it is handled, so a test can check the result on
// the next line. `button` is the one that changes, `held` the state after the event: a press
// includes the button, a release does not.
void sendMouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint p,
               Qt::KeyboardModifiers keys = {})
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, keys);
    QApplication::sendEvent(w, &e);
}

void mouseDrag(QWidget *w, Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
{
    sendMouse(w, QEvent::MouseButtonPress, button, button, from, keys);
    // Multiplying before dividing makes the last move land exactly on `to`: from x 200 to 240 the
    // moves go to 210, 220, 230 and 240. Moves carry NoButton, as Qt expects, with the pressed
    // button in `held`.
    for (int i = 1; i <= 4; ++i)
        sendMouse(w, QEvent::MouseMove, Qt::NoButton, button, from + (to - from) * i / 4, keys);
    sendMouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton, to, keys);
}

// Through the cell's window, as the mouse reaches it.
void mouseDrag(CUIInstanceBase *cell, Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
{
    mouseDrag(cell->Surface(), button, from, to, keys);
}

} // namespace

// The steps build on each other: zoom, pan and window values carry over from one drag to the next,
// so their order matters.
TEST(PlaceholderWindow, MouseWindowsZoomsAndPansARealImage)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::dicom::registerCodecs();
    PlaceholderWindow window;
    window.resize(400, 300);
    ASSERT_TRUE(window.open(testdata::pydicomFile("CT_small.dcm")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CUIInstanceBase *cell = window.cell();
    // Copied by value, because the cell's own geometry changes with the drags below.
    const _IMAGE_PIXEL_INFO_ before = *cell->GetImageGeometry();
    const QImage fitted = window.grab().toImage();

    // A right drag in the selection mode windows the image and gives the mode back.
    mouseDrag(cell, Qt::RightButton, QPoint(200, 150), QPoint(210, 144));
    // Points at the cell's live values, so the later checks see new window limits without asking
    // again.
    const _IMAGE_PIXEL_INFO_ *g = cell->GetImageGeometry();
    EXPECT_GT(g->WindowHigh - g->WindowLow, before.WindowHigh - before.WindowLow);
    EXPECT_GT(g->WindowHigh + g->WindowLow, before.WindowHigh + before.WindowLow);
    EXPECT_EQ(cell->GetDisplayStatus().interactionMode, 0);
    EXPECT_NE(window.grab().toImage(), fitted);

    // Z, then a drag up zooms in; P, then a drag pans; Alt pans from any tool.
    QTest::keyClick(&window, Qt::Key_Z);
    mouseDrag(cell, Qt::LeftButton, QPoint(200, 150), QPoint(200, 100));
    EXPECT_NEAR(cell->GetDisplayStatus().zoomFactor, 2.0, 1e-9);
    QTest::keyClick(&window, Qt::Key_P);
    mouseDrag(cell, Qt::LeftButton, QPoint(200, 150), QPoint(240, 150));
    const QPointF panned = cell->GetDisplayStatus().pan;
    EXPECT_GT(panned.x(), 0);
    // Back to the zoom tool on purpose: without Alt, the next drag would zoom. An unchanged factor
    // of 2 shows that Alt took over, and mode 8 shows that the zoom tool is still selected.
    QTest::keyClick(&window, Qt::Key_Z);
    mouseDrag(cell, Qt::LeftButton, QPoint(200, 150), QPoint(200, 180), Qt::AltModifier);
    EXPECT_GT(cell->GetDisplayStatus().pan.y(), panned.y());
    EXPECT_NEAR(cell->GetDisplayStatus().zoomFactor, 2.0, 1e-9);
    EXPECT_EQ(cell->GetDisplayStatus().interactionMode, 8);

    // W, then a left drag windows as the right drag did.
    QTest::keyClick(&window, Qt::Key_W);
    // Kept as a number, since reading through g after the drag gives the new width.
    const float width = g->WindowHigh - g->WindowLow;
    mouseDrag(cell, Qt::LeftButton, QPoint(200, 150), QPoint(190, 150));
    EXPECT_LT(g->WindowHigh - g->WindowLow, width);
    // Values after the rescale of the CT span 12 bits: 2 per pixel of motion.
    EXPECT_FLOAT_EQ(g->WindowLow, before.WindowLow + 12);
    EXPECT_FLOAT_EQ(g->WindowHigh, before.WindowHigh + 12);

    if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        window.grab().toImage().save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath("screenshot-cell-mouse.png"));
}

// Uses a written medium whose one image is IMG/IM1, first swapped for a damaged file and then
// accompanied by links that must not be followed.
TEST(PlaceholderWindow, DamagedFilesAndStrayLinksOfAMediumAreNotShown)
{
    platform::dicom::registerCodecs();
    QTemporaryDir dir;
    const QString medium = dir.filePath(QStringLiteral("medium"));
    const QString dicomDir = damaged::writeMedium(medium);
    ASSERT_FALSE(dicomDir.isEmpty());
    const QString image = medium + QStringLiteral("/IMG/IM1");
    // A sound image in a folder beside the medium, so its place is the one reason to refuse it.
    const QString outside = damaged::save(*damaged::smallImage(), dir.filePath(QStringLiteral("elsewhere/IM9")));
    ASSERT_FALSE(outside.isEmpty());

    // An image that makes DCMTK throw is refused with the reason, opened alone or in its medium.
    const QString record = damaged::writeImageWithRecord(dir.filePath(QStringLiteral("record.dcm")));
    const QString thrower = damaged::writeThrowingCopy(record, dir.filePath(QStringLiteral("thrower.dcm")));
    // An empty name means no such copy could be made, and this part is then left out.
    if (!thrower.isEmpty()) {
        const QString good = dir.filePath(QStringLiteral("IM1.good"));
        // Moved out of the medium so that the walk cannot find it there, and out of the way
        // because QFile::copy() does not overwrite.
        ASSERT_TRUE(QFile::rename(image, good));
        ASSERT_TRUE(QFile::copy(thrower, image));
        // The file named directly skips the checks of the walk, while the DICOMDIR goes through
        // them; both must end with a reason and an empty cell.
        for (const QString &path : {image, dicomDir}) {
            SCOPED_TRACE(path.toStdString());
            PlaceholderWindow window;
            QString error;
            EXPECT_FALSE(window.open(path, &error));
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(window.cell()->GetInstance(), nullptr);
        }
        // QFile::rename() does not replace an existing file, so the damaged copy goes first. The
        // link checks below need the good image back.
        ASSERT_TRUE(QFile::remove(image));
        ASSERT_TRUE(QFile::rename(good, image));
    }

    // Links that lead to a FIFO (an open that never returns) or out of the medium are passed
    // over; the walk goes on to the medium's own image.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A0 and A1 sort before IM1, so the walk meets both links before it reaches the real image.
    ASSERT_TRUE(QFile::link(fifo, medium + QStringLiteral("/IMG/A0")));
    ASSERT_TRUE(QFile::link(outside, medium + QStringLiteral("/IMG/A1")));
    EXPECT_EQ(PlaceholderWindow::firstImageFile(dicomDir), image);
    // With its own image gone, the medium holds just the links as candidates; following A1 would
    // return a readable image and fail the check.
    ASSERT_TRUE(QFile::remove(image));
    EXPECT_EQ(PlaceholderWindow::firstImageFile(dicomDir), QString()) << "the image outside is not shown";
    PlaceholderWindow window;
    QString error;
    EXPECT_FALSE(window.open(dicomDir, &error));
    EXPECT_FALSE(error.isEmpty());
    // Takes the route of a directly named path, without the walk; open() has to come back with
    // false instead of waiting on the FIFO.
    EXPECT_FALSE(window.open(medium + QStringLiteral("/IMG/A0"), &error)) << "a FIFO named directly";
}
