// The cell of the real-size window: its copy of an image, the scale of its modes and what its
// commit writes back to the source image and cell.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTemporaryDir>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "app/option_records.h"
#include "app/style_info.h"
#include "view/cell/cell_text_style.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/study.h"
#include "view/layout/ui_expansive_viewer.h"
#include "view/layout/ui_series_base.h"
#include "viewer_test_support.h"

using namespace viewertest;

namespace {

CUIInstanceViewer *onlyCell(const ViewerScreens &s)
{
    CUIStudyBase *study = s.manager()->GetStudyAt(0);
    if (!study || study->GetSeriesCells().empty())
        return nullptr;
    return qobject_cast<CUIInstanceViewer *>(study->GetSeriesCells()[0]->GetCellAt(0));
}

// A square 16-bit image of n x n pixels holding 0..n-1 along each row.
QString writeSquare(const QTemporaryDir &dir, int n)
{
    ImageSpec spec;
    spec.rows = n;
    spec.columns = n;
    std::vector<int> values;
    values.reserve(size_t(n) * n);
    for (int i = 0; i < n * n; ++i)
        values.push_back(i % n);
    spec.pixels = samples16(values);
    auto file = makeImage(spec);
    DcmDataset *ds = file->getDataset();
    ds->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.7");
    const std::string study = "1.2.826.0.1.3680043.10.999.66." + std::to_string(n);
    ds->putAndInsertString(DCM_StudyInstanceUID, study.c_str());
    ds->putAndInsertString(DCM_SeriesInstanceUID, (study + ".1").c_str());
    ds->putAndInsertString(DCM_SOPInstanceUID, (study + ".1.1").c_str());
    const QString path = dir.filePath(QStringLiteral("square%1.dcm").arg(n));
    file->saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit);
    return path;
}

// The hosted cell alone in a plain parent whose image area is `area` pixels square.
struct Hosted {
    explicit Hosted(int mode, int area = 512)
    {
        options.MouseEventLeftButtonDoubleClick = mode;
        viewer = new CUIExpansiveViewer(&parent);
        viewer->Create(&parent, nullptr);
        viewer->SetViewerOptions(&options);
        const CUIInstanceDisplayStatus &s = viewer->GetDisplayStatus();
        const int edge = area + 2 * (s.borderWidth + s.imageMargin);
        parent.resize(edge, edge);
        viewer->setGeometry(0, 0, edge, edge);
        parent.show();
    }
    QWidget parent;
    _DEFAULT_VIEW_OPTIONS_ options;
    CUIExpansiveViewer *viewer = nullptr;
};

} // namespace

TEST(ExpansiveViewer, RealSizeModesShowOneImagePixelPerScreenPixel)
{
    QTemporaryDir dir;
    ViewerScreens s;
    ASSERT_EQ(s.open(writeSquare(dir, 1024)), 1);
    CUIInstanceViewer *cell = onlyCell(s);
    ASSERT_TRUE(cell);

    for (int mode : {1, 2}) {
        Hosted hosted(mode);
        ASSERT_EQ(hosted.viewer->AttachInstance(cell->GetInstance()), 1);
        EXPECT_EQ(hosted.viewer->GetDisplayStatus().imageArea.width(), 512);
        // 1024 image pixels over 512 screen pixels: the zoom undoes the fit of 0.5.
        EXPECT_DOUBLE_EQ(hosted.viewer->GetDisplayStatus().zoomFactor, 2.0) << mode;
        EXPECT_DOUBLE_EQ(hosted.viewer->GetDisplayStatus().displayScale, 1.0) << mode;
        EXPECT_EQ(hosted.viewer->GetDisplayStatus().kindCode, kCellKindEnlarged);
        EXPECT_EQ(hosted.viewer->GetInteractionMode(), 9);
    }
    // Fitted, the image fills the area (zoom 1, the source cell's own zoom).
    Hosted fitted(3);
    ASSERT_EQ(fitted.viewer->AttachInstance(cell->GetInstance()), 1);
    EXPECT_DOUBLE_EQ(fitted.viewer->GetDisplayStatus().zoomFactor, 1.0);
    EXPECT_DOUBLE_EQ(fitted.viewer->GetDisplayStatus().displayScale, 0.5);
}

TEST(ExpansiveViewer, CtSmallIsDrawn128By128AtRealSize)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreens s;
    ASSERT_EQ(s.open(testdata::pydicomFile(QStringLiteral("CT_small.dcm"))), 1);
    CUIInstanceViewer *cell = onlyCell(s);
    ASSERT_TRUE(cell);
    Hosted hosted(1, 600);
    // A window below every value paints each image pixel white; the black around it is the area.
    hosted.viewer->SetStartingWindow(-5000, -4999);
    ASSERT_EQ(hosted.viewer->AttachInstance(cell->GetInstance()), 1);
    QImage frame(hosted.viewer->size(), QImage::Format_RGB32);
    hosted.viewer->Paint(frame);
    // The image is the white that fills whole 3 x 3 squares: the strokes of the white texts
    // about it (corner texts, orientation labels) are thinner.
    const auto white = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!frame.rect().contains(x + dx, y + dy) || frame.pixel(x + dx, y + dy) != qRgb(255, 255, 255))
                    return false;
        return true;
    };
    QRect drawn;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (white(x, y))
                drawn |= QRect(x - 1, y - 1, 3, 3);
    EXPECT_EQ(drawn.size(), QSize(128, 128));
}

