// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QTemporaryDir>
#include <QTest>
// DCMTK (fixtures only)
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
// Local
#include "app/option_records.h"
#include "app/style_info.h"
#include "cell_test_support.h"
#include "model/cell_host.h"
#include "model/instance_attribute_info.h"
#include "model/my_dicom_ds.h"
#include "platform/recording_graphics.h"
#include "view/cell/geometry_math.h"
#include "view/cell/overlay_geometry.h"

using namespace celltest;
using platform::Primitive;
using platform::Rect;
using platform::RecordingGraphics;

namespace {

class SelectedSeries : public SeriesCellWindow, public CellSeriesOwner
{
public:
    bool selected = true;
    bool IsLive() const override { return true; }
    bool IsThumbnail() const override { return false; }
    int AddImageCell(CInstance *) override { return 1; }
    void RemoveImageCell(ImageCellWindow *) override {}
    void ActivateCell(ImageCellWindow *) override {}
    std::vector<ImageCellWindow *> &GetImageCells() override { return m_cells; }
    AnnoPropertyDefaults GetAnnotationStyle() const override { return {}; }
    void SetSelected(int) override {}
    void OnCellEvent(unsigned, CUIInstanceBase *) override {}
    int OnViewChange(unsigned, CUIInstanceBase *) override { return 1; }
    bool IsSeriesSelected() const override { return selected; }

private:
    std::vector<ImageCellWindow *> m_cells;
};

// A shown 208 x 208 cell (image area 200 x 200 at (4, 4)) of a 100 x 100 image in the
// cross-reference view, its series selected.
struct CrossSetup : CellSetup {
    _STYLE_INFO_ style;
    SelectedSeries series;
    std::unique_ptr<CInstance> image = makeInstance(100, 100, 1, [](int x, int y, int) { return (x + y) % 256; });

