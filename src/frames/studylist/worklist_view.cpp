/*
 * Fills the view with one browser control and forwards three list notices to the top-level window.
 * OnInitialUpdate creates the control; later resizes and source changes go through layoutControl,
 * which also blanks the document's title. Until the control exists, the view paints only the bar
 * colour.
 */
#include "frames/studylist/worklist_view.h"

// Qt
#include <QPainter>
#include <QResizeEvent>
// Local
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "platform/message.h"
#include "ui/my_global_data.h"

CViewWorklist::CViewWorklist(CDocWorklist *document, QWidget *parent)
    : CMyWnd(parent)
    , m_document(document)
{
    // Qt no longer erases the background, so paintEvent has to fill whatever the control leaves
    // bare.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CViewWorklist::~CViewWorklist() = default;

void CViewWorklist::OnInitialUpdate()
{
    if (m_control)
        return;
    m_control = new CMyDicomDirCtrl(this);
    m_control->Create(this, CMyDicomDirCtrl::kControlId);
    layoutControl();
}

int CViewWorklist::SetSource(int source)
{
    if (source != m_source) {
        m_source = source;
        layoutControl();
    }
    return 1;
}

qintptr CViewWorklist::onMessage(const platform::Message &message)
{
    if (message.id >= 0x0B09 && message.id <= 0x0B0B) {
        // A view without a parent is its own top-level window; sending the notice there would
        // bring it back to this method.
        QWidget *top = window();
        if (!top || top == this)
            return 1;
        return platform::sendMessage(top, message);
    }
    return CMyWnd::onMessage(message);
}

void CViewWorklist::resizeEvent(QResizeEvent *event)
{
    CMyWnd::resizeEvent(event);
    if (event->size().width() > 0 && event->size().height() > 0)
        layoutControl();
}

void CViewWorklist::layoutControl()
{
    if (m_document)
        m_document->SetTitle(QString());
    if (m_control) {
        m_control->setGeometry(rect());
        m_control->show();
    }
}

void CViewWorklist::paintEvent(QPaintEvent *)
{
    // The control covers the view; only what it leaves shows the bar colour.
    QPainter p(this);
    QRegion region(rect());
    if (m_control && m_control->isVisible())
        region -= m_control->geometry();
    p.setClipRegion(region);
    p.fillRect(rect(), GetGlobalData().clrBarFace);
}
