// GoogleTest
#include <gtest/gtest.h>
// std
#include <cmath>
// Qt
#include <QDirIterator>
// Local
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "study_viewer_modes_support.h"
#include "view/layout/ui_series_base.h"

using namespace modestest;

namespace {

constexpr const char *kAxialA = "1.2.826.0.1.3680043.10.999.31.1.1";
constexpr const char *kAxialB = "1.2.826.0.1.3680043.10.999.31.1.2";
constexpr const char *kSagittal = "1.2.826.0.1.3680043.10.999.31.1.3";
// The z values of the position strings in SetUp, lowest first. Tests name a slice by its z, so
// they don't depend on the order of the cells in a series.
constexpr double kZ[3] = {1.6406, 6.6406, 11.6406};

// Two axial series of MR_small copies at z 1.6406, 6.6406 and 11.6406 and a sagittal
// localiser through them, in the cross-reference view on a 1 x 3 grid.
class CrossReference : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZAVRIX_REQUIRE_PYDICOM();
        ASSERT_TRUE(dir.isValid());
        QStringList files;
        // DICOM separates the values x, y and z with a backslash, written twice in a C++ literal.
        // The z values must stay equal to kZ, or cellAtZ finds no cell.
        static const char *positions[3] = {"-83.9063\\-91.2\\1.6406", "-83.9063\\-91.2\\6.6406",
                                           "-83.9063\\-91.2\\11.6406"};
        // This s hides the fixture's member of the same name, which gets its value only after the
        // files are loaded.
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < 3; ++k) {
                Tags t;
                // The tags take a plain pointer into this byte array, so it has to live until the
                // file is written at the end of the same pass. Each UID is the series UID plus the
                // image number, for example kAxialB followed by ".3".
                const QByteArray sop = QByteArray(s == 0 ? kAxialA : kAxialB) + "." + QByteArray::number(k + 1);
                t.seriesUid = s == 0 ? kAxialA : kAxialB;
                t.sopUid = sop.constData();
                t.seriesNumber = s + 1;
                t.instanceNumber = k + 1;
                t.position = positions[k];
                files << writeFromMrSmall(dir, QStringLiteral("ax%1_%2.dcm").arg(s).arg(k), t);
            }
        }
        Tags sag;
        sag.seriesUid = kSagittal;
        sag.sopUid = "1.2.826.0.1.3680043.10.999.31.1.3.1";
        sag.seriesNumber = 3;
        // The x lies 10 to the right of the axial origin (-83.9063 to -73.9063), which puts this
        // plane through the middle of the axial images. Its rows run along +y and its columns
        // along -z, so the first row is at z 16.6406, 5 above the highest axial slice.
        sag.position = "-73.9063\\-91.2\\16.6406";
        sag.orientation = "0\\1\\0\\0\\0\\-1";
        files << writeFromMrSmall(dir, QStringLiteral("sag.dcm"), sag);
        ASSERT_TRUE(viewer.add(files));
        study = viewer.study();
        // The indices are looked up by UID, so no test relies on the order in which the viewer
        // lists the series. A negative index ends the setup here, before it can be used as a
        // subscript.
        a = seriesIndexOf(*study, kAxialA);
        b = seriesIndexOf(*study, kAxialB);
        s = seriesIndexOf(*study, kSagittal);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        ASSERT_GE(s, 0);
        study->SetViewMode(30);
        ASSERT_TRUE(study->SetSeriesLayout(1, 3));
        study->Relayout();
    }

    CUIInstanceBase *current(int series) const
    {
        // m_pPosition holds one entry per series: the index, within that series, of the cell on
        // view. After a step or a showZ the result is a different cell, so tests call this again
        // instead of keeping the pointer.
        const _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = study->GetDisplayStatus().m_crossRefLayout;
        return study->GetCellAt(series, layout.m_pPosition[size_t(series)]);
    }
    // The cell of series `series` showing the image at z.
    CUIInstanceBase *cellAtZ(int series, double z) const
    {
        const CUISeriesBase *window = study->GetSeriesCells()[size_t(series)];
        for (int j = 0; j < window->GetCellCount(); ++j) {
            // The slices are 5 apart, so a tolerance of 1e-3 absorbs rounding and can match only
            // one of them.
            if (std::fabs(zOf(window->GetCellAt(j)) - z) < 1e-3)
                return window->GetCellAt(j);
        }
        return nullptr;
    }
    void showZ(int series, double z)
    {
        // A failed assertion leaves only this helper; the calling test carries on with the old
        // position.
        CUIInstanceBase *cell = cellAtZ(series, z);
        ASSERT_NE(cell, nullptr);
        // The position is written directly, without going through a wheel step, so one series can
        // be placed without asking the other to follow. Tests that check lines call
        // UpdateCrossLinesFromSeries themselves afterwards.
        study->GetDisplayStatus().m_crossRefLayout.m_pPosition[size_t(series)] = study->GetIndexInSeries(cell);
        study->Relayout();
    }

    // Members are destroyed in reverse order, so the viewer goes before the directory holding the
    // files it opened. The study pointer is borrowed from the viewer.
    QTemporaryDir dir;
    Viewer viewer;
    CUIStudyViewer *study = nullptr;
    int a = -1, b = -1, s = -1;
};

