/*
 * Checks that the thumbnail pane restores itself from saved viewer settings, drives a thumbnail
 * manager and writes changes back. The first tests put the pane in a bare main window, pass it a
 * settings record and then read the dock side, the toolbar and the record, with callbacks standing
 * in for the manager. The later ones use the viewer fixture, where the pane works with a screen's
 * own manager and studies are opened to see what the strip shows. The order matters throughout:
 * the pane is created first, then gets its manager or callbacks, and the screens are connected
 * before a study is opened.
 */
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "ui/ribbon/my_ribbon_status_bar.h"

// Qt
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/display_config.h"
#include "app/frame_params.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/study.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_thumb_manager.h"
#include "viewer_fixture.h"

namespace {

// The window and the settings record handed to the pane. Tests keep access to the record, so they
// can set it before CreatePane and read what the pane stored in it afterwards.
struct PaneFixture {
    PaneFixture()
    {
        frame.setCentralWidget(new QWidget);
        frame.resize(900, 600);
        // Qt reports children of a hidden window as not visible, so without this the later
        // isVisible() checks on the toolbar could not succeed.
        frame.show();
    }
    QMainWindow frame;
    _VIEWER_FRAME_PARAM_ settings;
};

} // namespace

TEST(ThumbnailPane, DocksAtTheSavedSideAndBottomByDefault)
{
    struct Row {
        int alignment;
        Qt::DockWidgetArea area;
    };
    // The last row, 99, matches none of the four side values and must fall back to the bottom.
    const Row rows[] = {{0x8000, Qt::BottomDockWidgetArea}, {0x1000, Qt::LeftDockWidgetArea},
                        {0x2000, Qt::TopDockWidgetArea},    {0x4000, Qt::RightDockWidgetArea},
                        {99, Qt::BottomDockWidgetArea}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.alignment);
        PaneFixture f;
        f.settings.ThumbPane.RecentFrameAlignment = row.alignment;
        // Allocated with new because a dock widget added to a QMainWindow becomes its child and is
        // deleted with it.
        auto *pane = new CDockablePaneViewerThumb(1);
        ASSERT_TRUE(pane->CreatePane(&f.frame, &f.settings));
        EXPECT_EQ(f.frame.dockWidgetArea(pane), row.area);
        EXPECT_FALSE(pane->isFloating());
        EXPECT_EQ(pane->windowTitle(), QStringLiteral("Thumbnail"));
        EXPECT_EQ(pane->GetDlgCtrlID(), 20300);
        _PANE_PARAM_ saved;
        pane->SaveState(saved);
        // Saving writes the side in use, not the raw input: 99 comes back as 0x8000, while the
        // four valid values come back unchanged.
        EXPECT_EQ(saved.RecentFrameAlignment, row.alignment == 99 ? 0x8000 : row.alignment);
    }
    // A fresh record already holds the bottom value, so a first start needs no fallback.
    EXPECT_EQ(_PANE_PARAM_().RecentFrameAlignment, 0x8000);
}