TEST(ExpansiveViewer, ReplayTableLeadsFromTheFirstStateToEachState)
{
    for (unsigned state = 1; state <= 8; ++state) {
        unsigned reached = 1;
        for (unsigned op : CInstance::OrientationOpsFromFirstState(state))
            _IMAGE_PIXEL_INFO_::ApplyOrientationOp(reached, op);
        EXPECT_EQ(reached, state);
    }
    EXPECT_TRUE(CInstance::OrientationOpsFromFirstState(1).isEmpty());
    EXPECT_EQ(CInstance::OrientationOpsFromFirstState(4), QList<unsigned>({kOpMirrorLeftRight, kOpMirrorTopBottom}));
}

TEST(ExpansiveViewer, CommitReplaysTurnsAndInvertAndWindowsTheSourceCellOnly)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreens s;
    ASSERT_EQ(s.open(testdata::pydicomFile(QStringLiteral("CT_small.dcm"))), 1);
    CUIInstanceViewer *cell = onlyCell(s);
    CInstance *source = cell->GetInstance();
    const _IMAGE_PIXEL_INFO_ before = source->GetPixelData()->Info;
    const _IMAGE_PIXEL_INFO_ cellBefore = *cell->GetImageGeometry();

    Hosted hosted(3);
    hosted.viewer->SetStartingWindow(cellBefore.WindowLow, cellBefore.WindowHigh);
    ASSERT_EQ(hosted.viewer->AttachInstance(source), 1);
    CInstance *copy = hosted.viewer->GetWorkingCopy();
    ASSERT_TRUE(copy);
    ASSERT_NE(copy, source);
    // Attaching the source again keeps the copy.
    EXPECT_EQ(hosted.viewer->AttachInstance(source), 1);
    EXPECT_EQ(hosted.viewer->GetWorkingCopy(), copy);

    hosted.viewer->ApplyImageOperation(20); // a quarter turn to the right
    hosted.viewer->ApplyImageOperation(4);  // invert
    _IMAGE_PIXEL_INFO_ window = *hosted.viewer->GetImageGeometry();
    window.WindowLow = 0;   // W 80 L 40
    window.WindowHigh = 80;
    hosted.viewer->SetWindowLevel(window);
    // Nothing of it reaches the source before the commit.
    EXPECT_EQ(source->GetPixelData()->Info.OrientationState, before.OrientationState);
    EXPECT_EQ(source->GetPixelData()->Info.Invert, before.Invert);
    EXPECT_EQ(cell->GetImageGeometry()->WindowLow, cellBefore.WindowLow);

    // Its corner lines read the copy's window, drawn in the screen's text style.
    EXPECT_EQ(hosted.viewer->WindowZoomLines(), QStringList({"L 40", "W 80", "Z 100.00%"}));
    _STYLE_INFO_ style;
    hosted.viewer->SetStyleRecord(&style);
    QImage painted(hosted.viewer->size(), QImage::Format_RGB32);
    hosted.viewer->Paint(painted);
    EXPECT_FLOAT_EQ(hosted.viewer->OverlayFont().size, CreateTextFontForKind(&style, kCellKindViewer,
                                                                               hosted.viewer->GetDisplayStatus().textScale * 1.3f).size);
    EXPECT_GT(hosted.viewer->OverlayFont().size, 1.0f);

    ASSERT_TRUE(hosted.viewer->CommitToSource());
    EXPECT_FALSE(hosted.viewer->GetWorkingCopy());
    EXPECT_EQ(hosted.viewer->GetInstance(), nullptr);

    // The same as a quarter turn and an invert on the source itself.
    unsigned turned = before.OrientationState;
    _IMAGE_PIXEL_INFO_::ApplyOrientationOp(turned, kOpTurnRight);
    EXPECT_EQ(source->GetPixelData()->Info.OrientationState, turned);
    EXPECT_EQ(source->GetPixelData()->Info.Invert, before.Invert ? 0 : 1);
    EXPECT_EQ(source->GetPixelData()->Info.Width, before.Height);
    EXPECT_EQ(cell->GetImageGeometry()->OrientationState, turned);
    // The window is the source cell's; the pixel data other cells share keeps its own.
    EXPECT_EQ(cell->GetImageGeometry()->GetWindowCenter(), 40);
    EXPECT_EQ(cell->GetImageGeometry()->GetWindowWidth(), 80);
    EXPECT_EQ(source->GetPixelData()->Info.WindowLow, before.WindowLow);
    EXPECT_EQ(source->GetPixelData()->Info.WindowHigh, before.WindowHigh);
}

