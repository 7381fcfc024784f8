// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QImage>
#include <QTest>
// Local
#include "platform/dicom/codec_registration.h"
#include "test_data.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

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
                          Case{"medium folder", testdata::pydicomFile("dicomdirtests")}}) {
        SCOPED_TRACE(c.name);
        PlaceholderWindow window;
        window.resize(400, 300);
        QString error;
        ASSERT_TRUE(window.open(c.path, &error)) << error.toStdString();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();

        // The image fills the height of the 392 x 292 image area, centred, and is not flat.
        const platform::Rect area = window.cell()->GetDisplayStatus().imageArea;
        EXPECT_EQ(area, platform::Rect(4, 4, 396, 296));
        int lowest = 255, highest = 0;
        for (int y = 20; y < 280; y += 7) {
            for (int x = 60; x < 340; x += 7) {
                const int v = qGray(shot.pixel(x, y));
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
        }
        EXPECT_GT(highest - lowest, 40);
        EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0u); // the cell's border stays black

        if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR") && QLatin1String(c.name) == QLatin1String("CT file"))
            shot.save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath("screenshot-cell.png"));
    }

    PlaceholderWindow empty;
    QString error;
    EXPECT_FALSE(empty.open(QDir::tempPath() + "/no-such-folder-here", &error));
    EXPECT_FALSE(error.isEmpty());
}