void expectLine(const _CROSS_LINE_DATA_ &line, QPointF p, QPointF q)
{
    const auto near = [](QPointF x, QPointF y) { return std::fabs(x.x() - y.x()) < 1e-3 && std::fabs(x.y() - y.y()) < 1e-3; };
    // The two ends may come in either order, since a line has no direction here. On failure the
    // actual ends are printed.
    EXPECT_TRUE((near(line.first, p) && near(line.second, q)) || (near(line.first, q) && near(line.second, p)))
        << line.first.x() << "," << line.first.y() << " - " << line.second.x() << "," << line.second.y();
}

} // namespace

TEST_F(CrossReference, EachAxialSliceCutsTheSagittalLocaliserAcrossItsWidth)
{
    // One cell per series on the page.
    EXPECT_EQ(study->GetLayoutCells().size(), 3u);
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("1 of 1"));
    const double rows[3] = {15.5, 31.5, 47.5};
    for (int k = 0; k < 3; ++k) {
        showZ(a, kZ[k]);
        study->UpdateCrossLinesFromSeries(a);
        const _CROSS_LINE_DATA_ &line = current(s)->GetDisplayStatus().crossLine;
        EXPECT_EQ(line.seriesIndex, a);
        expectLine(line, QPointF(0.5, rows[k]), QPointF(64.5, rows[k]));
        // Parallel axial series: no line.
        EXPECT_EQ(current(b)->GetDisplayStatus().crossLine.seriesIndex, -1);
    }
    // The localiser on each axial image: a column at x 32.5 over the image's height.
    study->UpdateCrossLinesFromSeries(s);
    // The planes are 10 apart in x, which is 32 columns of 0.3125, and x carries a further half
    // pixel: 32.5. In y the half pixel is taken off, so 64 rows run from -0.5 to 63.5.
    for (int series : {a, b})
        expectLine(current(series)->GetDisplayStatus().crossLine, QPointF(32.5, -0.5), QPointF(32.5, 63.5));
    // A series index beyond the last series is clamped to it.
    EXPECT_EQ(study->ComputeCrossLine(99, current(a)->GetInstance(), current(s)->GetInstance()).seriesIndex, 2);
}

TEST_F(CrossReference, AllLinesGiveTheLocaliserEverySliceAndTheAxialsNoneOfEachOther)
{
    study->ComputeAllCrossLines();
    std::vector<double> rowsFromA;
    for (const _CROSS_LINE_DATA_ &line : current(s)->GetDisplayStatus().crossLines) {
        // The list also holds the lines cast by the other axial series at the same heights;
        // without this filter there would be more than three.
        if (line.seriesIndex == a)
            rowsFromA.push_back(line.first.y());
    }
    // The order of the lines in the list is not part of the check, so the rows are sorted first.
    // Neighbouring slices, 5 apart, lie 16 rows apart.
    std::sort(rowsFromA.begin(), rowsFromA.end());
    ASSERT_EQ(rowsFromA.size(), 3u);
    EXPECT_NEAR(rowsFromA[0], 15.5, 1e-3);
    EXPECT_NEAR(rowsFromA[1], 31.5, 1e-3);
    EXPECT_NEAR(rowsFromA[2], 47.5, 1e-3);
    for (int series : {a, b}) {
        const CUISeriesBase *window = study->GetSeriesCells()[size_t(series)];
        for (int j = 0; j < window->GetCellCount(); ++j) {
            const std::vector<_CROSS_LINE_DATA_> &lines = window->GetCellAt(j)->GetDisplayStatus().crossLines;
            // The localiser series has a single image, so it casts one line on each axial cell,
            // including cells not on view. A second entry would mean that the parallel axial
            // series had cast one too.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].seriesIndex, s);
        }
    }
}

