// GoogleTest
#include <gtest/gtest.h>
// DCMTK
#include <dcmtk/dcmdata/dctk.h>
// Qt
#include <QApplication>
// Local
#include "model/instance.h"
#include "model/series.h"
#include "model/study.h"
#include "platform/clock.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "view/layout/frame_rate_request.h"
#include "view/layout/study_viewer_commands.h"
#include "view/layout/ui_instance_viewer.h"
#include "view/layout/ui_series_base.h"
#include "viewer_test_support.h"

using namespace studyviewer;
using namespace viewertest;

namespace {

// The study 1.3.6.1.4.1.5962.1.1.0.0.0.1196533885.18148.0.1 of the sample medium: a localiser,
// three pilot images and seven of series 700.
int openStudy18148(ViewerScreens &s)
{
    const QString dir = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/"));
    const QStringList files = {"MR1/5641",   "MR2/6273",   "MR2/6605",   "MR2/6935",   "MR700/4467", "MR700/4528",
                               "MR700/4558", "MR700/4588", "MR700/4618", "MR700/4648", "MR700/4678"};
    int opened = 0;
    runOnWorker([&] {
        for (const QString &file : files)
            opened += s.open(dir + file);
    });
    return opened;
}

int seriesNumbered(CUIStudyBase *study, const QString &number)
{
    const std::vector<CUISeriesBase *> &series = study->GetSeriesCells();
    for (size_t i = 0; i < series.size(); ++i) {
        if (series[i]->GetSeries() && QString::number(series[i]->GetSeries()->GetAttributeInfo()->seriesNumber) == number)
            return int(i);
    }
    return -1;
}

std::vector<int> positions(const _STUDY_VIEW_MODE_COMMON_LAYOUT_ &layout)
{
    return std::vector<int>(layout.m_pPosition.begin(), layout.m_pPosition.end());
}

} // namespace

TEST(StudyCine, SteppersRatesAndPageCounts)
{
    // Back and forth with last 2.
    int current = 0;
    int forward = 1;
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        StepCinePosition(current, 2, 2, forward);
        seen.push_back(current);
    }
    EXPECT_EQ(seen, std::vector<int>({1, 2, 1, 0, 1}));
    current = 2;
    EXPECT_TRUE(StepCinePosition(current, 2, 0, forward));
    EXPECT_EQ(current, 0); // forward wraps
    EXPECT_TRUE(StepCinePosition(current, 2, 1, forward));
    EXPECT_EQ(current, 2); // backward wraps
    current = 0;
    forward = 1;
    EXPECT_FALSE(StepCinePosition(current, 0, 2, forward)); // one image: no move, no change
    EXPECT_FALSE(StepCinePosition(current, 5, 7, forward)); // unknown direction

    EXPECT_EQ(CinePeriodMs(10), 100);
    EXPECT_EQ(CinePeriodMs(25), 40);
    EXPECT_EQ(CinePeriodMs(99), 10);
    EXPECT_EQ(CinePeriodMs(3), 333);
    EXPECT_EQ(ClampCineRate(0), 1u);
    EXPECT_EQ(ClampCineRate(150), 99u);
    EXPECT_EQ(ClampCineRate(-5), 1u);
    EXPECT_DOUBLE_EQ(MeasuredRate(0, 100), 0.0); // the first tick has nothing to measure against
    EXPECT_DOUBLE_EQ(MeasuredRate(100, 200), 10.0);
    EXPECT_DOUBLE_EQ(MeasuredRate(200, 200), 0.0);

    // Series view: seven images at 1 x 3 "1 of 2", at 3 x 3 "1 of 3".
    EXPECT_EQ(SeriesLastPage(7, 1, 3, false), 1);
    EXPECT_EQ(SeriesLastPage(7, 3, 3, false), 2);
    EXPECT_EQ(SeriesLastPage(0, 1, 1, false), 0);
    // Cine view: a grid of 0 columns divides by nothing and shows "1 of 1".
    EXPECT_EQ(CineLastPage(3, 0, 1, 0), 0);
    EXPECT_EQ(CineLastPage(3, 0, 0, 0), 0);
    EXPECT_EQ(CineLastPage(3, 4, 0, 0), 0);
    EXPECT_EQ(CineLastPage(1, 1, 1, 1), 0);
    EXPECT_EQ(CineLastPage(7, 4, 2, 2), 1);
}

