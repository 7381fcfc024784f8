// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
// Local
#include "model/study.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/study_layout_geometry.h"
#include "viewer_test_support.h"

using namespace viewertest;

namespace {

// Gives each number its own study UID, so a test can still tell which study it is looking at after
// windows have moved or been removed.
QString study(int n)
{
    return QStringLiteral("1.2.826.0.1.3680043.10.999.24.9.%1").arg(n);
}

// Adds n generated studies to screen 0, study(0) .. study(n - 1).
void addStudies(ViewerScreens &s, int n, const QString &modality = QStringLiteral("CT"))
{
    // A failing ASSERT_EQ leaves only this helper, not the calling test, so a test that relies on
    // the number of studies should check the count itself.
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(s.add(generatedStudy(study(i), modality)), 1);
}

// A missing window, or a window without a study, gives an empty string, so a comparison fails with
// a readable message instead of crashing on a null pointer.
QString uidOf(const CUIStudyBase *window)
{
    return window && window->GetStudy() ? window->GetStudy()->GetAttributeInfo()->studyInstanceUid : QString();
}

} // namespace

TEST(StudyManager, GridClampsTogglesAndTranslates)
{
    ViewerScreens s;
    CUIStudyViewerManager *m = s.manager();
    ASSERT_TRUE(m);
    CUIStudyManagerDisplayStatus &st = m->GetDisplayStatus();
    // Values out of range are clamped and not refused: 0 rows become 1, 12 columns become 10, and
    // the call still returns true.
    EXPECT_TRUE(m->SetStudyLayout(0, 12));
    EXPECT_EQ(st.m_nStudyRows, 1);
    EXPECT_EQ(st.m_nStudyColumns, 10);
    EXPECT_EQ(m->GetCellRects().size(), 10u);
    EXPECT_TRUE(m->SetStudyLayout(1, 10)); // unchanged

    ASSERT_TRUE(m->SetStudyLayout(2, 2));
    // The first toggle stores 2 x 2 in the old-grid fields and shows one study; the second
    // restores the grid from those fields.
    m->ToggleSingleStudy();
    EXPECT_EQ(std::make_pair(st.m_nStudyRows, st.m_nStudyColumns), std::make_pair(1, 1));
    EXPECT_EQ(std::make_pair(st.m_nOldStudyRows, st.m_nOldStudyColumns), std::make_pair(2, 2));
    m->ToggleSingleStudy();
    EXPECT_EQ(std::make_pair(st.m_nStudyRows, st.m_nStudyColumns), std::make_pair(2, 2));
    ASSERT_TRUE(m->SetStudyLayout(1, 1));
    // When the remembered grid is 1 x 1 as well, there is nothing to switch back to and the toggle
    // must leave 1 x 1 in place.
    st.m_nOldStudyRows = st.m_nOldStudyColumns = 1;
    m->ToggleSingleStudy();
    EXPECT_EQ(std::make_pair(st.m_nStudyRows, st.m_nStudyColumns), std::make_pair(1, 1));

    // The text map is shared state that TranslateText looks up by the source text. An entry with
    // an empty translation counts as missing, so the user sees the source text and not a blank.
    QHash<QString, QString> &texts = s.viewer->GetSharedState().textMap;
    texts.insert(QStringLiteral("Study"), QStringLiteral("Studie"));
    texts.insert(QStringLiteral("Empty"), QString());
    EXPECT_EQ(m->TranslateText(QStringLiteral("Study")), QStringLiteral("Studie"));
    EXPECT_EQ(m->TranslateText(QStringLiteral("Empty")), QStringLiteral("Empty"));
    EXPECT_EQ(m->TranslateText(QStringLiteral("Other")), QStringLiteral("Other"));
}