TEST_F(CrossReference, AWheelStepOnOneAxialSeriesMovesTheOtherAndTheLine)
{
    showZ(a, kZ[0]);
    showZ(b, kZ[0]);
    const CUIInstanceBase *cell = current(a);
    // The wheel acts on the series under this screen point. The point stays usable for all three
    // steps because the next image of the series appears in the same place on the grid.
    const QPoint centre = cell->mapToGlobal(cell->rect().center());
    study->WheelPage(-1, centre);
    EXPECT_NEAR(zOf(current(a)), kZ[1], 1e-3);
    EXPECT_NEAR(zOf(current(b)), kZ[1], 1e-3);
    expectLine(current(s)->GetDisplayStatus().crossLine, QPointF(0.5, 31.5), QPointF(64.5, 31.5));
    // Without synchronisation the other series stays.
    study->GetDisplayStatus().m_crossRefLayout.m_bSyncSlicePosition = 0;
    study->WheelPage(-1, centre);
    EXPECT_NEAR(zOf(current(a)), kZ[2], 1e-3);
    EXPECT_NEAR(zOf(current(b)), kZ[1], 1e-3);
    // At the last image a further step changes nothing.
    study->WheelPage(-1, centre);
    EXPECT_NEAR(zOf(current(a)), kZ[2], 1e-3);
}

TEST_F(CrossReference, TheCursorOnTheSagittalPutsBothAxialSeriesOnItsSlice)
{
    // Both series start away from the middle slice, on opposite sides, so each has to move for the
    // checks to pass.
    showZ(a, kZ[0]);
    showZ(b, kZ[2]);
    study->GetDisplayStatus().m_crossRefLayout.m_b3DCursor = 1;
    CUIInstanceBase *sagittal = current(s);
    ASSERT_TRUE(sagittal->GetDisplayStatus().windowFlag);
    const platform::Rect &area = sagittal->GetDisplayStatus().imageArea;
    ASSERT_FALSE(area.isEmpty());
    // The localiser covers 64 rows of 0.3125, or 20 in z. Its centre is therefore at 16.6406 - 10
    // = 6.6406, exactly kZ[1].
    sagittal->SetCrossPoint(area.center().x(), area.center().y());
    study->PropagateCrossPoint(s);
    EXPECT_NEAR(zOf(current(a)), kZ[1], 1e-3);
    EXPECT_NEAR(zOf(current(b)), kZ[1], 1e-3);
    for (int series : {a, b}) {
        const CUIInstanceDisplayStatus &st = current(series)->GetDisplayStatus();
        EXPECT_FALSE(st.secondCrossPoint.isNull());
        EXPECT_EQ(st.markerWord, 1);
        EXPECT_TRUE(std::isfinite(st.secondCrossPoint.x()));
    }
    // The cursor at the localiser's top edge: the top axial slice is the nearest.
    sagittal->SetCrossPoint(area.center().x(), area.top + 1);
    study->PropagateCrossPoint(s);
    EXPECT_NEAR(zOf(current(a)), kZ[2], 1e-3);
}

TEST_F(CrossReference, LeavingTheViewClearsEveryLineAndPoint)
{
    study->GetDisplayStatus().m_crossRefLayout.m_b3DCursor = 1;
    study->GetDisplayStatus().m_crossRefLayout.m_bAllLines = 1;
    study->UpdateCrossLinesFromSeries(a);
    study->ComputeAllCrossLines();
    study->InitReferencePoint();
    // Makes sure there is a line to clear; otherwise the checks after the mode change could pass
    // without anything having been reset.
    ASSERT_NE(current(s)->GetDisplayStatus().crossLine.seriesIndex, -1);
    study->SetViewMode(0);
    for (CUISeriesBase *window : study->GetSeriesCells()) {
        // Goes through every cell of each series, not just the one on view, because
        // ComputeAllCrossLines also fills cells that are off the page.
        for (int j = 0; j < window->GetCellCount(); ++j) {
            const CUIInstanceDisplayStatus &st = window->GetCellAt(j)->GetDisplayStatus();
            EXPECT_EQ(st.crossLine.first, QPointF(-1, -1));
            EXPECT_TRUE(st.crossLines.empty());
            EXPECT_TRUE(st.otherCrossLines.empty());
            EXPECT_TRUE(st.firstCrossPoint.isNull());
            EXPECT_TRUE(st.secondCrossPoint.isNull());
        }
    }
    // A cell whose frames finish loading later asks for every line again: not outside the view.
    study->ComputeAllCrossLines();
    EXPECT_TRUE(current(s)->GetDisplayStatus().crossLines.empty());
}

