/*
 * Hosts one study window that fills the thumbnail strip and passes its changes on to the pane
 * around it. Create ties the strip's geometry to its parent through an event filter. Layout
 * changes and study activation act on the study first and refresh the pane last, so the pane reads
 * the state that results. The pane is looked up among the ancestors at each use.
 */
#include "view/layout/ui_study_viewer_thumb_manager.h"

// Qt
#include <QEvent>
// Local
#include "platform/widget_ancestors.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/thumb_geometry.h"
#include "view/layout/thumbnail_pane_sink.h"
#include "view/layout/ui_study_viewer_thumb.h"

CUIStudyViewerThumbManager::CUIStudyViewerThumbManager(QWidget *parent)
    : CUIStudyBaseManager(parent)
{
    setObjectName(QStringLiteral("UIStudyThumbManager"));
    m_status.kindCode = kCellKindThumbnail;
    // One study at a time: the active one fills the strip.
    m_status.m_nStudyRows = 1;
    m_status.m_nStudyColumns = 1;
    m_status.m_bSideFlag4 = 1; // expand buttons on first-of-group thumbnails
}

CUIStudyViewerThumbManager::~CUIStudyViewerThumbManager() = default;

bool CUIStudyViewerThumbManager::Create(QWidget *parent)
{
    if (!CUIStudyBaseManager::Create(parent))
        return false;
    if (QWidget *host = parentWidget()) {
        // The filter on the host keeps the strip at full size later on; the host's present size
        // needs the explicit setGeometry, as no resize event may follow.
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
    return true;
}

bool CUIStudyViewerThumbManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is only observed: the event goes on to the base and the host still handles it.
    return CUIStudyBaseManager::eventFilter(watched, event);
}

CUIStudyBase *CUIStudyViewerThumbManager::CreateStudyWindow()
{
    return new CUIStudyViewerThumb();
}

ThumbnailPaneSink *CUIStudyViewerThumbManager::GetPaneSink() const
{
    return platform::nearestAncestor<ThumbnailPaneSink>(this);
}

void CUIStudyViewerThumbManager::RefreshPane()
{
    if (ThumbnailPaneSink *pane = GetPaneSink())
        pane->OnThumbnailToolbarRefresh();
}

bool CUIStudyViewerThumbManager::UpdateToolbar()
{
    RefreshPane();
    return true;
}

int CUIStudyViewerThumbManager::ActivateStudyCell(StudyCellWindow *cell, bool focus)
{
    const int result = CUIStudyBaseManager::ActivateStudyCell(cell, focus);
    RefreshPane();
    return result;
}

bool CUIStudyViewerThumbManager::SetThumbnailLayout(int layout)
{
    m_nThumbnailLayout = thumbgeometry::clampLayout(layout);
    if (auto *study = qobject_cast<CUIStudyViewerThumb *>(GetActiveStudy())) {
        // The grid must exist before Relayout places thumbnails in it. The page is chosen last,
        // because the number of cells on a page depends on the new grid.
        study->RecalcLayout();
        study->Relayout();
        if (CUIInstanceBase *cell = study->GetFocusedCell())
            cell->ForwardSelectionFlags(1, 1);
        study->ScrollToCell(study->GetFocusedCell());
    }
    RefreshPane();
    return true;
}

bool CUIStudyViewerThumbManager::SetRawMouseState(const ThumbRawMouseState *state)
{
    if (!state)
        return false;
    m_rawMouse = *state;
    return true;
}
