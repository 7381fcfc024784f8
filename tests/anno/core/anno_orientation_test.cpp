// Annotations follow the image through turns and flips: on a DCMTK-made image shown in a cell,
// every annotation point stays on the pixels it was placed on, and lengths stay the same.

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QTemporaryDir>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno_test_classes.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/my_dicom_ds.h"
#include "model/pixel_fixture.h"
#include "view/cell/cell_test_support.h"

using annotest::TestAnno;

namespace {

constexpr int kColumns = 7, kRows = 5;

// A 7 x 5 image of distinct values, so that no turn or flip maps it onto itself, written as a
// file by DCMTK and read back through the model as the viewer reads it.
std::unique_ptr<CInstance> loadAsymmetricImage(const QTemporaryDir &dir, const char *pixelSpacing)
{
    ImageSpec spec;
    spec.columns = kColumns;
    spec.rows = kRows;
    std::vector<int> values;
    for (int i = 0; i < kColumns * kRows; ++i)
        values.push_back(10 + 7 * i);
    spec.pixels = samples16(values);
    auto file = makeImage(spec);
    if (pixelSpacing)
        file->getDataset()->putAndInsertString(DCM_PixelSpacing, pixelSpacing);
    const QString path = dir.filePath(QStringLiteral("asymmetric.dcm"));
    if (file->saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).bad())
        return nullptr;

    CMyDicomDS dataSet;
    if (dataSet.LoadFile(path) != 0)
        return nullptr;
    _INSTANCE_ATTRIBUTE_INFO_ record;
    record.ReadFromDataSet(&dataSet);
    record.filePath = path;
    auto instance = std::make_unique<CInstance>(0, nullptr, record);
    if (!instance->GetPixelData()->LoadPixelData(&dataSet))
        return nullptr;
    instance->RestoreAnnotations(); // no saved texts: spacing, creator and image size only
    return instance;
}

CAnnoContainer *containerOf(CInstance &instance)
{
    return dynamic_cast<CAnnoContainer *>(instance.GetAnnoContainer());
}

// The grey levels of the four image pixels that meet at an annotation point, as painted.
std::vector<int> pixelsAround(const QImage &painted, const CAnnoContainer &c, QPoint imagePoint)
{
    const _ANNO_VIEW_DATA_ &view = c.GetViewData();
    const QPointF corner = annogeometry::MapImageToScreenF(QPointF(imagePoint), view.DisplayRect, view.ImageRect);
    const double half = double(view.DisplayRect.width()) / view.ImageRect.width() / 2;
    std::vector<int> levels;
    for (double dx : {-half, half}) {
        for (double dy : {-half, half})
            levels.push_back(qGray(painted.pixel(int(corner.x() + dx), int(corner.y() + dy))));
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

} // namespace

TEST(AnnoOrientation, PointsStayOnTheirPixelsThroughTurnsAndFlips)
{
    QTemporaryDir dir;
    const char *names[] = {"mirror left-right", "mirror top-bottom", "turn right", "turn left"};
    for (unsigned first = kOpMirrorLeftRight; first <= kOpTurnLeft; ++first) {
        for (unsigned second = kOpMirrorLeftRight; second <= kOpTurnLeft; ++second) {
            SCOPED_TRACE(std::string(names[first]) + ", then " + names[second]);
            std::unique_ptr<CInstance> image = loadAsymmetricImage(dir, nullptr);
            ASSERT_TRUE(image);
            celltest::CellSetup setup(QSize(700, 700)); // 100 display pixels per image pixel
            ASSERT_EQ(setup.cell->AttachInstance(image.get()), 1);
            CAnnoContainer *c = containerOf(*image);
            ASSERT_TRUE(c);
            auto a = std::make_unique<TestAnno>(CAnno::AnnoLine);
            for (QPoint p : {QPoint(1, 1), QPoint(2, 4), QPoint(6, 3), QPoint(3, 2)})
                a->AddImagePoint(p.x(), p.y());
            const CAnno *annotation = c->AddAnnotation(std::move(a));

            QImage painted = setup.paint();
            std::vector<std::vector<int>> before;
            for (const QPoint &p : annotation->GetPoints())
                before.push_back(pixelsAround(painted, *c, p));
            ASSERT_EQ(before[0].size(), 4u);
            EXPECT_NE(before[0], before[1]);

            for (unsigned op : {first, second}) {
                ASSERT_EQ(image->RotateOrFlip(op), 1);
                painted = setup.paint();
                for (size_t i = 0; i < before.size(); ++i)
                    EXPECT_EQ(pixelsAround(painted, *c, annotation->GetPoints()[i]), before[i]) << "point " << i;
            }
        }
    }
}

TEST(AnnoOrientation, LengthInMillimetresSurvivesATurn)
{
    QTemporaryDir dir;
    std::unique_ptr<CInstance> image = loadAsymmetricImage(dir, "0.5\\0.25"); // rows 0.5 mm apart
    ASSERT_TRUE(image);
    CAnnoContainer *c = containerOf(*image);
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->GetSpacingX(), 0.25f);
    EXPECT_FLOAT_EQ(c->GetSpacingY(), 0.5f);
    auto line = std::make_unique<TestAnno>(CAnno::AnnoLine);
    line->SetPixelSpacing(c->GetSpacingX(), c->GetSpacingY());
    line->AddImagePoint(1, 1);
    line->AddImagePoint(5, 3); // 4 columns (1 mm) and 2 rows (1 mm)
    TestAnno *l = static_cast<TestAnno *>(c->AddAnnotation(std::move(line)));
    const auto length = [l] { return l->GetDistanceF(QPointF(l->GetPoints()[0]), QPointF(l->GetPoints()[1])); };
    EXPECT_NEAR(length(), std::sqrt(2.0), 1e-6);

    ASSERT_EQ(image->RotateOrFlip(kOpTurnRight), 1);
    EXPECT_NEAR(length(), std::sqrt(2.0), 1e-6);
    // The model hands over the spacing of the turned frame, also when asked again.
    image->ApplySpacingToAnnotations();
    EXPECT_FLOAT_EQ(c->GetSpacingX(), 0.5f);
    EXPECT_NEAR(length(), std::sqrt(2.0), 1e-6);
    // A calibration to 0.1 mm columns scales both spacings by 0.4 (rows 0.2 mm): the pixels keep
    // their shape, and the line its 1 mm by 1 mm, now 0.4 by 0.4.
    image->SetCalibration(0.1f);
    EXPECT_NEAR(length(), 0.4 * std::sqrt(2.0), 1e-6);
    ASSERT_EQ(image->RotateOrFlip(kOpMirrorTopBottom), 1);
    ASSERT_EQ(image->RotateOrFlip(kOpTurnLeft), 1);
    EXPECT_NEAR(length(), 0.4 * std::sqrt(2.0), 1e-6);
}