TEST_F(CrossReference, AnImageWithoutOrientationGetsAndCastsNoLineAndNothingIsNaN)
{
    CInstance *sagittal = current(s)->GetInstance();
    _INSTANCE_ATTRIBUTE_INFO_ *record = sagittal->GetAttributeInfo();
    double saved[6];
    std::copy(record->imageOrientation, record->imageOrientation + 6, saved);
    // Six zeros stand for an image without orientation. Their cross product has length zero, so
    // normalising it would give NaN. The record is changed in place, which is why the values are
    // saved first and put back below.
    std::fill(record->imageOrientation, record->imageOrientation + 6, 0.0);
    EXPECT_EQ(study->ComputeCrossLine(a, current(a)->GetInstance(), sagittal).seriesIndex, -1);
    EXPECT_EQ(study->ComputeCrossLine(s, sagittal, current(a)->GetInstance()).seriesIndex, -1);
    study->ComputeAllCrossLines();
    // With the cursor switched on, the reference point calculations also run on the image without
    // orientation, not only the line calculations.
    study->GetDisplayStatus().m_crossRefLayout.m_b3DCursor = 1;
    study->InitReferencePoint();
    study->PropagateCrossPoint(s);
    for (CUISeriesBase *window : study->GetSeriesCells()) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            for (const _CROSS_LINE_DATA_ &line : window->GetCellAt(j)->GetDisplayStatus().crossLines) {
                EXPECT_TRUE(std::isfinite(line.first.x()) && std::isfinite(line.second.y()));
                EXPECT_NE(line.seriesIndex, s);
            }
        }
    }
    EXPECT_TRUE(current(s)->GetDisplayStatus().crossLines.empty());
    std::copy(saved, saved + 6, record->imageOrientation);
    // Missing instances give the reset line, not a crash.
    EXPECT_EQ(study->ComputeCrossLine(a, nullptr, sagittal).seriesIndex, -1);
    double best = 1e9;
    EXPECT_EQ(study->ProjectReferencePoint(nullptr, sagittal, a, best), QPointF(0, 0));
}

TEST_F(CrossReference, AGridBelowOneByOnePagesWithoutDividingByZero)
{
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = study->GetDisplayStatus().m_crossRefLayout;
    // Zero columns make zero cells per page, the divisor when pages are counted. Only the page
    // text is updated in this state; the grid is valid again before the layout runs.
    layout.m_nColumns = 0;
    study->UpdateCrossRefPageText();
    EXPECT_GE(layout.m_nLastPage, 0);
    EXPECT_EQ(layout.m_nPage, 0);
    layout.m_nColumns = 1;
    layout.m_nRows = 1;
    ASSERT_TRUE(study->RecalcLayout());
    study->Relayout();
    // Three series at one per page make three pages. The page index counts from 0 and the text
    // from 1.
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("1 of 3"));
}

TEST_F(CrossReference, TheViewOnScreenShowsTheLinesAndTheCursor)
{
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = study->GetDisplayStatus().m_crossRefLayout;
    layout.m_bAllLines = 1;
    layout.m_b3DCursor = 1;
    showZ(a, kZ[1]);
    study->UpdateCrossLinesFromSeries(a);
    study->ComputeAllCrossLines();
    study->InitReferencePoint();
    EXPECT_TRUE(grabScreen(&viewer.screens.frame(), QStringLiteral("cross_reference")));
}

TEST(CrossReferenceLocalisers, TheSixteenPixelCtLocalisersOfTheMediumGiveNoLine)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // A CT study of the sample medium: five 16 x 16 axial slices and a coronal and a sagittal
    // localiser of 16 x 16 pixels that the slices do not reach.
    QStringList files;
    QDirIterator it(testdata::pydicomFile(QStringLiteral("dicomdirtests/98892001")), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const _INSTANCE_ATTRIBUTE_INFO_ record = layouttest::readRecord(path);
        // The folder is searched with its subfolders, and only files of this one study are kept.
        if (record.studyInstanceUid == QLatin1String("1.3.6.1.4.1.5962.1.1.0.0.0.1194734704.16302.0.1"))
            files << path;
    }
    // QDirIterator gives no fixed order, so sorting makes each run load the files alike. The seven
    // are the five slices and the two localisers.
    files.sort();
    ASSERT_EQ(files.size(), 7);
    Viewer viewer;
    ASSERT_TRUE(viewer.add(files));
    CUIStudyViewer *study = viewer.study();
    study->SetViewMode(30);
    study->ComputeAllCrossLines();
    for (CUISeriesBase *window : study->GetSeriesCells()) {
        for (int j = 0; j < window->GetCellCount(); ++j) {
            const CUIInstanceDisplayStatus &st = window->GetCellAt(j)->GetDisplayStatus();
            EXPECT_TRUE(st.crossLines.empty());
            EXPECT_EQ(st.crossLine.seriesIndex, -1);
        }
    }
}