TEST(StudyCine, SeriesViewStepsTheSeriesUnderTheWheelOrEveryLinkedOne)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreens s;
    ASSERT_EQ(openStudy18148(s), 11);
    auto *study = qobject_cast<CUIStudyViewer *>(s.manager()->GetStudyAt(0));
    ASSERT_TRUE(study);
    ASSERT_EQ(study->GetSeriesCells().size(), 3u);
    study->SetViewModeAll(10);
    ASSERT_TRUE(study->SetSeriesLayout(3, 3));
    const _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ &sl = study->GetDisplayStatus().m_seriesLayout;
    EXPECT_EQ(study->GetDisplayStatus().m_strPageText, QStringLiteral("1 of 3"));
    const int angio = seriesNumbered(study, QStringLiteral("700"));
    ASSERT_GE(angio, 0);
    ASSERT_FALSE(sl.m_pStripRect[size_t(angio)].isEmpty());
    EXPECT_EQ(study->GetDisplayStatus().m_nPlacedCount, 1 + 3 + 3);

    // The wheel over series 700 moves it alone.
    const QPoint over = study->mapToGlobal(sl.m_pStripRect[size_t(angio)].toQRect().center());
    study->WheelPage(-1, over);
    std::vector<int> expected(3, 0);
    expected[size_t(angio)] = 1;
    EXPECT_EQ(positions(sl), expected);
    study->WheelPage(1, over);
    study->WheelPage(1, over); // not below the first image
    EXPECT_EQ(positions(sl), std::vector<int>(3, 0));

    // Link All: every series that can, steps.
    EXPECT_TRUE(study->onCommand(kCmdLinkAll));
    platform::CommandState state;
    study->updateCommand(kCmdLinkAll, state);
    EXPECT_TRUE(state.checked);
    study->WheelPage(-1, over);
    std::vector<int> stepped;
    for (CUISeriesBase *series : study->GetSeriesCells())
        stepped.push_back(series->GetCellCount() > 1 ? 1 : 0);
    EXPECT_EQ(positions(sl), stepped);
    EXPECT_TRUE(study->onCommand(kCmdLinkAll));
    EXPECT_EQ(std::count(sl.m_pLinked.begin(), sl.m_pLinked.end(), 0), 3);

    // The series' link button toggles its link alone.
    ASSERT_FALSE(sl.m_pStripRect2[size_t(angio)].isEmpty());
    EXPECT_TRUE(study->ToggleSeriesLink(sl.m_pStripRect2[size_t(angio)].toQRect().center()));
    EXPECT_EQ(sl.m_pLinked[size_t(angio)], 1);
    EXPECT_EQ(std::count(sl.m_pLinked.begin(), sl.m_pLinked.end(), 1), 1);
    EXPECT_FALSE(study->ToggleSeriesLink(QPoint(-50, -50)));

    // Next and previous series shift the strips.
    EXPECT_TRUE(study->onCommand(kCmdNextSeries));
    EXPECT_EQ(sl.m_nFirstSeries, 1);
    EXPECT_TRUE(sl.m_pStripRect[0].isEmpty());
    EXPECT_TRUE(study->onCommand(kCmdPreviousSeries));
    EXPECT_TRUE(study->onCommand(kCmdPreviousSeries));
    EXPECT_EQ(sl.m_nFirstSeries, 0);
}

TEST(StudyCine, SeriesViewKeysStepTheFocusedSeriesWhenNoneIsLinked)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreens s;
    ASSERT_EQ(openStudy18148(s), 11);
    auto *study = qobject_cast<CUIStudyViewer *>(s.manager()->GetStudyAt(0));
    ASSERT_TRUE(study);
    study->SetViewModeAll(10);
    ASSERT_TRUE(study->SetSeriesLayout(3, 3));
    const _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ &sl = study->GetDisplayStatus().m_seriesLayout;
    const int angio = seriesNumbered(study, QStringLiteral("700"));
    const int localiser = seriesNumbered(study, QStringLiteral("1"));
    ASSERT_GE(angio, 0);
    ASSERT_GE(localiser, 0);
    CUISeriesBase *angioWindow = study->GetSeriesCells()[size_t(angio)];
    study->SelectInstance(0, angioWindow, angioWindow->GetCellAt(0));
    ASSERT_EQ(study->GetFocusedSeriesCell(), angioWindow);

    // Page Down / Up (no point): series 700 (7 images in strips of 3) moves alone.
    std::vector<int> expected(3, 0);
    study->NextPage();
    study->NextPage();
    expected[size_t(angio)] = 2;
    EXPECT_EQ(positions(sl), expected);
    study->PreviousPage();
    expected[size_t(angio)] = 1;
    EXPECT_EQ(positions(sl), expected);

    // A linked series takes the keys as before; the focused one stays.
    const int pilot = seriesNumbered(study, QStringLiteral("2"));
    ASSERT_GE(pilot, 0);
    ASSERT_TRUE(study->ToggleSeriesLink(sl.m_pStripRect2[size_t(pilot)].toQRect().center()));
    study->NextPage();
    expected[size_t(pilot)] = 1;
    EXPECT_EQ(positions(sl), expected);
}

