/*
 * Makes the image cells and series windows of a study, each given the study's kind code, and
 * divides the window's area. In the series view ReserveSidePanel cuts the button band off first,
 * and GetStripCellIndexes tells which grid cells belong to one series strip.
 */
#include "view/layout/ui_study_viewer.h"

// Local
#include "view/layout/study_layout_geometry.h"
#include "view/layout/ui_instance_viewer.h"
#include "view/layout/ui_series_viewer.h"

CUIStudyViewer::CUIStudyViewer(QWidget *parent)
    : CUIStudyBase(parent)
{
    setObjectName(QStringLiteral("UIStudyViewer"));
    m_status.m_bShowTitle = 1;
    m_status.m_imageLayout.m_bPageByScreen = 1;
}

bool CUIStudyViewer::Create(QWidget *manager)
{
    setWindowTitle(QStringLiteral("UIStudyViewer"));
    return CUIStudyBase::Create(manager);
}

CUIInstanceBase *CUIStudyViewer::CreateImageCell()
{
    auto *cell = new CUIInstanceViewer(this);
    cell->GetDisplayStatus().kindCode = m_status.kindCode;
    if (GetViewOptions())
        cell->SetViewerOptions(GetViewOptions());
    return cell;
}

CUISeriesBase *CUIStudyViewer::CreateSeriesWindow()
{
    auto *window = new CUISeriesViewer(this);
    window->GetDisplayStatus().kindCode = m_status.kindCode;
    return window;
}

void CUIStudyViewer::ReserveSidePanel(platform::Rect &area)
{
    m_status.m_rcSidePanel.setEmpty();
    if (m_status.m_nViewMode != 10)
        return;
    constexpr int band = 32;
    // The whole area is copied before it is trimmed, so the band keeps its full length along the
    // other axis. With vertical scrolling, an area with top 0 gives a band from 0 to 32 and leaves
    // the images the part from 32 on.
    m_status.m_rcSidePanel = area;
    if (m_status.m_seriesLayout.m_bVerticalScroll) {
        m_status.m_rcSidePanel.bottom = area.top + band;
        area.top += band;
    } else {
        m_status.m_rcSidePanel.right = area.left + band;
        area.left += band;
    }
}

void CUIStudyViewer::GetStripCellIndexes(int strip, std::vector<int> &out) const
{
    const _STUDY_VIEW_MODE_SERIES_LAYOUT_STATUS_ &layout = m_status.m_seriesLayout;
    const std::vector<int> indexes
        = studylayout::StripCellIndexes(strip, int(GetCellRects().size()), GetMonitorCount(),
                                        {layout.m_nRows, layout.m_nColumns}, layout.m_bVerticalScroll != 0);
    out.insert(out.end(), indexes.begin(), indexes.end());
}
