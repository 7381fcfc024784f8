/*
 * Opens a viewer screen as a frame, a document and a view, tied together by the resource id that
 * gives the screen index. The template asks ApplicationWindows for the frame, the document has the
 * viewer manager make the study manager, and the view has it make the study viewer as its child.
 * Closing goes through the document, which closes the screen in the viewer manager. The study
 * list's template makes just a frame.
 */
#include "application/doc_templates.h"

// Qt
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPaintEvent>
// Local
#include "application/application_log.h"
#include "application/application_windows.h"
#include "model/my_viewer_manager.h"
#include "model/screen_window.h"

// --- CDocViewer ---

CDocViewer::CDocViewer(CMyViewerManager *viewerManager)
    : m_viewerManager(viewerManager)
{ }

CDocViewer::~CDocViewer() = default;

bool CDocViewer::OnNewDocument(int resourceId)
{
    // Resource id 399 gives screen 399 - 397 = 2. When the study manager cannot be made, m_open
    // stays false and a later close does nothing.
    m_screen = resourceId - kFirstViewerResourceId;
    if (!m_viewerManager || !m_viewerManager->CreateStudyManager(m_screen))
        return false;
    m_open = true;
    return true;
}

void CDocViewer::OnCloseDocument()
{
    // The view's end closes the screen as well; whichever comes second finds nothing to close.
    if (!m_open)
        return;
    // Cleared before CloseScreen, so a call that comes back here during the closing returns at the
    // check above.
    m_open = false;
    if (m_viewerManager)
        m_viewerManager->CloseScreen(m_screen);
}

// --- CViewViewer ---

CViewViewer::CViewViewer(CMyViewerManager *viewerManager, QWidget *parent)
    : QWidget(parent)
    , m_viewerManager(viewerManager)
{
    setObjectName(QStringLiteral("CViewViewer"));
    setAutoFillBackground(false);
}

CViewViewer::~CViewViewer() = default;

void CViewViewer::OnInitialUpdate()
{
    if (m_screen < 0 || !m_viewerManager)
        return;
    if (!m_viewerManager->CreateStudyViewerManager(m_screen, this))
        qCWarning(lcApplication) << "no study viewer on screen" << m_screen;
    Resize();
}

QWidget *CViewViewer::studyViewer() const
{
    ScreenWindow *window = m_viewerManager ? m_viewerManager->GetStudyViewerManager(m_screen) : nullptr;
    return window ? dynamic_cast<QWidget *>(window->GetWindowObject()) : nullptr;
}

bool CViewViewer::SetViewMode(int mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        Resize();
    }
    return true;
}

void CViewViewer::Resize()
{
    if (m_screen < 0 || rect().isEmpty() || m_mode != kFillingViewMode)
        return;
    QWidget *child = studyViewer();
    // A study viewer that sits under another parent keeps its geometry.
    if (child && child->parentWidget() == this) {
        child->setGeometry(rect());
        child->show();
    }
}

void CViewViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Resize();
}

void CViewViewer::paintEvent(QPaintEvent *event)
{
    // The study viewer paints itself; the view only fills around it.
    QPainter painter(this);
    QRegion region(event->rect());
    // The child's area is left out in modes 10850 to 10853; in another mode, such as 10854, the
    // fill covers the whole exposed region.
    if (QWidget *child = studyViewer(); child && child->parentWidget() == this && m_mode >= kFillingViewMode
        && m_mode <= kFillingViewMode + 3)
        region -= child->geometry();
    painter.setClipRegion(region);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

// --- CSingleDocTemplateViewer ---

CSingleDocTemplateViewer::CSingleDocTemplateViewer(int resourceId, ApplicationWindows &windows)
    : m_resourceId(resourceId)
    , m_windows(windows)
{ }

CSingleDocTemplateViewer::~CSingleDocTemplateViewer()
{
    CloseDocument();
}

QMainWindow *CSingleDocTemplateViewer::CreateNewFrame()
{
    return m_windows.CreateViewerFrame(GetScreenIndex());
}

bool CSingleDocTemplateViewer::OpenDocumentFile()
{
    if (!CreateNewFrame())
        return false;
    m_document = std::make_unique<CDocViewer>(&m_windows.ViewerManager());
    if (!m_document->OnNewDocument(m_resourceId))
        return false;
    QWidget *parent = m_windows.ViewerFrameViewParent(GetScreenIndex());
    // The document is open by now, so after this failure the screen is still closed by
    // CloseDocument, at the latest from the destructor.
    if (!parent)
        return false;
    auto *view = new CViewViewer(&m_windows.ViewerManager(), parent);
    // Must come before OnInitialUpdate, which returns at once while the index is still -1.
    view->SetScreenIndex(GetScreenIndex());
    if (parent->layout())
        parent->layout()->addWidget(view);
    m_view = view;
    view->OnInitialUpdate();
    return true;
}

void CSingleDocTemplateViewer::CloseDocument()
{
    // The document object is kept, so GetDocument still returns it after closing.
    if (m_document)
        m_document->OnCloseDocument();
}

// --- CSingleDocTemplateWorklist ---

CSingleDocTemplateWorklist::CSingleDocTemplateWorklist(ApplicationWindows &windows, int resourceId)
    : m_resourceId(resourceId)
    , m_windows(windows)
{ }

QMainWindow *CSingleDocTemplateWorklist::CreateNewFrame()
{
    m_frame = m_windows.CreateStudyListFrame();
    return m_frame;
}

bool CSingleDocTemplateWorklist::OpenDocumentFile()
{
    return CreateNewFrame() != nullptr;
}
