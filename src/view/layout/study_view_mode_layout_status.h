#pragma once

// Qt
#include <QPoint>
#include <QPointer>
// std
#include <cstdint>
#include <vector>
// Local
#include "platform/rect.h"

class CUIInstanceBase;

// The layout state of one view mode of a study window: page, grid and per-series arrays.
// Plain values, copied as a whole when a window takes a working copy; user-interface thread.
//
// Every per-entry array holds m_nCount entries (the number of series) between two calls
// of Allocate; the arrays of the full-mouth and mammography records have their own counts.
// Accessors read 0 and setters write nothing for an index outside 0 .. count - 1, negative
// indices included (callers pass the focused series, -1 for all, and lookups that found
// nothing).
struct _STUDY_VIEW_MODE_COMMON_LAYOUT_ {
    virtual ~_STUDY_VIEW_MODE_COMMON_LAYOUT_() = default;

    int32_t m_nPage = 0;
    int32_t m_nLastPage = 0;
    // Position in the study window's laid-out cells of the first cell on the page.
    int32_t m_nFirstIndex = 0;
    int16_t m_nRows = 0;
    int16_t m_nColumns = 0;
    // The grid follows the number of entries the mode lays out (images or series), the
    // smallest that holds them, until a grid is set (the user's pick, a saved state): set for a
    // modality whose default layout gives 0 rows and 0 columns.
    bool m_bAutoGrid = false;
    // The grid ShowSingleCell remembers and RestoreGrid gives back.
    int16_t m_nSavedRows = 1;
    int16_t m_nSavedColumns = 1;
    int32_t m_nCount = 0;
    std::vector<int32_t> m_pHidden;       // 1: hidden by the user
    std::vector<int32_t> m_pMarked;       // 1: the series holds a selected cell
    std::vector<int32_t> m_pPosition;     // first shown (series mode) or current cell
    std::vector<int32_t> m_pLastPosition; // the series' cell count - 1

    // Releases the per-entry arrays; with count > 0 allocates every one of them zeroed
    // (with its record's defaults) and returns true; otherwise leaves them released, false.
    virtual bool Allocate(int count);
    virtual void SetHidden(int index, int value);
    virtual void ShowAll();
    virtual int IsHidden(int index) const;
    virtual int GetMarked(int index) const;
    virtual bool AnyHidden() const;

protected:
    void releaseCommon();
    void allocateCommon(int count);
};

// View mode 0.
struct _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ : _STUDY_VIEW_MODE_COMMON_LAYOUT_ {
    // 1: a page step advances by rows x columns; 0: by one row.
    int32_t m_bPageByScreen = 0;
    // The image grid remembered while a display filter is on.
    int16_t m_nFilterRows = 1;
    int16_t m_nFilterColumns = 1;
};

// View mode 10: one strip of cells per series.
struct _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ : _STUDY_VIEW_MODE_COMMON_LAYOUT_ {
    int32_t m_bVerticalScroll = 0;
    int32_t m_nFirstSeries = 0;
    int32_t m_nFallbackSeries = -1;
    std::vector<int32_t> m_pLinked;
    std::vector<int32_t> m_pImageCount;
    std::vector<platform::Rect> m_pStripRect;
    std::vector<platform::Rect> m_pStripRect2;

    bool Allocate(int count) override;
};

// View mode 20.
struct _STUDY_VIEW_MODE_CINE_LAYOUT_STATUS_ : _STUDY_VIEW_MODE_COMMON_LAYOUT_ {
    std::vector<int32_t> m_pPlayable; // zeroed by Allocate
    std::vector<int32_t> m_pForward;  // 1 after Allocate
    uint32_t m_nFramesPerSecond = 10;
    int32_t m_bPlaying = 0;
    int32_t m_nDirection = 0; // 0 forward, 1 backward, 2 back and forth
    int64_t m_llLastTick = 0;
    double m_dMeasuredRate = 0;

    bool Allocate(int count) override;
};

// View mode 30.
struct _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ : _STUDY_VIEW_MODE_COMMON_LAYOUT_ {
    int32_t m_bSplitScout = 0;
    int32_t m_nLineSourceSeries = -1;
    int32_t m_bShowCrossLines = 1;
    int32_t m_nReferenceSeries = -1;
    int32_t m_bSyncSlicePosition = 1;
    int32_t m_bAllLines = 0;
    int32_t m_b3DCursor = 0;
    // The cell that holds the reference point; forgotten when the cell goes and whenever
    // the arrays are released.
    QPointer<CUIInstanceBase> m_pReferenceCell;
    QPoint m_ptCursor;

    bool Allocate(int count) override;
};

// View mode 50. Allocate is the image layout's; the slot arrays have their own count.
struct _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ : _STUDY_VIEW_MODE_COMMON_LAYOUT_ {
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_() = default;
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_(const _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &other);
    _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &
    operator=(const _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &other);

    int32_t m_nTemplate = 0; // 1..5
    int32_t m_nOption1 = 0;  // 1: a page step moves a whole page, 0: one row
    int32_t m_bShowToothCode = 0;
    int32_t m_bShowFmxImageInfo = 0;
    int32_t m_nSlotCount = 0;
    std::vector<int32_t> m_pSlotCode; // dental region code per slot, from the template
    std::vector<int32_t> m_pChosenOrdinal;
    std::vector<int32_t> m_pRegionImageCount;
    int32_t m_nActiveRegion = 0;
    int32_t m_nActiveOrdinal = 0;

    // Releases the slot arrays; with count > 0 allocates them zeroed, fills the region codes
    // of m_nTemplate and returns true.
    virtual bool AllocateViews(int count);
};

// Region codes of the full-mouth template in slot order (empty for a template without codes).
std::vector<int32_t> FullMouthSlotCodes(int fullMouthTemplate);

// View mode 60. Allocate sizes the four common arrays by the series count; AllocateViews then
// gives m_pPosition and m_pLastPosition the view count: in this record they are per view
// group (the group's page offset and its laid-out image count). Series first, then views.
struct _STUDY_VIEW_MODE_MAMMO_LAYOUT_STATUS_ : _STUDY_VIEW_MODE_COMMON_LAYOUT_ {
    std::vector<int32_t> m_viewTypes; // view codes in display order
    int32_t m_nOption1 = 0;           // first view group shown
    int32_t m_nViewCount = 0;
    int32_t m_bApplyToAllViewTypes = 0;
    std::vector<int32_t> m_pViewHidden;
    std::vector<int32_t> m_pViewValue1; // placed by the last placement
    std::vector<int32_t> m_pViewValue2; // 1 after AllocateViews
    std::vector<int32_t> m_pViewValue3; // laid-out image count
    std::vector<platform::Rect> m_pViewRect;

    bool Allocate(int count) override;
    virtual bool AllocateViews(int count);
    // Index of the first view type equal to code, else -1.
    int IndexOfViewType(int code) const;
    int IsViewHidden(int index) const;
    // Drops the view types too.
    void ReleaseViews(bool dropViewTypes);
};
