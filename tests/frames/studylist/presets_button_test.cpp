// The study list's "Presets" button is off, with a tip that says why, while the program has no
// settings sheet to show, and on once it has one.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/date_time_format.h"
#include "app/frame_params.h"
#include "frames/studylist/main_frame_worklist.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "frames/studylist/study_list_host.h"
#include "frames/studylist/study_list_ribbon_builder.h"
#include "model/my_viewer_manager.h"
#include "platform/clock.h"

TEST(StudyListPresets, DisabledWithAReasonUntilTheSheetExists)
{
    InitDateTimeFormats();
    CMyViewerManager viewer;
    StudyListRelayHost host(viewer);
    int shown = 0;
    bool sheet = false;
    host.showPresets = [&](QWidget *) { ++shown; };
    host.presetsAvailable = [&] { return sheet; };
    _WORKLIST_PARAM_ settings;
    platform::ManualClock clock;
    CMainFrameWorklist frame(&host, &settings, &clock);

    platform::CommandState state;
    ASSERT_TRUE(frame.updateCommand(CStudyListRibbonBuilder::kPresetsId, state));
    EXPECT_FALSE(state.enabled);
    EXPECT_EQ(state.disabledReason, QStringLiteral("This dialog is not available in this version."));

    sheet = true;
    platform::CommandState now;
    ASSERT_TRUE(frame.updateCommand(CStudyListRibbonBuilder::kPresetsId, now));
    EXPECT_TRUE(now.enabled);
    EXPECT_TRUE(now.disabledReason.isEmpty());
}