TEST(StudyCine, TheClockStepsTheSelectedSeriesAndMeasuresItsRate)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreens s;
    ASSERT_EQ(openStudy18148(s), 11);
    auto *study = qobject_cast<CUIStudyViewer *>(s.manager()->GetStudyAt(0));
    ASSERT_TRUE(study);
    const int angio = seriesNumbered(study, QStringLiteral("700"));
    ASSERT_GE(angio, 0);
    study->SetViewModeAll(20);
    ASSERT_TRUE(study->GetViewModeToolBar());
    study->DeselectAllCells();
    CUISeriesBase *series700 = study->GetSeriesCells()[size_t(angio)];
    ASSERT_TRUE(study->SelectInstance(0, series700, series700->GetCellAt(0)));
    study->Relayout();
    const _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ &cl = study->GetDisplayStatus().m_cineLayout;
    ASSERT_EQ(cl.GetMarked(angio), 1);

    platform::ManualClock clock;
    clock.advance(1000);
    study->SetClock(&clock);
    study->SetCineRate(10);
    EXPECT_EQ(study->CinePeriod(), 100);
    EXPECT_TRUE(study->onCommand(kCmdCinePlay));
    ASSERT_TRUE(study->IsCineArmed());
    std::vector<int> shown;
    for (int tick = 0; tick < 7; ++tick) {
        clock.advance(100);
        shown.push_back(cl.m_pPosition[size_t(angio)]);
        if (tick == 0) {
            EXPECT_EQ(cl.m_dMeasuredRate, 0.0);
        }
    }
    EXPECT_EQ(shown, std::vector<int>({1, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(QString::number(study->GetMeasuredFrameRate(), 'f', 2), QStringLiteral("10.00"));
    for (int i = 0; i < 3; ++i) {
        if (i != angio) {
            EXPECT_EQ(cl.m_pPosition[size_t(i)], 0) << i;
        }
    }
    // The series shown is the one in its cell on the page.
    const CUIInstanceBase *onPage = study->GetCellAt(angio, cl.m_pPosition[size_t(angio)]);
    ASSERT_TRUE(onPage);
    EXPECT_TRUE(onPage->GetDisplayStatus().windowFlag);
    platform::CommandState state;
    study->updateCommand(kCmdCinePlay, state);
    EXPECT_TRUE(state.checked);

    // A rate change takes effect at the next tick; Stop ends the clock.
    study->SetCineRate(150);
    EXPECT_EQ(study->GetCineRate(), 99u);
    EXPECT_TRUE(study->onCommand(kCmdCineStop));
    EXPECT_FALSE(study->IsCineArmed());
    EXPECT_EQ(cl.m_llLastTick, 0);
    clock.advance(1000);
    EXPECT_EQ(cl.m_pPosition[size_t(angio)], 0);
    // The step commands move the selected series only, and stop at the ends.
    EXPECT_TRUE(study->onCommand(kCmdCineLastFrame));
    EXPECT_EQ(cl.m_pPosition[size_t(angio)], 6);
    EXPECT_TRUE(study->onCommand(kCmdCineNextFrame));
    EXPECT_EQ(cl.m_pPosition[size_t(angio)], 6);
    EXPECT_TRUE(study->onCommand(kCmdCinePreviousFrame));
    EXPECT_EQ(cl.m_pPosition[size_t(angio)], 5);
    EXPECT_TRUE(study->onCommand(kCmdCineFirstFrame));
    EXPECT_EQ(cl.m_pPosition[size_t(angio)], 0);
    // Yoyo from the direction items; the text button follows.
    EXPECT_TRUE(study->onCommand(kCmdCineYoyo));
    EXPECT_EQ(cl.m_nDirection, 2);
    auto *text = dynamic_cast<CMyToolBarTextButton *>(
        study->GetViewModeToolBar()->FindButtonById(kCmdCineDirectionText));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), QStringLiteral("Yoyo"));
    // Leaving the cine view stops a running clock.
    study->PlayCine();
    study->SetViewModeAll(0);
    EXPECT_FALSE(study->IsCineArmed());
}

