/*
 * Sets, copies and looks up the display state of one study window. Reset gives the plain fields
 * their only initial values, and both constructors run it before the record is used. Assignment is
 * written out field by field, so a new field has to be added both to Reset and to operator=, or it
 * starts undefined or is lost in copies. GetLayoutStatus maps a view mode code to the layout
 * record kept for that mode inside the same object.
 */
#include "view/layout/ui_study_display_status.h"

void CUIStudyDisplayStatus::Reset()
{
    baseWord = 0;
    // Since assignment does not copy this field, a copy-constructed record has the viewer kind
    // whatever its source had.
    kindCode = kCellKindViewer;
    m_crInactive = 0x7D7D7D;
    m_crActive = 0xFFFFFF;
    m_bShowTitle = 0;
    m_rcClient = m_rcTitle = m_rcSidePanel = m_rcToolbar = m_rcViewModeToolbar = platform::Rect();
    m_bOnPage = 0;
    // Here and in the index fields below, -1 stands for none or all, because 0 is already a valid
    // position.
    m_nPagePosition = -1;
    m_szNominalCell = QSize(0, 0);
    m_szCell = QSize(0, 0);
    m_bActive = 0;
    m_strPageText.clear();
    m_strStatusText.clear();
    m_nViewMode = 0;
    m_nFilterMode = 0;
    m_nFocusedSeries = -1;
    m_nApplyScope = 1;
    m_nSeriesSortOrder = -1;
    m_bShowCloseButton = 0;
    m_bShowPinButton = 0;
    m_bPinned = 0;
    m_bTrackingMouseLeave = 0;
    m_bLButtonDown = 0;
    m_bDoubleClickPending = 0;
    m_nSelectedCount = 0;
    m_nPlacedCount = 0;
    m_nTotalImages = 0;
    m_nToolMode = 0;
    m_strToolParam.clear();
    m_bShowImageInfo = 1;
    m_bShowAnnotations = 1;
    m_bShowScaleBar = 1;
    m_bShowGuide = 0;
    m_bCreateToolbars = 1;
    m_bLargeToolbarIcons = 0;
    m_bToolbarsEnabled = 1;
    m_bManagerOption = 1;
    // After a reset, FirstSelection and SecondSelection return null until the pointers are set
    // again.
    m_pFirstImageActivated = nullptr;
    m_pAnyFirstImageActivated = nullptr;
    m_bEnableFileCommands = 1;
    m_bEnableCommand14650 = 1;
    m_bEnableCommands14130 = 1;
    m_bEnableCommand14120 = 1;
    m_bEnableCommand14600 = 1;
    m_nCellOption = 0;
    m_bDragStudy = 0;
    m_bDragInstances = 0;
    m_nDragSeries = -1;
    m_nDragInstance = -1;
    m_bMixedStudies = 0;
    m_nLoadRequest = 0;
    m_nCurrentImage = 0;
}

