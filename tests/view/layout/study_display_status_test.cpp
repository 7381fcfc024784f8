/*
 * Checks the plain data that describes how a study window is shown: its default values, the layout
 * record held for each view mode, and what copying does to them. The layout records size their
 * arrays in Allocate or AllocateViews, so the tests allocate first, change single elements and
 * read them back directly or through range-checked accessors. The copy tests give source and
 * target different values beforehand, which separates what an assignment carries over from what it
 * keeps or clears. The last test maps a view mode code to the layout record inside the same
 * object.
 */
#include <gtest/gtest.h>

// std
#include <memory>

#include "view/layout/ui_study_display_status.h"

TEST(StudyDisplayStatus, DefaultsOfTheStudyAndItsLayouts)
{
    const CUIStudyDisplayStatus s;
    EXPECT_EQ(s.baseWord, 0);
    EXPECT_EQ(s.kindCode, 0xFF000001u);
    EXPECT_EQ(s.m_crInactive, 0x7D7D7Du);
    EXPECT_EQ(s.m_crActive, 0xFFFFFFu);
    EXPECT_EQ(s.m_nPagePosition, -1);
    EXPECT_EQ(s.m_nApplyScope, 1);
    EXPECT_EQ(s.m_nSeriesSortOrder, -1);
    EXPECT_EQ(s.m_nFocusedSeries, -1);
    EXPECT_EQ(s.m_nDragSeries, -1);
    EXPECT_EQ(s.m_bShowImageInfo, 1);
    EXPECT_EQ(s.m_bShowGuide, 0);
    EXPECT_EQ(s.m_cineLayout.m_nFramesPerSecond, 10u);
    EXPECT_EQ(s.m_crossRefLayout.m_bShowCrossLines, 1);
    EXPECT_EQ(s.m_imageLayout.m_nSavedRows, 1);
    EXPECT_EQ(s.m_seriesLayout.m_nFallbackSeries, -1);
    // The model reads these words from the record itself.
    const StudyCellStatus &model = s;
    // Reading through a reference to the base type checks that its accessors agree with the fields
    // above: KindCode() must return the same value as kindCode on an object that has only been
    // constructed.
    EXPECT_EQ(model.KindCode(), 0xFF000001u);
    EXPECT_EQ(model.SeriesCellOrder(), -1);
    EXPECT_EQ(model.FirstSelection(), nullptr);
}

TEST(StudyDisplayStatus, AllocateZeroReleasesAndAccessorsStayInRange)
{
    _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ layout;
    // ASSERT ends the test if allocation fails, because the lines below depend on arrays of three
    // elements.
    ASSERT_TRUE(layout.Allocate(3));
    EXPECT_EQ(layout.m_nCount, 3);
    EXPECT_EQ(layout.m_pStripRect.size(), 3u);
    layout.SetHidden(1, 1);
    EXPECT_TRUE(layout.AnyHidden());
    EXPECT_EQ(layout.IsHidden(1), 1);

    // Indexes outside the arrays, negative ones included, read 0 and write nothing.
    for (int index : {-1, -7, 3, 100}) {
        SCOPED_TRACE(index);
        layout.SetHidden(index, 1);
        EXPECT_EQ(layout.IsHidden(index), 0);
        EXPECT_EQ(layout.GetMarked(index), 0);
    }
    // Only SetHidden(1, 1) took effect. Index 3 is the first one past the end, so a bound check
    // that is off by one would show up in the loop above.
    EXPECT_EQ(layout.m_pHidden, (std::vector<int32_t> {0, 1, 0}));
    layout.ShowAll();
    EXPECT_FALSE(layout.AnyHidden());

    // A count of 0 returns false, yet it still changes the layout: the three earlier elements are
    // released and the count drops to 0. A false result therefore doesn't mean that the old arrays
    // are still there.
    EXPECT_FALSE(layout.Allocate(0));
    EXPECT_EQ(layout.m_nCount, 0);
    EXPECT_TRUE(layout.m_pHidden.empty());
    EXPECT_TRUE(layout.m_pStripRect.empty());
    EXPECT_EQ(layout.IsHidden(0), 0);
    EXPECT_FALSE(layout.AnyHidden());

    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ cine;
    cine.Allocate(2);
    // The fill value differs from array to array: forward starts at 1 and playable at 0, so
    // filling everything with zero would break this.
    EXPECT_EQ(cine.m_pForward, (std::vector<int32_t> {1, 1}));
    EXPECT_EQ(cine.m_pPlayable, (std::vector<int32_t> {0, 0}));

    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ cross;
    cross.m_ptCursor = QPoint(4, 5);
    cross.Allocate(1);
    // Allocate also resets fields that don't depend on the count. The cursor set to (4, 5) before
    // the call is back at the origin, so such fields have to be set after allocating.
    EXPECT_EQ(cross.m_ptCursor, QPoint(0, 0));
}