TEST(StudyCine, MultiFrameCellsPlayTheirOwnFramesWithTheirToolbar)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir dir;
    // A US of ten frames, 40 ms apart.
    const QString us = writeFrames(dir, 10, "1.2.826.0.1.3680043.10.999.31.9.1");
    {
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(us.toLocal8Bit().constData()).good());
        file.getDataset()->putAndInsertString(DCM_FrameTime, "40");
        file.getDataset()->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.999.31.9");
        ASSERT_TRUE(file.saveFile(us.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good());
    }
    ViewerScreens s;
    ASSERT_EQ(s.open(us), 1);
    ASSERT_EQ(s.open(testdata::pydicomFile(QStringLiteral("rtdose.dcm"))), 1);
    ASSERT_EQ(s.manager()->GetStudyCount(), 2);
    CUIStudyViewer *usStudy = nullptr;
    CUIStudyViewer *doseStudy = nullptr;
    for (CUIStudyBase *study : s.manager()->GetStudies()) {
        if (study->GetStudy()->GetAttributeInfo()->modality == QLatin1String("US"))
            usStudy = qobject_cast<CUIStudyViewer *>(study);
        else
            doseStudy = qobject_cast<CUIStudyViewer *>(study);
    }
    ASSERT_TRUE(usStudy && doseStudy);
    auto *usCell = qobject_cast<CUIInstanceViewer *>(usStudy->GetCellAt(0, 0));
    auto *doseCell = qobject_cast<CUIInstanceViewer *>(doseStudy->GetCellAt(0, 0));
    ASSERT_TRUE(usCell && doseCell);

    // rtdose.dcm: 15 frames at the configured 10 frames a second.
    EXPECT_EQ(doseCell->GetInstance()->GetFrameListCount() + 1, 15);
    EXPECT_EQ(doseCell->GetDisplayStatus().frameRate, 10);
    EXPECT_EQ(doseCell->CinePeriod(), 100);
    // Each has its cine toolbar at the bottom of the cell.
    CMyToolBar *bar = usCell->GetCineToolBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(doseCell->GetCineToolBar());
    EXPECT_EQ(bar->GetLongPressCommand(kCinePlay), kCinePlayAll);
    EXPECT_EQ(bar->GetLongPressCommand(kCineStop), kCineStopAll);
    EXPECT_FALSE(usCell->GetDisplayStatus().toolbarStripRect.isEmpty());
    EXPECT_EQ(usCell->GetDisplayStatus().contentRect.bottom, usCell->GetDisplayStatus().toolbarStripRect.top - 1);

    // The US plays at 25 frames a second (armed 40 ms), counted "3/10 frame" on its second frame.
    EXPECT_EQ(usCell->GetDisplayStatus().frameRate, 25);
    usCell->StopFrames();
    ASSERT_TRUE(usCell->ShowFrame(1));
    auto *counter = dynamic_cast<CMyToolBarTextButton *>(bar->FindButtonById(kCineFrameCounter));
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Text(), QStringLiteral("3/10 frame"));
    auto *rate = dynamic_cast<CMyToolBarTextButton *>(bar->FindButtonById(kCineRate));
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->Text(), QStringLiteral("25 fps"));

    // In the cine view the study's clock leaves a cell that plays its own frames alone.
    usStudy->SetViewModeAll(20);
    ASSERT_TRUE(usStudy->SelectInstance(0, usStudy->GetSeriesCells()[0], usCell));
    platform::ManualClock clock;
    usStudy->SetClock(&clock);
    usStudy->PlayCine();
    clock.advance(100); // the first tick lays out and starts the cell's own cine
    ASSERT_TRUE(usCell->GetDisplayStatus().isPlaying());
    EXPECT_TRUE(usCell->IsCineArmed());
    EXPECT_EQ(usCell->CinePeriod(), 40);
    clock.advance(100);
    EXPECT_TRUE(usCell->GetDisplayStatus().isPlaying());
    // ... and its Play and Stop rest meanwhile.
    platform::CommandState state;
    usCell->updateCommand(kCinePlay, state);
    EXPECT_FALSE(state.enabled);
    usStudy->StopCine();
    EXPECT_FALSE(usCell->GetDisplayStatus().isPlaying());

    // The rate button asks for the pop-up with the cell and its toolbar.
    QObject *askedView = nullptr;
    CMyToolBar *askedBar = nullptr;
    SetFrameRatePopupOpener([&](QObject *view, CMyToolBar *toolbar) {
        askedView = view;
        askedBar = toolbar;
        return true;
    });
    EXPECT_TRUE(usCell->onCommand(kCineRate));
    EXPECT_EQ(askedView, usCell);
    EXPECT_EQ(askedBar, bar);
    SetFrameRatePopupOpener(nullptr);
}