CUIStudyDisplayStatus &CUIStudyDisplayStatus::operator=(const CUIStudyDisplayStatus &o)
{
    // Without this test, assigning a record to itself would clear its two first-activation
    // pointers.
    if (this == &o)
        return *this;
    // baseWord, kindCode and the first-activation pointers stay the target's own.
    m_pFirstImageActivated = nullptr;
    // Both pointers are null after an assignment, even if the target had them set before, so they
    // must be set after copying and not earlier.
    m_pAnyFirstImageActivated = nullptr;
    m_crInactive = o.m_crInactive;
    m_crActive = o.m_crActive;
    m_bShowTitle = o.m_bShowTitle;
    m_rcClient = o.m_rcClient;
    m_rcTitle = o.m_rcTitle;
    m_rcSidePanel = o.m_rcSidePanel;
    m_rcToolbar = o.m_rcToolbar;
    m_rcViewModeToolbar = o.m_rcViewModeToolbar;
    m_bOnPage = o.m_bOnPage;
    m_nPagePosition = o.m_nPagePosition;
    m_szNominalCell = o.m_szNominalCell;
    m_szCell = o.m_szCell;
    m_bActive = o.m_bActive;
    m_strPageText = o.m_strPageText;
    m_strStatusText = o.m_strStatusText;
    m_nViewMode = o.m_nViewMode;
    // All six layout records are copied, not just the one for the current mode, so switching modes
    // later finds the source's pages and grids.
    m_imageLayout = o.m_imageLayout;
    m_seriesLayout = o.m_seriesLayout;
    m_cineLayout = o.m_cineLayout;
    m_crossRefLayout = o.m_crossRefLayout;
    m_fullMouthLayout = o.m_fullMouthLayout;
    m_mammoLayout = o.m_mammoLayout;
    m_nFilterMode = o.m_nFilterMode;
    m_nFocusedSeries = o.m_nFocusedSeries;
    m_nApplyScope = o.m_nApplyScope;
    m_nSeriesSortOrder = o.m_nSeriesSortOrder;
    m_bShowCloseButton = o.m_bShowCloseButton;
    m_bShowPinButton = o.m_bShowPinButton;
    m_bPinned = o.m_bPinned;
    m_bTrackingMouseLeave = o.m_bTrackingMouseLeave;
    m_bLButtonDown = o.m_bLButtonDown;
    m_bDoubleClickPending = o.m_bDoubleClickPending;
    m_nSelectedCount = o.m_nSelectedCount;
    m_nPlacedCount = o.m_nPlacedCount;
    m_nTotalImages = o.m_nTotalImages;
    m_nToolMode = o.m_nToolMode;
    m_strToolParam = o.m_strToolParam;
    m_bShowImageInfo = o.m_bShowImageInfo;
    m_bShowAnnotations = o.m_bShowAnnotations;
    m_bShowScaleBar = o.m_bShowScaleBar;
    m_bShowGuide = o.m_bShowGuide;
    m_bCreateToolbars = o.m_bCreateToolbars;
    m_bLargeToolbarIcons = o.m_bLargeToolbarIcons;
    m_bToolbarsEnabled = o.m_bToolbarsEnabled;
    m_bManagerOption = o.m_bManagerOption;
    m_bEnableFileCommands = o.m_bEnableFileCommands;
    m_bEnableCommand14650 = o.m_bEnableCommand14650;
    m_bEnableCommands14130 = o.m_bEnableCommands14130;
    m_bEnableCommand14120 = o.m_bEnableCommand14120;
    m_bEnableCommand14600 = o.m_bEnableCommand14600;
    m_nCellOption = o.m_nCellOption;
    m_bDragStudy = o.m_bDragStudy;
    m_bDragInstances = o.m_bDragInstances;
    m_nDragSeries = o.m_nDragSeries;
    m_nDragInstance = o.m_nDragInstance;
    m_bMixedStudies = o.m_bMixedStudies;
    m_nLoadRequest = o.m_nLoadRequest;
    m_nCurrentImage = o.m_nCurrentImage;
    return *this;
}

_STUDY_VIEW_MODE_COMMON_LAYOUT_ *CUIStudyDisplayStatus::GetLayoutStatus(int viewMode)
{
    // The cast to const picks the other overload; without it this function would call itself
    // without end. Removing const from the result is valid because this object is not const here.
    return const_cast<_STUDY_VIEW_MODE_COMMON_LAYOUT_ *>(
        static_cast<const CUIStudyDisplayStatus *>(this)->GetLayoutStatus(viewMode));
}

const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *CUIStudyDisplayStatus::GetLayoutStatus(int viewMode) const
{
    switch (viewMode) {
    case 0:
        return &m_imageLayout;
    case 10:
        return &m_seriesLayout;
    case 20:
        return &m_cineLayout;
    case 30:
        return &m_crossRefLayout;
    case 50:
        return &m_fullMouthLayout;
    case 60:
        return &m_mammoLayout;
    // A code without a record, such as 40, gives null, so callers must test the result unless the
    // mode is known. A pointer that is returned points into this object and is valid only as long
    // as it exists.
    default:
        return nullptr;
    }
}