TEST(StudyDisplayStatus, AssignmentKeepsTheTargetsScreenKindAndActivationFlags)
{
    int first = 0;
    int any = 0;
    CUIStudyDisplayStatus source;
    source.baseWord = 2;
    source.kindCode = 0xFF000002;
    source.m_pFirstImageActivated = &first;
    source.m_pAnyFirstImageActivated = &any;
    source.m_nViewMode = 20;
    source.m_strPageText = QStringLiteral("2 of 5");
    source.m_cineLayout.Allocate(2);
    // One element differs from what Allocate fills in, so finding {0, 1} in the target proves that
    // the contents were copied and not just the size.
    source.m_cineLayout.m_pPlayable[1] = 1;
    source.m_cineLayout.m_nFramesPerSecond = 25;

    int own = 0;
    CUIStudyDisplayStatus target;
    target.baseWord = 1;
    target.m_pFirstImageActivated = &own;
    target.m_seriesLayout.Allocate(4);
    target = source;
    // The target keeps its own 1 and its default kind code, although the source holds 2 and
    // 0xFF000002.
    EXPECT_EQ(target.baseWord, 1);
    EXPECT_EQ(target.kindCode, 0xFF000001u);
    // The target's pointer to own is neither kept nor replaced by the source's pointer: both end
    // up null. Code that assigns a status has to set these pointers again afterwards.
    EXPECT_EQ(target.m_pFirstImageActivated, nullptr);
    EXPECT_EQ(target.m_pAnyFirstImageActivated, nullptr);
    EXPECT_EQ(target.m_nViewMode, 20);
    EXPECT_EQ(target.m_strPageText, QStringLiteral("2 of 5"));
    EXPECT_EQ(target.m_cineLayout.m_nFramesPerSecond, 25u);
    EXPECT_EQ(target.m_cineLayout.m_pPlayable, (std::vector<int32_t> {0, 1}));
    // A layout that is empty in the source leaves the target's arrays released.
    EXPECT_EQ(target.m_seriesLayout.m_nCount, 0);
    EXPECT_TRUE(target.m_seriesLayout.m_pLinked.empty());

    const CUIStudyDisplayStatus copy(source);
    // A newly constructed copy has no earlier value to keep, so baseWord is the default 0 and not
    // the source's 2.
    EXPECT_EQ(copy.baseWord, 0);
    EXPECT_EQ(copy.m_pFirstImageActivated, nullptr);
    EXPECT_EQ(copy.m_nViewMode, 20);
}

TEST(StudyDisplayStatus, MammographyCopiesOwnViewTypesAndHiddenViews)
{
    // The source lives on the heap so that it can be destroyed before the target is read. If the
    // copy shared the view types or the hidden flags, the checks after reset() would read freed
    // memory.
    auto source = std::make_unique<_STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_>();
    source->m_viewTypes = {5, 2, 9};
    source->Allocate(2);
    source->AllocateViews(3);
    source->m_pViewHidden[2] = 1;
    EXPECT_EQ(source->m_pPosition.size(), 3u); // per view group after AllocateViews
    EXPECT_EQ(source->m_pViewValue2, (std::vector<int32_t> {1, 1, 1}));

    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ target;
    target = *source;
    source.reset();
    EXPECT_EQ(target.m_viewTypes, (std::vector<int32_t> {5, 2, 9}));
    EXPECT_EQ(target.IsViewHidden(2), 1);
    // With three views, -1 and 3 are the nearest indexes on either side of the valid range 0 to 2.
    EXPECT_EQ(target.IsViewHidden(-1), 0);
    EXPECT_EQ(target.IsViewHidden(3), 0);
    EXPECT_EQ(target.IndexOfViewType(9), 2);
    EXPECT_EQ(target.IndexOfViewType(7), -1);
}

TEST(StudyDisplayStatus, FullMouthTemplatesFillTheirSlotCodes)
{
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ layout;
    // The template has to be set before AllocateViews, which fills in the slot codes for it.
    layout.m_nTemplate = 4;
    ASSERT_TRUE(layout.AllocateViews(20));
    EXPECT_EQ(std::vector<int32_t>(layout.m_pSlotCode.begin(), layout.m_pSlotCode.begin() + 8),
              (std::vector<int32_t> {1, 2, 3, 4, 9, 10, 11, 12}));
    EXPECT_EQ(std::vector<int32_t>(layout.m_pSlotCode.end() - 4, layout.m_pSlotCode.end()),
              (std::vector<int32_t> {100, 102, 101, 103}));

    // A copy rebuilds the codes from its template and takes the choices.
    layout.m_pChosenOrdinal[3] = 2;
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ copy;
    copy = layout;
    EXPECT_EQ(copy.m_pSlotCode, layout.m_pSlotCode);
    EXPECT_EQ(copy.m_pChosenOrdinal[3], 2);

    // Reusing the same object shows that a new allocation replaces the old codes: template 3 must
    // leave all 18 at 0, with nothing remaining from template 4.
    layout.m_nTemplate = 3;
    ASSERT_TRUE(layout.AllocateViews(18));
    EXPECT_EQ(layout.m_pSlotCode, std::vector<int32_t>(18, 0));
    // Fewer slots than the template has codes: only as many as there are slots.
    layout.m_nTemplate = 2;
    ASSERT_TRUE(layout.AllocateViews(4));
    EXPECT_EQ(layout.m_pSlotCode, (std::vector<int32_t> {1, 2, 3, 4}));
    EXPECT_FALSE(layout.AllocateViews(0));
    EXPECT_EQ(layout.m_nSlotCount, 0);
}

TEST(StudyDisplayStatus, LayoutOfAViewModeCode)
{
    CUIStudyDisplayStatus s;
    // Comparing addresses shows that the caller gets the member itself and no copy, so writing
    // through the pointer changes this status.
    EXPECT_EQ(s.GetLayoutStatus(0), &s.m_imageLayout);
    EXPECT_EQ(s.GetLayoutStatus(30), &s.m_crossRefLayout);
    EXPECT_EQ(s.GetLayoutStatus(60), &s.m_mammoLayout);
    // Codes without a layout record give null, whether below, between or above the known ones, so
    // callers must check the result.
    for (int mode : {-1, 5, 40, 70})
        EXPECT_EQ(s.GetLayoutStatus(mode), nullptr) << mode;
}
