/*
 * Sets up a series window whose cells are thumbnails and decides in Create, from the linked
 * viewer's mode, whether it starts expanded. SetExpanded changes that later and reports whether
 * anything changed.
 */
#include "view/layout/ui_series_viewer_thumb.h"

// Local
#include "view/layout/ui_study_viewer_thumb.h"

CUISeriesViewerThumb::CUISeriesViewerThumb(QWidget *parent)
    : CUISeriesBase(parent)
{
    setObjectName(QStringLiteral("UISeriesThumb"));
    m_status.kindCode = kCellKindThumbnail;
    m_status.m_nCellOption = 1; // the cells lock their cine: the viewer cell plays
}

bool CUISeriesViewerThumb::Create(CUIStudyBase *study)
{
    if (auto *thumb = qobject_cast<CUIStudyViewerThumb *>(study)) {
        const int mode = thumb->GetLinkedViewMode();
        if (mode == 60) {
            if (CUIStudyBase *viewer = thumb->GetLinkedViewer()) {
                // Mode 60 leaves this window's own flag alone and sets each existing entry of the
                // viewer's list to 1; an empty list stays empty.
                std::vector<int32_t> &expanded = viewer->GetDisplayStatus().m_mammoLayout.m_pViewValue2;
                std::fill(expanded.begin(), expanded.end(), 1);
            }
        } else if (mode != 0) {
            m_bExpanded = 0;
        }
    }
    return CUISeriesBase::Create(study);
}

bool CUISeriesViewerThumb::SetExpanded(bool expanded)
{
    if (IsExpanded() == expanded)
        return false;
    m_bExpanded = expanded ? 1 : 0;
    return true;
}