TEST(ThumbnailPane, FloatsOnlyWhereAMonitorShowsIt)
{
    PaneFixture f;
    _PANE_PARAM_ &state = f.settings.ThumbPane;
    state.IsFloating = 1;
    // A well-formed rectangle, 300 wide and 200 high, so its far-off position is what rules out
    // floating.
    state.RecentFloatLeft = -90000;
    state.RecentFloatTop = -90000;
    state.RecentFloatRight = -89700;
    state.RecentFloatBottom = -89800;
    auto *pane = new CDockablePaneViewerThumb(0);
    ASSERT_TRUE(pane->CreatePane(&f.frame, &f.settings));
    EXPECT_FALSE(pane->isFloating());
    // The refused float falls back to the saved side, here still the record's default of 0x8000.
    EXPECT_EQ(f.frame.dockWidgetArea(pane), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(CDockablePaneViewerThumb().CreatePane(nullptr, &f.settings));
}

TEST(ThumbnailPane, ToolbarDrivesTheThumbnailManagerAndStoresTheLayout)
{
    PaneFixture f;
    f.settings.RefLayout = 1;
    auto *pane = new CDockablePaneViewerThumb(2);
    ASSERT_TRUE(pane->CreatePane(&f.frame, &f.settings));
    auto *strip = new QWidget;
    pane->SetThumbnailView(strip);
    std::vector<QString> calls;
    // Starts at -1, a value the settings do not hold, so the 1 expected below can only come from
    // SetActions calling setLayout.
    int layout = -1;
    int page = 1;
    CDockablePaneViewerThumb::Actions actions;
    actions.previousPage = [&] { calls.push_back(QStringLiteral("previous")), --page; };
    actions.nextPage = [&] { calls.push_back(QStringLiteral("next")), ++page; };
    actions.showAllImages = [&] { calls.push_back(QStringLiteral("all")); };
    actions.showFirstImageOfAllSeries = [&] { calls.push_back(QStringLiteral("first")); };
    actions.setLayout = [&](int value) { layout = value; };
    actions.layout = [&] { return layout; };
    actions.pageText = [&] { return QStringLiteral("%1 of 3").arg(page); };
    pane->SetActions(actions);
    // The manager starts with the saved layout.
    EXPECT_EQ(layout, 1);

    // Toolbar controls are found by their command number as object name. This click moves page
    // from 1 to 2, and the label must then show the new pageText.
    QTest::mouseClick(pane->findChild<QToolButton *>(QStringLiteral("20325")), Qt::LeftButton);
    EXPECT_EQ(pane->findChild<QLabel *>(QStringLiteral("20330"))->text(), QStringLiteral("2 of 3"));
    QTest::mouseClick(pane->findChild<QToolButton *>(QStringLiteral("20320")), Qt::LeftButton);
    // Commands passed in directly must reach the same callbacks as the toolbar: 20311 shows all
    // images, 20315 the first image of all series.
    EXPECT_TRUE(pane->OnCommand(20311));
    EXPECT_TRUE(pane->OnCommand(20315));
    EXPECT_EQ(calls, (std::vector<QString> {"next", "previous", "all", "first"}));

    auto *combo = pane->findChild<QComboBox *>(QStringLiteral("20305"));
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("2 Layouts"));
    combo->setCurrentIndex(2);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test emits
    // it by hand.
    emit combo->activated(2);
    EXPECT_EQ(layout, 2);
    // The choice also lands in the record given to CreatePane, which is how it outlasts the pane.
    EXPECT_EQ(f.settings.RefLayout, 2);

    // "Toolbar" in the caption menu hides it: the strip takes the whole pane.
    const MenuSpec menu = pane->BuildControlBarMenu();
    ASSERT_TRUE(menu.FindItem(CDockablePaneViewerThumb::kMenuToolbar));
    EXPECT_TRUE(menu.FindItem(CDockablePaneViewerThumb::kMenuToolbar)->checked);
    EXPECT_TRUE(menu.FindItem(kPaneMenuDocking));
    pane->OnControlBarMenuCommand(CDockablePaneViewerThumb::kMenuToolbar);
    // Lets the pending layout pass run, otherwise the strip would still have its old height in the
    // comparison below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane->GetToolbar()->isVisible());
    EXPECT_EQ(strip->height(), pane->widget()->height());
    pane->OnControlBarMenuCommand(CDockablePaneViewerThumb::kMenuToolbar);
    EXPECT_TRUE(pane->GetToolbar()->isVisible());
}

TEST(ThumbnailPane, FrameLayoutFromTheSavedStateAndBack)
{
    _PANE_PARAM_ state;
    _VIEWER_FRAME_LAYOUT_ layout = CDockablePaneViewerThumb::SavedFrameLayout(state);
    EXPECT_EQ(layout.ThumbnailPosition, 3); // 0x8000: bottom
    EXPECT_EQ(layout.ThumbnailSize, kDefaultThumbnailPaneSize); // no saved rectangle
    state.RecentFrameAlignment = 0x1000;
    // With the pane on the left, the thickness is the width: 150 comes from the right edge, and
    // the bottom edge of 400 plays no part.
    state.RecentDockedRight = 150;
    state.RecentDockedBottom = 400;
    layout = CDockablePaneViewerThumb::SavedFrameLayout(state);
    EXPECT_EQ(layout.ThumbnailPosition, 0);
    EXPECT_EQ(layout.ThumbnailSize, 150);
    // 3 is none of the four side values, yet it reads as position 1 and not as the bottom's 3.
    state.RecentFrameAlignment = 3;
    EXPECT_EQ(CDockablePaneViewerThumb::SavedFrameLayout(state).ThumbnailPosition, 1);

    PaneFixture f;
    auto *pane = new CDockablePaneViewerThumb(0);
    ASSERT_TRUE(pane->CreatePane(&f.frame, &f.settings));
    layout.ThumbnailPosition = 2;
    layout.ThumbnailSize = 120;
    pane->ApplyFrameLayout(layout);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.frame.dockWidgetArea(pane), Qt::RightDockWidgetArea);
    // The single thickness of 120 is used for both dimensions, whichever side the pane is docked
    // on.
    EXPECT_EQ(pane->GetDockedSize(), QSize(120, 120));
    layout.ShowThumbnail = 0;
    pane->ApplyFrameLayout(layout);
    // Both the pane's own record of being shown and the widget's real visibility must change.
    EXPECT_FALSE(pane->GetShownState());
    EXPECT_FALSE(pane->isVisible());
}

