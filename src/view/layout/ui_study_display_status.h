#pragma once

// Qt
#include <QSize>
#include <QString>
// std
#include <cstdint>
// Local
#include "model/cell_host.h"
#include "platform/color_ref.h"
#include "platform/rect.h"
#include "view/cell/ui_instance_display_status.h"
#include "view/layout/study_view_mode_layout_status.h"

// The whole display state of one opened study in one screen: geometry and colours, the page
// and count texts, the view mode with one layout record per mode, the display filter, the
// focused series, the tool, the toolbar options and the drag state. A plain value record
// owned by its study window (CUIStudyBase) and used on the user-interface thread only.
//
// Of the base record, baseWord is the index 0..3 of the screen the window belongs to (handed
// down from manager to study, series and cell) and kindCode the window family.
//
// The record is also what the open-study model reads and writes of its study cell
// (StudyCellStatus): those answers are read from the fields below, never kept apart.
struct CUIStudyDisplayStatus : CUIDisplayStatusBase, StudyCellStatus {
    CUIStudyDisplayStatus() { Reset(); }
    CUIStudyDisplayStatus(const CUIStudyDisplayStatus &other)
        : CUIDisplayStatusBase()
        , StudyCellStatus()
    {
        Reset();
        *this = other;
    }
    // Copies every field except the screen index, the kind code and the two first-activation
    // pointers (the target keeps its own screen and kind and gets no pointers).
    CUIStudyDisplayStatus &operator=(const CUIStudyDisplayStatus &other);

    // Every default below, the base fields included (screen 0, viewer kind); the layout
    // records keep their state.
    void Reset();
    // The layout record of the view mode, or null for a code without one.
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *GetLayoutStatus(int viewMode);
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *GetLayoutStatus(int viewMode) const;
    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *CurrentLayout() { return GetLayoutStatus(m_nViewMode); }
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *CurrentLayout() const { return GetLayoutStatus(m_nViewMode); }

    // StudyCellStatus
    unsigned int KindCode() const override { return kindCode; }
    int ViewMode() const override { return m_nViewMode; }
    int LoadRequest() const override { return m_nLoadRequest; }
    int CurrentImage() const override { return m_nCurrentImage; }
    int SeriesCellOrder() const override { return m_nSeriesSortOrder; }
    void SetSeriesCellOrder(int order) override { m_nSeriesSortOrder = order; }
    int *FirstSelection() const override { return m_pFirstImageActivated; }
    int *SecondSelection() const override { return m_pAnyFirstImageActivated; }

    platform::ColorRef m_crInactive;
    platform::ColorRef m_crActive;
    int32_t m_bShowTitle;
    platform::Rect m_rcClient;
    platform::Rect m_rcTitle;
    platform::Rect m_rcSidePanel;
    platform::Rect m_rcToolbar;
    platform::Rect m_rcViewModeToolbar;
    int32_t m_bOnPage;
    int32_t m_nPagePosition;
    QSize m_szNominalCell;
    QSize m_szCell;
    int32_t m_bActive;
    QString m_strPageText;
    QString m_strStatusText;
    int32_t m_nViewMode; // 0 image, 10 series, 20 cine, 30 cross-reference, 50 full mouth, 60 mammography
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ m_imageLayout;
    _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ m_seriesLayout;
    _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ m_cineLayout;
    _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ m_crossRefLayout;
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ m_fullMouthLayout;
    _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ m_mammoLayout;
    int32_t m_nFilterMode;      // 0 all images, 1 selected images only, 2 key images only
    int32_t m_nFocusedSeries;   // -1 all series
    int32_t m_nApplyScope;      // 0 this series, 1 selected images
    int32_t m_nSeriesSortOrder; // -1 none, 0/1 number up/down, 2/3 date-time up/down
    int32_t m_bShowCloseButton;
    int32_t m_bShowPinButton;
    int32_t m_bPinned;
    int32_t m_bTrackingMouseLeave;
    int32_t m_bLButtonDown;
    int32_t m_bDoubleClickPending;
    int32_t m_nSelectedCount;
    int32_t m_nPlacedCount;
    int32_t m_nTotalImages;
    int32_t m_nToolMode;
    QString m_strToolParam;
    int32_t m_bShowImageInfo;
    int32_t m_bShowAnnotations;
    int32_t m_bShowScaleBar;
    int32_t m_bShowGuide;
    int32_t m_bCreateToolbars;
    int32_t m_bLargeToolbarIcons;
    int32_t m_bToolbarsEnabled;
    int32_t m_bManagerOption;
    // Set by the study manager to its own and to the shared first-activation flag; the model
    // reads and sets the flags when it shows a study's first image. Not copied.
    int32_t *m_pFirstImageActivated;
    int32_t *m_pAnyFirstImageActivated;
    int32_t m_bEnableFileCommands;
    int32_t m_bEnableCommand14650;
    int32_t m_bEnableCommands14130;
    int32_t m_bEnableCommand14120;
    int32_t m_bEnableCommand14600;
    int32_t m_nCellOption;
    int32_t m_bDragStudy;
    int32_t m_bDragInstances;
    int32_t m_nDragSeries;
    int32_t m_nDragInstance;
    int32_t m_bMixedStudies;
    // The open-study model's words: its load-request flag and the index, in the laid-out
    // cells, of the image SelectCurrentImage selects again.
    int32_t m_nLoadRequest;
    int32_t m_nCurrentImage;
};
