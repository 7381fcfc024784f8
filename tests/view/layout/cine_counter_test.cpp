// The cine view's counter on each cell: its place in its series and the series' number of
// images ("3 / 7", never "0 / 0"), and the measured rate while the series plays.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "model/series.h"
#include "model/study.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_viewer.h"
#include "platform/clock.h"
#include "platform/recording_graphics.h"
#include "view/layout/study_viewer_commands.h"
#include "view/layout/ui_series_base.h"
#include "viewer_test_support.h"

using namespace studyviewer;
using namespace viewertest;

namespace {

// The texts a cell draws with its orientation labels (the cine counter among them).
QStringList labelTexts(CUIInstanceBase *cell)
{
    // DrawOrientationLabels draws into a recorder instead of a screen, so the strings can be read
    // back; other kinds of primitive are left out of the result.
    platform::RecordingGraphics g;
    cell->DrawOrientationLabels(g, 1);
    QStringList texts;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Text))
        texts << p.text;
    return texts;
}

} // namespace

TEST(CineCounter, ACellShowsItsPlaceInItsSeriesAndTheRateWhilePlaying)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreens s;
    const QString dir = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/"));
    int opened = 0;
    // The lambda counts through a reference to opened, so the worker's run has to be over before
    // the count is checked below.
    runOnWorker([&] {
        for (const char *file : {"MR700/4467", "MR700/4528", "MR700/4558", "MR700/4588", "MR700/4618",
                                 "MR700/4648", "MR700/4678"})
            opened += s.open(dir + QLatin1String(file));
    });
    ASSERT_EQ(opened, 7);
    auto *study = qobject_cast<CUIStudyViewer *>(s.manager()->GetStudyAt(0));
    ASSERT_TRUE(study);
    study->SetViewModeAll(20);
    CUISeriesBase *series = study->GetSeriesCells().front();
    ASSERT_TRUE(study->SelectInstance(0, series, series->GetCellAt(0)));
    study->Relayout();
    // Seven images have indices 0 to 6: the last frame is 6 and one step back is 5. The label
    // counts from 1, so index 5 reads "6 / 7".
    EXPECT_TRUE(study->onCommand(kCmdCineLastFrame));
    EXPECT_TRUE(study->onCommand(kCmdCinePreviousFrame));
    const int place = study->GetDisplayStatus().m_cineLayout.m_pPosition[0];
    ASSERT_EQ(place, 5);
    CUIInstanceBase *shown = study->GetCellAt(0, place);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(labelTexts(shown).contains(QStringLiteral("6 / 7"))) << labelTexts(shown).join(u'|').toStdString();

    // A hand-driven clock makes the measured rate exact: at 10 images a second, each advance of
    // 100 ms is one frame, so the text can be compared as "10.00 fps" without a tolerance.
    platform::ManualClock clock;
    clock.advance(1000);
    study->SetClock(&clock);
    study->SetCineRate(10);
    ASSERT_TRUE(study->onCommand(kCmdCinePlay));
    clock.advance(100);
    clock.advance(100);
    // Playing moves the position, so the cell is looked up again instead of reusing the earlier
    // one.
    CUIInstanceBase *playing = study->GetCellAt(0, study->GetDisplayStatus().m_cineLayout.m_pPosition[0]);
    ASSERT_TRUE(playing);
    EXPECT_TRUE(labelTexts(playing).contains(QStringLiteral("10.00 fps"))) << labelTexts(playing).join(u'|').toStdString();
    // Playback stops while the clock still exists: it is declared after the viewer and is
    // therefore destroyed before it.
    study->onCommand(kCmdCineStop);
}