TEST(ThumbnailPane, HostsTheScreensThumbnailManager)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    _VIEWER_FRAME_PARAM_ settings;
    settings.RefLayout = 2;
    auto *pane = new CDockablePaneViewerThumb(0);
    ASSERT_TRUE(pane->CreatePane(viewer.frame(0), &settings));
    ASSERT_TRUE(pane->HostThumbnailManager(&viewer.viewerManager));
    CUIStudyViewerThumbManager *manager = pane->GetThumbnailManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->GetPaneSink(), pane);
    // Hosting passes on the saved layout at once, before the screens are connected or a study is
    // open.
    EXPECT_EQ(manager->GetThumbnailLayout(), 2);
    viewer.viewerManager.ConnectScreens();
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));

    auto *combo = pane->findChild<QComboBox *>(QStringLiteral("20305"));
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(manager->GetThumbnailLayout(), 1);
    EXPECT_EQ(settings.RefLayout, 1);
    // A second manager for the screen is refused.
    EXPECT_FALSE(CDockablePaneViewerThumb(0).HostThumbnailManager(&viewer.viewerManager));
}

// A viewer whose first screen docks its thumbnail pane with fresh settings.
struct PanedViewer : ViewerFixture {
    PanedViewer()
    {
        // The result is kept for the tests to assert, because GoogleTest's ASSERT macros cannot be
        // used in a constructor.
        docked = frame(0)->CreateThumbnailPane(&viewerManager, &settings);
        viewerManager.ConnectScreens();
    }
    _VIEWER_FRAME_PARAM_ settings;
    bool docked = false;
};

// A fresh screen's pane at the bottom leaves its thumbnails large enough to tell images apart.
TEST(ThumbnailPane, DefaultThicknessGivesUsableThumbnails)
{
    ZAVRIX_REQUIRE_PYDICOM();
    PanedViewer viewer;
    ASSERT_TRUE(viewer.docked);
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    QCoreApplication::processEvents();
    CDockablePaneViewerThumb *pane = viewer.frame(0)->GetThumbnailPane();
    EXPECT_EQ(viewer.frame(0)->dockWidgetArea(pane), Qt::BottomDockWidgetArea);
    // Stays 0 if no cell is visible, so an empty strip fails the size check too.
    int tallest = 0;
    for (CUIInstanceBase *cell : pane->findChildren<CUIInstanceBase *>())
        if (cell->isVisible())
            tallest = std::max(tallest, cell->height());
    EXPECT_GE(tallest, 96);
    // The status bar stays at the frame's foot, below the pane, at its full height.
    const CMyRibbonStatusBar *bar = viewer.frame(0)->GetStatusBar();
    // Both values are in the frame's coordinates. QRect::bottom() is the last row inside the
    // rectangle, so a bar directly below the pane starts one higher than it.
    EXPECT_GE(bar->mapTo(viewer.frame(0), QPoint(0, 0)).y(), pane->geometry().bottom());
    EXPECT_GE(bar->height(), bar->sizeHint().height());
}

// A medium of six studies: the strip shows the thumbnails of the active study and no other,
// however many studies arrived after it.
TEST(ThumbnailPane, TheStripShowsTheActiveStudyOnly)
{
    ZAVRIX_REQUIRE_PYDICOM();
    PanedViewer viewer;
    ASSERT_TRUE(viewer.docked);
    platform::ScriptedMessageBoxService boxes;
    ASSERT_TRUE(viewer.main->OpenPathList({testdata::pydicomFile(QStringLiteral("dicomdirtests/DICOMDIR"))}, 0));
    QCoreApplication::processEvents();
    auto *thumbs = dynamic_cast<CUIStudyBaseManager *>(viewer.viewerManager.GetStudyViewerThumbManager(0));
    ASSERT_NE(thumbs, nullptr);
    // All six studies have a widget in the strip, so the loop below tests hiding, not absence.
    ASSERT_EQ(thumbs->findChildren<CUIStudyBase *>().size(), 6);
    const StudyCellWindow *active = thumbs->GetActiveStudyCell();
    ASSERT_NE(active, nullptr);
    for (const CUIStudyBase *study : thumbs->findChildren<CUIStudyBase *>())
        EXPECT_EQ(study->isVisible(), study == active) << study->GetStudy()->GetAttributeInfo()->patientId.toStdString();
    int shown = 0;
    for (const CUIInstanceBase *cell : thumbs->findChildren<CUIInstanceBase *>()) {
        if (!cell->isVisible())
            continue;
        ++shown;
        // Repeats the check at image level: a visible cell must belong to the active study by its
        // UID, wherever it sits in the widget tree.
        EXPECT_EQ(cell->GetInstance()->GetAttributeInfo()->studyInstanceUid,
                  active->GetStudy()->GetAttributeInfo()->studyInstanceUid);
    }
    // Without a visible cell the loop above would pass having compared nothing.
    EXPECT_GT(shown, 0);
}
