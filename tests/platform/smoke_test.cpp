/*
 * Checks that a widget can be painted into an image and that the pydicom set, where configured,
 * has its DICOMDIR.
 */
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>

#include "test_data.h"

TEST(TestHarness, RendersWidgetsOffscreen)
{
    QWidget w;
    w.resize(40, 30);
    w.setStyleSheet(QStringLiteral("background: rgb(10, 200, 30)"));
    w.setAutoFillBackground(true);
    const QImage img = w.grab().toImage();
    // Checked first because the pixel read below must lie inside the image.
    ASSERT_EQ(img.size(), QSize(40, 30));
    EXPECT_EQ(QColor(img.pixel(20, 15)), QColor(10, 200, 30));
}

TEST(TestHarness, FindsPydicomSampleMedium)
{
    ZAVRIX_REQUIRE_PYDICOM();
    EXPECT_TRUE(QFileInfo::exists(testdata::pydicomFile(QStringLiteral("dicomdirtests/DICOMDIR"))));
}
