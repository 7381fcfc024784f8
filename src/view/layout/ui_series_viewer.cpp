/*
 * Gives the series window its own object name and window title and leaves everything else to
 * CUISeriesBase.
 */
#include "view/layout/ui_series_viewer.h"

// Local
#include "view/layout/ui_study_base.h"

CUISeriesViewer::CUISeriesViewer(QWidget *parent)
    : CUISeriesBase(parent)
{
    setObjectName(QStringLiteral("UISeriesViewer"));
}

bool CUISeriesViewer::Create(CUIStudyBase *study)
{
    setWindowTitle(QStringLiteral("UISeriesViewer"));
    return CUISeriesBase::Create(study);
}