TEST(StudyManager, FiveStudiesPageByScreenAndByRow)
{
    ViewerScreens s;
    CUIStudyViewerManager *m = s.manager();
    ASSERT_TRUE(m->SetStudyLayout(2, 2));
    addStudies(s, 5);
    ASSERT_EQ(m->GetStudyCount(), 5);
    m->RefreshScrollBars();
    // Held by reference, so the later checks see the values that paging has written since.
    const CUIStudyManagerDisplayStatus &st = m->GetDisplayStatus();
    // Five studies in four cells, paged by four, leave one further position. Positions count from
    // 0 and the page text from 1, hence "1 of 2" here.
    EXPECT_EQ(st.m_nMaxPos, 1);
    EXPECT_EQ(st.m_strPageText, QStringLiteral("1 of 2"));
    EXPECT_EQ(m->GetActiveStudy(), m->GetStudyAt(0)); // the first image of the screen activated its study

    ASSERT_TRUE(m->NextPage());
    EXPECT_EQ(st.m_strPageText, QStringLiteral("2 of 2"));
    CUIStudyBase *fifth = m->GetStudyAt(4);
    EXPECT_EQ(fifth->geometry(), m->GetCellRects()[0].toQRect());
    // The position is the study's index among all studies, not its cell: the fifth study sits in
    // cell 0 but keeps 4.
    EXPECT_EQ(fifth->GetDisplayStatus().m_nPagePosition, 4);
    EXPECT_EQ(m->GetActiveStudy(), fifth); // the first study of the new page
    EXPECT_EQ(st.m_strActiveText, QStringLiteral("5 of 5"));
    for (int i = 0; i < 4; ++i) {
        // Studies off the page are marked as such and also lose their geometry, so none of them
        // can cover a cell of the current page.
        EXPECT_EQ(m->GetStudyAt(i)->GetDisplayStatus().m_bOnPage, 0) << i;
        EXPECT_TRUE(m->GetStudyAt(i)->geometry().isEmpty()) << i;
    }

    m->GetDisplayStatus().m_bPageByScreen = 0; // one row per step
    // The scroll position stays at 1 while the step drops from four studies to two, so the page
    // now starts at study 2 and the last three studies fill cells 0 to 2.
    m->RefreshScrollBars();
    for (int i = 0; i < 5; ++i) {
        const int cell = i - 2;
        EXPECT_EQ(m->GetStudyAt(i)->GetDisplayStatus().m_bOnPage, cell >= 0 ? 1 : 0) << i;
        // A negative cell converted to size_t would become a huge index into the rectangles.
        if (cell >= 0) {
            EXPECT_EQ(m->GetStudyAt(i)->geometry(), m->GetCellRects()[size_t(cell)].toQRect()) << i;
        }
    }
    EXPECT_TRUE(m->PreviousPage());
    EXPECT_EQ(st.m_nScrollPos, 0);
    EXPECT_EQ(m->GetActiveStudy(), m->GetStudyAt(0));
}