TEST(ExpansiveViewer, AnUntouchedCopyReplaysNothing)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreens s;
    ASSERT_EQ(s.open(testdata::pydicomFile(QStringLiteral("MR_small.dcm"))), 1);
    CUIInstanceViewer *cell = onlyCell(s);
    CInstance *source = cell->GetInstance();
    cell->ApplyImageOperation(21); // mirrored before the window opens: state 2
    const unsigned state = source->GetPixelData()->Info.OrientationState;
    ASSERT_EQ(state, 2u);
    Hosted hosted(1);
    ASSERT_EQ(hosted.viewer->AttachInstance(source), 1);
    EXPECT_EQ(hosted.viewer->GetWorkingCopy()->GetPixelData()->Info.OrientationState, 1u);
    ASSERT_TRUE(hosted.viewer->CommitToSource());
    EXPECT_EQ(source->GetPixelData()->Info.OrientationState, state);
    EXPECT_FALSE(hosted.viewer->CommitToSource()); // nothing left to write
}

// The image's records go out to the window's copy and come back at its close: a record read as
// another version writes it (a coordinate "010", a time of one decimal, an arrow size not the
// class's own) is the same record, saved back byte for byte, also beside a record the user moved
// afterwards.
TEST(ExpansiveViewer, OpeningAndClosingKeepsEveryRecordAsRead)
{
    ZAVRIX_REQUIRE_PYDICOM();
    RegisterBasicAnnotations();
    // The images hold the program's own annotation lists, as in the viewer.
    struct Installed {
        Installed() { CAnnoContainer::InstallAsModelContainer(); }
        ~Installed() { AnnoContainerInterface::SetFactory({}); }
    } installed;
    ViewerScreens s;
    ASSERT_EQ(s.open(testdata::pydicomFile(QStringLiteral("CT_small.dcm"))), 1);
    CUIInstanceViewer *cell = onlyCell(s);
    ASSERT_NE(cell, nullptr);
    CInstance *source = cell->GetInstance();
    auto *annotations = dynamic_cast<CAnnoContainer *>(source->GetAnnoContainer());
    ASSERT_NE(annotations, nullptr);
    const QString x = QStringLiteral(
        "2|45123.5|admin|6|60|Segoe UI|16777215|1|16777215|20|010|10|40|40|30|30|60|30|30|20|60|20|");
    const QString y = QStringLiteral(
        "2|45124.500000|admin|6|60|Segoe UI|16777215|1|16777215|10|80|80|110|100|90|90|120|90|90|80|120|80|");
    const QString list = x + u';' + y + u';';
    annotations->DeleteAll();
    annotations->LoadAnnotations(list);
    ASSERT_EQ(annotations->GetAnnotationCount(), 2);
    cell->repaint();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Hosted hosted(1);
        ASSERT_EQ(hosted.viewer->AttachInstance(source), 1);
        hosted.viewer->repaint();
        ASSERT_TRUE(hosted.viewer->CommitToSource());
        cell->repaint();
        EXPECT_EQ(annotations->SaveAnnotations().toStdString(), list.toStdString());
    }
    ASSERT_EQ(annotations->GetAnnotationCount(), 2);
    CAnno *moved = annotations->GetAnnotations()[1].get();
    moved->MoveByDelta(QPoint(3, 3));
    EXPECT_EQ(annotations->SaveAnnotations().toStdString(), (x + u';' + moved->ToString() + u';').toStdString());
}

TEST(ExpansiveViewer, RefusesWhatItCannotShow)
{
    ViewerScreens s;
    _INSTANCE_ATTRIBUTE_INFO_ record = generatedStudy(QStringLiteral("1.2.826.0.1.3680043.10.999.66.9"));
    record.generatedWidth = 1;
    record.generatedHeight = 1;
    ASSERT_EQ(s.add(record), 1);
    CUIInstanceViewer *cell = onlyCell(s);
    ASSERT_TRUE(cell);
    Hosted hosted(1);
    EXPECT_EQ(hosted.viewer->AttachInstance(nullptr), 0);
    CInstance empty(0, nullptr);
    EXPECT_EQ(hosted.viewer->AttachInstance(&empty), 0);
    EXPECT_FALSE(hosted.viewer->GetWorkingCopy());

    // A generated 1 x 1 image has no pixels to copy yet: refused, the cell unchanged.
    EXPECT_EQ(hosted.viewer->AttachInstance(cell->GetInstance()), 0);
    EXPECT_FALSE(hosted.viewer->GetWorkingCopy());
    QImage frame(hosted.viewer->size(), QImage::Format_RGB32);
    EXPECT_EQ(hosted.viewer->Paint(frame), 0);
}