    CrossSetup() : CellSetup(QSize(208, 208))
    {
        style.Reset();
        cell->SetStyleRecord(&style);
        cell->SetSeriesCell(&series);
        frame.viewMode = 30;
        frame.secondCrossOn = true;
        frame.crossLinesOn = true;
        EXPECT_EQ(cell->AttachInstance(image.get()), 1);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    ~CrossSetup() { delete cell; }
    QPoint global(QPoint client) const { return cell->mapToGlobal(client); }
};

} // namespace

TEST(CellCross, OrientationOpsAndTheirExactInverses)
{
    // W = 512, H = 400: the turns of the forward form and the reverse form.
    EXPECT_EQ(overlay::applyOpF({10, 20}, 3, 512, 400), QPointF(492, 10));
    EXPECT_EQ(overlay::applyOpF({10, 20}, 2, 512, 400), QPointF(20, 390));
    EXPECT_EQ(overlay::applyOpR({10, 20}, 3, 512, 400), QPointF(380, 10)); // state 5 back
    // State 6 back: flip, then the R turn.
    QPointF p(10, 20);
    for (int op : overlay::reverseOps(6))
        p = overlay::applyOpR(p, op, 512, 400);
    EXPECT_EQ(p, QPointF(20, 10));

    // Every state: forward then back is the identity, on a non-square image, for whole and
    // fractional points (lines keep their half pixels).
    const QPointF points[] = {{10, 20}, {0.5, 99.5}, {511, 1}, {123.25, 377.75}};
    for (unsigned state = 1; state <= 8; ++state) {
        SCOPED_TRACE(state);
        const bool turned = state >= 5;
        const int w = turned ? 400 : 512, h = turned ? 512 : 400; // displayed size
        for (QPointF stored : points) {
            QPointF q = stored;
            for (int op : overlay::forwardOps(state))
                q = overlay::applyOpF(q, op, w, h);
            for (int op : overlay::reverseOps(state))
                q = overlay::applyOpR(q, op, w, h);
            EXPECT_EQ(q, stored);
        }
    }
}

TEST(CellCross, CrossPointsFromTheScreenAndTheStudy)
{
    CrossSetup s;
    CUIInstanceDisplayStatus &st = s.cell->GetDisplayStatus();
    // Outside the cross-reference view, or in a series that is not selected: nothing.
    s.frame.viewMode = 0;
    s.cell->SetCrossPointFromScreen(s.global({54, 54}).x(), s.global({54, 54}).y());
    s.series.selected = false;
    s.frame.viewMode = 30;
    s.cell->SetCrossPointFromScreen(s.global({54, 54}).x(), s.global({54, 54}).y());
    EXPECT_TRUE(st.firstCrossPoint.isNull());
    EXPECT_TRUE(s.frame.crossPoint.isNull());
    EXPECT_TRUE(s.frame.propagated.empty());

    // Two screen pixels a pixel; (54, 54) is image pixel (25, 100 - 25) in the bottom-up frame.
    s.series.selected = true;
    st.secondCrossPoint = QPoint(7, 7);
    s.cell->SetCrossPointFromScreen(s.global({54, 54}).x(), s.global({54, 54}).y());
    EXPECT_EQ(st.firstCrossPoint, QPoint(25, 75));
    EXPECT_TRUE(st.secondCrossPoint.isNull());
    EXPECT_EQ(s.frame.crossPoint, s.global({54, 54}));
    EXPECT_EQ(s.frame.propagated, std::vector<int>({3}));
    EXPECT_EQ(s.cell->GetCrossPointRect(), QRectF(54 - 8, 54 - 8, 16, 16));

    // A move that leaves the image area changes nothing but answers true.
    EXPECT_TRUE(s.cell->MoveCrossPoint(-100, 0));
    EXPECT_EQ(st.firstCrossPoint, QPoint(25, 75));
    EXPECT_TRUE(s.cell->MoveCrossPoint(20, 0));
    EXPECT_EQ(st.firstCrossPoint, QPoint(35, 75));

    // Turned with the image, back with the reset.
    s.image->RotateOrFlip(kOpTurnRight);
    EXPECT_EQ(st.firstCrossPoint, QPoint(75, 100 - 35));
    EXPECT_EQ(s.cell->GetCrossPointInImageFrame(), QPoint(35, 75));
    s.image->ResetImage();
    EXPECT_EQ(st.firstCrossPoint, QPoint(35, 75));

    // The study's point leaves the cell: the next sync drops the marker, painting never does.
    s.frame.crossPoint = s.global({500, 500});
    QImage picture(s.cell->size(), QImage::Format_RGB32);
    s.cell->Paint(picture);
    EXPECT_EQ(st.firstCrossPoint, QPoint(35, 75));
    s.cell->SyncCrossPointWithStudy();
    EXPECT_TRUE(st.firstCrossPoint.isNull());
    // Back inside: a cell without a marker takes it over.
    s.frame.crossPoint = s.global({104, 104});
    s.cell->Paint(picture);
    EXPECT_TRUE(st.firstCrossPoint.isNull());
    s.cell->SyncCrossPointWithStudy();
    EXPECT_EQ(st.firstCrossPoint, QPoint(50, 50));

    // A point of the image counted from its top row becomes the second cross point.
    s.cell->SetSecondCrossPointFromImage(25, 10);
    EXPECT_TRUE(st.firstCrossPoint.isNull());
    EXPECT_EQ(st.secondCrossPoint, QPoint(25, 90));
}

TEST(CellCross, DraggingTheCursorHandle)
{
    CursorScope cursor;
    CrossSetup s;
    CUIInstanceDisplayStatus &st = s.cell->GetDisplayStatus();
    s.frame.cursorState = 1;
    s.cell->SetCrossPointFromScreen(s.global({54, 54}).x(), s.global({54, 54}).y());
    ASSERT_EQ(st.firstCrossPoint, QPoint(25, 75));

    s.cell->OnLButtonDown(MkLButton, QPoint(60, 58)); // inside the handle and its margin
    EXPECT_EQ(s.frame.dragState, 1);
    EXPECT_FALSE(cursor.cursor.visible);
    EXPECT_EQ(cursor.cursor.confinement(), QRect(s.global({0, 0}), s.cell->size()));

    cursor.cursor.at = s.global({74, 54});
    s.cell->OnMouseMove(MkLButton, QPoint(74, 54));
    EXPECT_EQ(st.firstCrossPoint, QPoint(35, 75));
    EXPECT_EQ(s.frame.crossPoint, s.global({74, 54}));

    s.cell->OnLButtonUp(0, QPoint(74, 54));
    EXPECT_EQ(s.frame.dragState, 0);
    EXPECT_TRUE(cursor.cursor.visible);
    EXPECT_TRUE(cursor.cursor.confinement().isNull());
    EXPECT_EQ(s.frame.updated, std::vector<int>({3}));

    // A press away from the handle is no drag.
    s.cell->OnLButtonDown(MkLButton, QPoint(150, 150));
    EXPECT_EQ(s.frame.dragState, 0);
    s.cell->OnLButtonUp(0, QPoint(150, 150));
}

TEST(CellCross, LinesAndMarksAsDrawn)
{
    CrossSetup s;
    CUIInstanceDisplayStatus &st = s.cell->GetDisplayStatus();
    st.crossLine = {2, -1, {0.5, 50.5}, {100.5, 50.5}};
    _CROSS_LINE_DATA_ shown{4, -1, {10, 0}, {10, 100}};
    _CROSS_LINE_DATA_ otherSource{5, -1, {20, 0}, {20, 100}};
    _CROSS_LINE_DATA_ end{4, -1, {1, 1}, {1, 1}};
    _CROSS_LINE_DATA_ after{4, -1, {30, 0}, {30, 100}};
    st.crossLines = {shown, otherSource, end, after};
    s.frame.sourceIndex = 4;

    RecordingGraphics g;
    s.cell->DrawCrossReferenceLine(g);
    s.cell->DrawCrossReferenceLines(g);
    const std::vector<Primitive> lines = g.ofKind(Primitive::Kind::Line);
    ASSERT_EQ(lines.size(), 2u);
    // Bottom-up frame onto the area: y 50.5 is 200 - 101 = 99 pixels below the area's top.
    EXPECT_EQ(lines[0].points[0], MapImageToScreenF({0.5, 50.5}, st.imageArea, st.imageRect));
    EXPECT_DOUBLE_EQ(lines[0].points[0].y(), 4 + 200 - 101.0);
    EXPECT_EQ(lines[0].pen->color.alpha(), int((100 - 50) * 2.55));
    EXPECT_EQ(lines[1].pen->dashStyle, platform::DashStyle::Dash);
    EXPECT_DOUBLE_EQ(lines[1].points[0].x(), 4 + 20.0); // the line of source 4 only, up to the end mark

    // The switch off, or a reset line: nothing.
    s.frame.crossLinesOn = false;
    st.crossLine.Reset();
    RecordingGraphics none;
    s.cell->DrawCrossReferenceLine(none);
    s.cell->DrawCrossReferenceLines(none);
    EXPECT_TRUE(none.primitives().empty());

    // Matched and unmatched marks of the second point.
    st.secondCrossPoint = QPoint(50, 50);
    for (int matched : {1, 0}) {
        st.markerWord = matched;
        RecordingGraphics marks;
        s.cell->DrawMatchedCursorMarks(marks);
        const std::vector<Primitive> strokes = marks.ofKind(Primitive::Kind::Line);
        ASSERT_EQ(strokes.size(), 4u);
        EXPECT_EQ(strokes[0].pen->dashStyle, matched ? platform::DashStyle::Solid : platform::DashStyle::Dot);
        EXPECT_EQ(strokes[0].points[0].x(), 104 - 8.0);
        EXPECT_EQ(strokes[0].points[1].x(), 104 - 8.0 - s.style.CursorLength);
    }
}

TEST(CellPlayback, RatesOfTheRecordAndTheViewer)
{
    _DEFAULT_VIEW_OPTIONS_ options; // DefaultFPS 10
    const struct {
        int fps;
        const _DEFAULT_VIEW_OPTIONS_ *options;
        int rate;
    } rows[] = {{0, &options, 10}, {25, &options, 25}, {120, &options, 99}, {0, nullptr, 1}, {-3, &options, 10}};
    for (const auto &row : rows)
        EXPECT_EQ(CUIInstanceBase::PlaybackRate(row.fps, row.options), row.rate) << row.fps;
    _DEFAULT_VIEW_OPTIONS_ zeroDefault;
    zeroDefault.DefaultFPS = 0;
    EXPECT_EQ(CUIInstanceBase::PlaybackRate(0, &zeroDefault), 1); // never a rate without a period

    // Frame Time 40 ms is read as 25 frames a second.
    QTemporaryDir dir;
    DcmFileFormat file;
    file.getDataset()->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.10.999.25.2");
    file.getDataset()->putAndInsertString(DCM_FrameTime, "40");
    const QString path = dir.filePath("cine.dcm");
    ASSERT_TRUE(file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good());
    CMyDicomDS ds;
    ASSERT_EQ(ds.LoadFile(path), 0);
    _INSTANCE_ATTRIBUTE_INFO_ record;
    ASSERT_TRUE(record.ReadFromDataSet(&ds));
    EXPECT_EQ(CUIInstanceBase::PlaybackRate(record.framesPerSecond, &options), 25);

    CellSetup setup(QSize(108, 108));
    EXPECT_EQ(setup.cell->SetViewerOptions(nullptr), 0);
    EXPECT_EQ(setup.cell->SetViewerOptions(&options), 1);
    auto cine = makeInstance(10, 10, 1, [](int, int, int) { return 0; });
    cine->AddFrame(makeInstance(10, 10, 1, [](int, int, int) { return 9; }).release());
    ASSERT_EQ(setup.cell->AttachInstance(cine.get()), 1);
    EXPECT_EQ(setup.cell->GetDisplayStatus().frameRate, 10);
    delete setup.cell;
}

TEST(CellPlayback, FrameSwitchKeepsTheCellsWindowZoomAndTexts)
{
    CellSetup s(QSize(108, 108));
    auto cine = makeInstance(10, 10, 1, [](int, int, int) { return 10; });
    for (int value : {20, 30})
        cine->AddFrame(makeInstance(10, 10, 1, [value](int, int, int) { return value; }).release());
    cine->GetFrame(1)->GetAttributeInfo()->displayTexts(0) = {IMAGE_TEXT{0x00200013, QStringLiteral("Img"), QStringLiteral("Img 3")}};
    ASSERT_EQ(s.cell->AttachInstance(cine.get()), 1);
    _IMAGE_PIXEL_INFO_ window = *s.cell->GetImageGeometry();
    window.WindowLow = 0;
    window.WindowHigh = 51; // value v shows as 5 v
    s.cell->SetWindowLevel(window);
    s.cell->SetZoom(2.0);

    ASSERT_EQ(s.cell->SwitchToFrame(1), 1);
    EXPECT_EQ(s.cell->GetDisplayedInstance(), cine->GetFrame(1));
    EXPECT_EQ(s.cell->GetDisplayStatus().frameIndex, 1);
    EXPECT_EQ(s.cell->GetDisplayBuffer()[0], 150);
    EXPECT_DOUBLE_EQ(s.cell->GetDisplayStatus().zoomFactor, 2.0);
    RecordingGraphics g;
    s.cell->DrawValueTexts(g);
    EXPECT_TRUE(g.texts().contains(QStringLiteral("Img 3")));

    // A frame past the list changes nothing; -1 is the instance itself.
    EXPECT_EQ(s.cell->SwitchToFrame(2), 0);
    EXPECT_EQ(s.cell->GetDisplayedInstance(), cine->GetFrame(1));
    ASSERT_EQ(s.cell->SwitchToFrame(-1), 1);
    EXPECT_EQ(s.cell->GetDisplayBuffer()[0], 50);
    delete s.cell;
}

TEST(CellRamp, EightBitDragPaintsAsARerender)
{
    // 64 x 64 of every grey value; the ramp cell drags through the colour table, the other
    // renders the same window into its buffer.
    const auto value = [](int x, int y, int) { return (y * 64 + x) % 256; };
    CellSetup ramp(QSize(72, 72)), plain(QSize(72, 72));
    auto a = makeInstance(64, 64, 1, value);
    auto b = makeInstance(64, 64, 1, value);
    a->GetPixelData()->WindowOffset = 1;
    ASSERT_EQ(ramp.cell->AttachInstance(a.get()), 1);
    ASSERT_EQ(plain.cell->AttachInstance(b.get()), 1);
    ramp.cell->SelectTool(1, QString());

    const struct {
        QPoint delta;
    } drags[] = {{{0, 0}}, {{40, 0}}, {{-30, 10}}, {{10, -60}}, {{-200, 200}}};
    for (const auto &drag : drags) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(drag.delta.x()).arg(drag.delta.y()).toStdString());
        ramp.cell->OnLButtonDown(MkLButton, QPoint(30, 30));
        // The buffer holds the stored values, rendered once.
        EXPECT_EQ(ramp.cell->GetDisplayStatus().paletteWindowDrag, 1);
        EXPECT_EQ(ramp.cell->GetDisplayBuffer()[64 + 5], value(5, 1, 0));
        ramp.cell->OnMouseMove(MkLButton, QPoint(30, 30) + drag.delta);
        const _IMAGE_PIXEL_INFO_ window = *ramp.cell->GetImageGeometry();
        plain.cell->SetWindowLevel(window);
        const QImage during = ramp.paint();
        const QImage rendered = plain.paint();
        int worst = 0;
        for (int y = 4; y < 68; y += 3)
            for (int x = 4; x < 68; x += 3)
                worst = std::max(worst, std::abs(qGray(during.pixel(x, y)) - qGray(rendered.pixel(x, y))));
        EXPECT_LE(worst, 1) << "window " << window.WindowLow << ".." << window.WindowHigh;

        // The release renders the final window and puts the grey ramp back.
        ramp.cell->OnLButtonUp(0, QPoint(30, 30) + drag.delta);
        EXPECT_EQ(ramp.cell->GetDisplayStatus().paletteWindowDrag, 0);
        EXPECT_EQ(ramp.cell->GetColorTable()[200], qRgb(200, 200, 200));
        EXPECT_EQ(ramp.paint(), rendered);
    }
    delete ramp.cell;
    delete plain.cell;
}