TEST(StudyManager, RemovalActivatesTheNeighbourOrAnnouncesTheActiveOne)
{
    struct Row {
        const char *name;
        int active;  // index made active first
        int removed; // index removed
        QString nowActive;
    };
    const Row rows[] = {
        {"the active last study: the new last one", 3, 3, study(2)},
        {"the active middle study: the one after it", 1, 1, study(2)},
        {"a study that is not active: the active one stays", 2, 0, study(2)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ViewerScreens s;
        CUIStudyViewerManager *m = s.manager();
        addStudies(s, 4);
        ASSERT_TRUE(m->SelectStudyAt(row.active));
        // Read after the selection, so that notices raised by SelectStudyAt don't count and the
        // increase must come from the removal.
        const int notices = s.frame().currentStudyNotices;
        // The study is removed from the model and not through the manager, so what follows tests
        // how the manager reacts to a change in the model.
        s.model()->RemoveStudy(s.model()->GetStudyAt(row.removed), 1);
        EXPECT_EQ(m->GetStudyCount(), 3);
        EXPECT_EQ(uidOf(m->GetActiveStudy()), row.nowActive);
        // Adding up the flags finds both possible errors: 0 if no neighbour took over, 2 if the
        // former active study kept its flag.
        int active = 0;
        for (CUIStudyBase *window : m->GetStudies())
            active += window->GetDisplayStatus().m_bActive;
        EXPECT_EQ(active, 1);
        EXPECT_GT(s.frame().currentStudyNotices, notices); // the frame hears of the active study again
        EXPECT_EQ(s.config.Config.ViewerFrames[0].StudyViewerToolbar.Word, 1);
    }

    ViewerScreens s;
    addStudies(s, 1);
    EXPECT_EQ(s.config.Config.ViewerFrames[0].StudyViewerToolbar.Word, 1);
    s.model()->RemoveStudy(s.model()->GetStudyAt(0), 1);
    EXPECT_EQ(s.manager()->GetStudyCount(), 0);
    // The toolbar word is 1 while the screen has a study and returns to 0 when the last one goes.
    EXPECT_EQ(s.config.Config.ViewerFrames[0].StudyViewerToolbar.Word, 0);
}

TEST(StudyManager, ModalityDefaultsFillOnlyUnsetGrids)
{
    // A series grid left at -1 is one the record doesn't set. That is why XA, which falls back to
    // the CT record, gets 2 x 2 images but keeps a series grid of 0 x 0.
    const auto layout
        = [](const char *modality, short rows, short columns, short seriesRows = -1, short seriesColumns = -1) {
              _DEFAULT_MODALITY_LAYOUT_ d;
              d.Modality = QString::fromLatin1(modality);
              d.Row = rows;
              d.Col = columns;
              d.SeriesRow = seriesRows;
              d.SeriesCol = seriesColumns;
              return d;
          };
    struct Row {
        const char *name;
        QString modality;
        int savedMode; // -1: no saved view state
        int mode;      // the view mode the window opens in
        studylayout::Grid image, series, cine, crossRef;
        int fullMouthTemplate;
        studylayout::Grid forced = {};
    };
    const Row rows[] = {
        {"the first MR record wins", "MR", -1, 0, {3, 3}, {2, 2}, {0, 0}, {0, 0}, 4},
        {"a modality without record takes the smallest key", "XA", -1, 0, {2, 2}, {0, 0}, {0, 0}, {0, 0}, 4},
        {"the modality's view mode", "US", -1, 20, {2, 2}, {0, 0}, {1, 1}, {0, 0}, 4},
        {"a saved cross-reference view sets only its grid", "MR", 30, 30, {3, 3}, {2, 2}, {0, 0}, {2, 3}, 4},
        {"a saved full-mouth view sets no grid", "MR", 50, 50, {3, 3}, {2, 2}, {0, 0}, {0, 0}, 4},
        {"a grid the frame forces wins in the view the study opens in",
         "MR",
         -1,
         0,
         {2, 3},
         {2, 2},
         {0, 0},
         {0, 0},
         4,
         {2, 3}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ViewerScreens s;
        // The defaults, view modes and forced grid are all set before the study is added, because
        // they are applied while its window opens. Of the two MR records the first gives 3 x 3;
        // the later 1 x 1 must not replace it.
        s.config.Config.DefaultModalityLayouts
            = {layout("MR", 3, 3, 2, 2), layout("CT", 2, 2), layout("MR", 1, 1), layout("US", 2, 2)};
        s.manager()->SetDefaultLayouts(s.config.Config.DefaultModalityLayouts);
        _DEFAULT_STUDY_VIEW_MODE_ us;
        us.Modality = QStringLiteral("US");
        us.ViewMode = 20;
        s.config.Config.DefaultStudyViewModes.Lookup[us.Modality] = us;
        s.manager()->GetDisplayStatus().m_nForcedRows = int16_t(row.forced.rows);
        s.manager()->GetDisplayStatus().m_nForcedColumns = int16_t(row.forced.columns);

        _INSTANCE_ATTRIBUTE_INFO_ record = generatedStudy(study(1), row.modality);
        // The saved values 2 and 3 become rows and columns of the cross-reference grid in mode 30,
        // while in mode 50 they reach none of the four grids. The image and series grids still
        // come from the modality record in both cases.
        if (row.savedMode >= 0) {
            record.studyViewState.StudyKey = 7;
            record.studyViewState.ViewMode = quint8(row.savedMode);
            record.studyViewState.LayoutStatus1 = 2;
            record.studyViewState.LayoutStatus2 = 3;
        }
        ASSERT_EQ(s.add(record), 1);
        const CUIStudyDisplayStatus &st = s.manager()->GetStudyAt(0)->GetDisplayStatus();
        EXPECT_EQ(st.m_nViewMode, row.mode);
        // Takes the common base of the layout records, so one helper reads the grid of all four.
        const auto grid = [](const _STUDY_VIEW_MODE_COMMON_LAYOUT_ &l) {
            return studylayout::Grid {l.m_nRows, l.m_nColumns};
        };
        EXPECT_EQ(grid(st.m_imageLayout), row.image);
        EXPECT_EQ(grid(st.m_seriesLayout), row.series);
        EXPECT_EQ(grid(st.m_cineLayout), row.cine);
        EXPECT_EQ(grid(st.m_crossRefLayout), row.crossRef);
        EXPECT_EQ(st.m_fullMouthLayout.m_nTemplate, row.fullMouthTemplate);
    }
}

TEST(StudyManager, SwapsStudiesAndTheModelFollowsTheOrder)
{
    ViewerScreens s;
    CUIStudyViewerManager *m = s.manager();
    addStudies(s, 3);
    // Swapping a study with itself succeeds and changes nothing. Index 3 is one past the last of
    // three studies and is refused, as is -1.
    EXPECT_TRUE(m->SwapStudies(2, 2));
    EXPECT_FALSE(m->SwapStudies(0, 3));
    EXPECT_FALSE(m->SwapStudies(-1, 1));
    ASSERT_TRUE(m->SwapStudies(0, 2));
    EXPECT_EQ(uidOf(m->GetStudyAt(0)), study(2));
    // SwapStudies moves only the windows. The model keeps its old order until SyncStudyOrder
    // passes the new one on, so between the two calls the same index can mean different studies.
    EXPECT_EQ(s.model()->GetStudyAt(0)->GetAttributeInfo()->studyInstanceUid, study(0));
    m->SyncStudyOrder();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.model()->GetStudyAt(i)->GetAttributeInfo()->studyInstanceUid, uidOf(m->GetStudyAt(i)));
    // One study out of three is not a complete order, so the model refuses it and returns 0.
    EXPECT_EQ(s.model()->ReorderStudies({s.model()->GetStudyAt(0)}), 0); // not a permutation
}

TEST(StudyManager, CommandAccessOfTheStudyRecordSetsTheCommandEnables)
{
    struct Row {
        const char *name;
        int access, restricted;
        std::array<int, 5> enables; // file commands, 14650, 14130, 14120, 14600
    };
    // Access 1 turns off the file commands and 14650 but leaves the other three on. The
    // restriction outweighs the access level: all five are off even with access 2.
    const Row rows[] = {
        {"full access", 2, 0, {1, 1, 1, 1, 1}},
        {"no file access", 1, 0, {0, 0, 1, 1, 1}},
        {"a restricted study", 2, 1, {0, 0, 0, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ViewerScreens s;
        // The record is completed before it is added, since the enables are read from the window
        // as it opened.
        _INSTANCE_ATTRIBUTE_INFO_ record = generatedStudy(study(1));
        record.commandAccess = row.access;
        record.restrictedStudy = row.restricted;
        ASSERT_EQ(s.add(record), 1);
        const CUIStudyDisplayStatus &st = s.manager()->GetStudyAt(0)->GetDisplayStatus();
        EXPECT_EQ((std::array<int, 5> {st.m_bEnableFileCommands, st.m_bEnableCommand14650, st.m_bEnableCommands14130,
                                       st.m_bEnableCommand14120, st.m_bEnableCommand14600}),
                  row.enables);
    }
}

TEST(StudyManager, StudyViewerKeepsABandForTheSeriesButtons)
{
    // The viewer has no study and no manager here: the band is checked from the view mode, the
    // scroll direction and the area alone.
    CUIStudyViewer viewer;
    CUIStudyDisplayStatus &st = viewer.GetDisplayStatus();
    EXPECT_EQ(st.m_bShowTitle, 1);
    EXPECT_EQ(st.m_imageLayout.m_bPageByScreen, 1);
    struct Row {
        const char *name;
        int mode;
        int vertical;
        platform::Rect area, band;
    };
    const Row rows[] = {
        {"series view: a band at the left", 10, 0, {32, 20, 400, 300}, {0, 20, 32, 300}},
        {"series view scrolling vertically: a band at the top", 10, 1, {0, 52, 400, 300}, {0, 20, 400, 52}},
        {"image view: no band", 0, 0, {0, 20, 400, 300}, {}},
    };
    // The same viewer serves all rows, so the image view has to clear the band left by the series
    // view before it.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        st.m_nViewMode = row.mode;
        st.m_seriesLayout.m_bVerticalScroll = row.vertical;
        platform::Rect area(0, 20, 400, 300);
        // The area is both input and output. The call cuts 32 pixels off one side and stores them
        // as the band, so the left edge goes from 0 to 32, or the top from 20 to 52, and the two
        // rectangles meet without a gap.
        viewer.ReserveSidePanel(area);
        EXPECT_EQ(area, row.area);
        EXPECT_EQ(st.m_rcSidePanel, row.band);
    }
}

TEST(StudyManager, CrossReferenceAndMammographyStudiesShowTheirImages)
{
    // CT and MR open in the cross-reference mode by default, MG in the mammography mode; the
    // window must show the images.
    if (testdata::pydicomDir().isEmpty())
        GTEST_SKIP() << "no pydicom test files";
    for (const int mode : {30, 60}) {
        SCOPED_TRACE(mode);
        ViewerScreens s;
        _DEFAULT_STUDY_VIEW_MODE_ ct;
        // The mode is set for CT explicitly, so one CT file can test both modes.
        ct.Modality = QStringLiteral("CT");
        ct.ViewMode = quint8(mode);
        s.config.Config.DefaultStudyViewModes.Lookup[ct.Modality] = ct;
        ASSERT_EQ(s.open(testdata::pydicomFile("CT_small.dcm")), 1);
        // Lets queued events run first, so that work posted while opening the file is done before
        // the cells are examined.
        QCoreApplication::processEvents();
        CUIStudyBase *study = s.manager()->GetStudyAt(0);
        ASSERT_TRUE(study);
        EXPECT_EQ(study->GetDisplayStatus().m_nViewMode, mode);
        int shown = 0;
        for (CUIInstanceBase *cell : study->GetLayoutCells()) {
            // A cell counts only if it exists, is live, has its window flag set and covers some
            // area; a cell of empty size would show nothing. One file was opened, so exactly one
            // cell must pass.
            if (cell && cell->IsLive() && cell->GetDisplayStatus().windowFlag == 1 && !cell->geometry().isEmpty())
                ++shown;
        }
        EXPECT_EQ(shown, 1);
    }
}
