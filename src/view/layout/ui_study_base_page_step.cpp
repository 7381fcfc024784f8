// CUIStudyBase: the wheel's page step through the image layout of a viewer. Apart from
// ui_study_base.cpp because it is a shortcut past the layout's full pass, with its own rule of
// when it may be taken: while the study holds what the last layout was built from.
#include "view/layout/ui_study_base.h"

// std
#include <algorithm>
// Local
#include "view/cell/cell_layout_stamp.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/ui_series_base.h"

CUIStudyBase::ImagePage CUIStudyBase::imagePageNow(bool withEntries) const
{
    ImagePage page;
    page.valid = true;
    if (withEntries) {
        // The entries, not the cells: comparing them reads the series' lists and no cell.
        for (const CUISeriesBase *window : m_seriesCells) {
            page.entries.push_back(window);
            if (!window)
                continue;
            const std::vector<ImageCellWindow *> &cells = const_cast<CUISeriesBase *>(window)->GetImageCells();
            page.entries.insert(page.entries.end(), cells.begin(), cells.end());
        }
        page.cellRects = m_cellRects;
        page.selected = m_selectedCells;
    }
    const _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = m_status.m_imageLayout;
    page.client = m_status.m_rcClient;
    page.cellSize = m_status.m_szCell;
    page.values = {m_status.m_nViewMode,   m_status.m_nFocusedSeries, m_status.m_nFilterMode,
                   layout.m_nRows,         layout.m_nColumns,         layout.m_bPageByScreen,
                   layout.m_bAutoGrid,     m_status.m_nTotalImages,   m_status.m_nSelectedCount,
                   int(m_layoutCells.size())};
    page.cellStamp = celllayout::stamp();
    return page;
}

bool CUIStudyBase::imagePageHolds() const
{
    if (!m_imagePage.valid || !isViewerKind() || m_status.m_nViewMode != 0 || m_closing)
        return false;
    const ImagePage now = imagePageNow(false);
    if (now.values != m_imagePage.values || now.cellStamp != m_imagePage.cellStamp || now.client != m_imagePage.client
        || now.cellSize != m_imagePage.cellSize || m_cellRects != m_imagePage.cellRects
        || m_selectedCells != m_imagePage.selected)
        return false;
    // Every series window and cell entry in the order the layout read them.
    size_t k = 0;
    const std::vector<const void *> &kept = m_imagePage.entries;
    for (const CUISeriesBase *window : m_seriesCells) {
        if (k >= kept.size() || kept[k++] != window)
            return false;
        if (!window)
            continue;
        const std::vector<ImageCellWindow *> &cells = const_cast<CUISeriesBase *>(window)->GetImageCells();
        if (kept.size() - k < cells.size() || !std::equal(cells.begin(), cells.end(), kept.begin() + ptrdiff_t(k)))
            return false;
        k += cells.size();
    }
    return k == kept.size();
}

std::pair<size_t, size_t> CUIStudyBase::placedLayoutRange() const
{
    if (!imagePageHolds())
        return {0, m_layoutCells.size()};
    // A layout pass leaves a window only with the page's cells (hideCellsLeftUnplaced).
    const size_t first = size_t(std::max(0, m_status.m_imageLayout.m_nFirstIndex));
    const size_t begin = std::min(first, m_layoutCells.size());
    return {begin, std::min(begin + m_cellRects.size(), m_layoutCells.size())};
}

void CUIStudyBase::placeImagePage()
{
    const size_t count = m_layoutCells.size();
    const size_t rects = m_cellRects.size();
    const size_t before = size_t(std::max(0, m_status.m_imageLayout.m_nFirstIndex));
    UpdateImagePageText();
    const size_t first = size_t(std::max(0, m_status.m_imageLayout.m_nFirstIndex));
    // The last layout skipped no cell (every one was live, as the stamp still says), so the
    // page's cells sit at the page's indices.
    for (size_t i = before; i < std::min(before + rects, count); ++i) {
        if (i >= first && i < first + rects)
            continue;
        if (CUIInstanceBase *cell = m_layoutCells[i]; cell && cell->IsLive())
            placeCell(cell, platform::Rect(), false);
    }
    m_status.m_nPlacedCount = 0;
    for (size_t j = 0; j < rects && first + j < count; ++j) {
        CUIInstanceBase *cell = m_layoutCells[first + j];
        if (!cell || !cell->IsLive())
            continue;
        placeCell(cell, m_cellRects[j], true);
        ++m_status.m_nPlacedCount;
    }
}
