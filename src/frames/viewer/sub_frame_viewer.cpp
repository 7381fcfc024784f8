/*
 * Runs one screen of the viewer: commands go to the viewer manager under this frame's screen
 * number, and notices from studies and cells go on to the main frame. Commands are refused until a
 * viewer category is active, which the constructor requests through a queued call, so they start
 * to work once the event loop runs. Manager and main frame may be null. The progress display
 * serves two users, a load through StartProgress and EndProgress and a cell operation through
 * OnProgressBegin, OnProgressStep and OnProgressEnd; while a load's bar shows, the cell operation
 * runs without one.
 */
#include "frames/viewer/sub_frame_viewer.h"

// Qt
#include <QMetaObject>
#include <QMoveEvent>
#include <QStatusBar>
#include <QVBoxLayout>
// std
#include <algorithm>
#include <iterator>
// Local
#include "app/process_objects.h"
#include "app/user_param.h"
#include "frames/viewer/display_layout_manager.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/ui_expansive_window_manager.h"
#include "model/instance.h"
#include "model/my_viewer_manager.h"
#include "model/study.h"
#include "platform/message_box_service.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_button.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "app/zavrix_clinic_global.h"
#include "ui/ribbon/my_ribbon_progress_bar.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/ribbon/my_ribbon_status_bar_pane.h"
#include "ui/ribbon/ribbon_progress_host.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

CSubFrameViewer::CSubFrameViewer(CMyViewerManager *viewerManager, int screen, QWidget *parent)
    : QMainWindow(parent)
    , m_viewerManager(viewerManager)
    , m_screen(screen)
    , m_notices(this, [this](CUIInstanceBase *) {
        // The same call with which ResetMouseMode lets go of the tool.
        if (m_viewerManager)
            m_viewerManager->ForEachScreenStudy(m_screen);
        // The tool's button lets go with the tool, whether or not a relayout follows.
        ScheduleCommandStates();
    })
{
    // QMainWindow makes itself a top-level window; this turns it back into a plain child that can
    // be embedded.
    setWindowFlags(Qt::Widget);
    setWindowTitle(QStringLiteral("%1 - #%2").arg(QStringLiteral("Zavrix Viewer")).arg(screen));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QWidget(central);
    m_view->setObjectName(QStringLiteral("ViewerView"));
    auto *viewLayout = new QVBoxLayout(m_view);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    // The status bar goes below the docked panes, at the frame's foot, as in any main window.
    auto *foot = new QStatusBar(this);
    foot->setSizeGripEnabled(false);
    m_statusBar = new CMyRibbonStatusBar(foot);
    // Stretch 1 gives the ribbon status bar the free width, and as a permanent widget it is not
    // covered by temporary messages.
    foot->addPermanentWidget(m_statusBar, 1);
    setStatusBar(foot);
    m_statusBar->SetCommandTarget(this);
    // Needs m_statusBar, so it is made after it.
    m_progress = new RibbonProgressHost(m_statusBar, RibbonProgressHost::kViewerProgressId,
                                        RibbonProgressHost::kViewerStopId, this);
    connect(m_progress, &RibbonProgressHost::stepped, this, &CSubFrameViewer::progressStepped);
    layout->addWidget(m_view, 1);
    setCentralWidget(central);
    createRibbon();
    // The viewer category once the frame is up, as a ribbon would activate it.
    QMetaObject::invokeMethod(
        this, [this] { OnActivateCategory(viewermode::kFirstViewerCategory); }, Qt::QueuedConnection);
}

CSubFrameViewer::~CSubFrameViewer()
{
    // The bar's elements draw from the builder's images: the bar goes before the builder.
    delete m_bar;
    // Code that still runs during the teardown tests m_bar and then skips it.
    m_bar = nullptr;
}

// Attaches the frame to its main frame, or detaches it with null, in which case the Qt parent and
// the tool-keeping setting stay as they were. Qt hides a widget whose parent changes, so the frame
// has to be shown again afterwards.
void CSubFrameViewer::SetMainViewerWindow(CMainFrameViewer *main)
{
    m_main = main;
    if (main)
        setParent(main, Qt::Widget);
    if (main && main->GetConfiguration())
        m_notices.SetKeepingTools(main->GetConfiguration()->Config.StyleInfo.KeepingAnnotationTools);
    RefreshSavedToolbarElements();
}

void CSubFrameViewer::OnActivateCategory(int key)
{
    // Set first because IsViewerReady tests this key: with a key in the viewer range, commands are
    // accepted from here on, even if the ribbon stays closed below.
    m_categoryKey = key;
    // The study viewer manager is made inside the view window; it fills it.
    if (QWidget *manager
        = m_viewerManager ? dynamic_cast<QWidget *>(m_viewerManager->GetStudyViewerManager(m_screen)) : nullptr) {
        // A manager inside a view of its own (the application's viewer view) stays there.
        const QWidget *holder = manager->parentWidget();
        // True when the manager sits deeper inside m_view, in a widget of its own. Directly in
        // m_view or outside it gives false, and the next test then adds it unless the layout
        // already holds it, so repeated calls add it once.
        const bool nested = holder && holder != m_view && m_view->isAncestorOf(holder);
        if (m_view->layout() && !nested && m_view->layout()->indexOf(manager) < 0)
            m_view->layout()->addWidget(manager);
    }
    // A request from the program: the ribbon shows the category, unless this screen's ribbon was
    // saved minimised, which the first request leaves closed.
    const _VIEWER_RIBBON_PARAM_ *state = RibbonViewerState();
    if (state && state->MinimizedRB && !m_minimisedOnce) {
        // Set even without a bar, so the second request takes the other branch and opens the
        // category.
        m_minimisedOnce = true;
        if (m_bar)
            m_bar->SetMinimized(true);
    } else if (m_bar && (!m_bar->GetActiveCategory() || m_bar->GetActiveCategory()->GetKey() != key)) {
        m_bar->ActivateCategoryByKey(key);
    }
    ScheduleCommandStates();
}

// Tells that a category in the viewer range, both ends included, was activated. It says nothing
// about the manager or an open study, which is why callers test m_viewerManager as well.
bool CSubFrameViewer::IsViewerReady() const
{
    return m_categoryKey >= viewermode::kFirstViewerCategory && m_categoryKey <= viewermode::kLastViewerCategory;
}

// Null before a viewer category is active, without a viewer manager, or when this screen's object
// is of another type; callers must check.
CUIStudyViewerManager *CSubFrameViewer::GetStudyViewerManager() const
{
    if (!IsViewerReady() || !m_viewerManager)
        return nullptr;
    return dynamic_cast<CUIStudyViewerManager *>(m_viewerManager->GetStudyViewerManager(m_screen));
}

CUIStudyBase *CSubFrameViewer::GetActiveStudyView() const
{
    CUIStudyViewerManager *manager = GetStudyViewerManager();
    return manager ? manager->GetActiveStudy() : nullptr;
}

bool CSubFrameViewer::EnableBars(bool enable)
{
    // The status bar stays live: it holds the "Stop" pane of the run that disables the ribbon.
    if (m_bar)
        m_bar->setEnabled(enable);
    if (m_thumbPane)
        m_thumbPane->setEnabled(enable);
    return true;
}

void CSubFrameViewer::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    OnMove();
}

// Publishes the button's place on the desktop in the shared busy state, so it has to run again
// whenever the frame moves. The expansive window is then put back on its area, whether or not the
// button was found.
void CSubFrameViewer::OnMove()
{
    // "Study List" (14010).
    CMyRibbonBaseElement *button = m_bar ? m_bar->FindByID(14010, true, true) : nullptr;
    if (button && dynamic_cast<CMyRibbonButton *>(button) && ProcessObjectsExist()) {
        _APP_BUSY_STATE_ &busy = *theGlobal().GetBusyState();
        const QPoint origin = m_bar->mapToGlobal(QPoint(0, 0));
        const QRect rect = button->GetRect().translated(origin);
        // Edges are stored with right and bottom exclusive, while QRect::right() is the last pixel
        // inside: left 10 and width 40 give right() 49, stored as 50. A bar starting at a negative
        // x, or an empty button, stores an empty rectangle.
        if (origin.x() < 0 || rect.isEmpty())
            busy.ViewerRect = {};
        else
            busy.ViewerRect = {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    }
    if (CUIStudyViewerManager *manager = GetStudyViewerManager())
        manager->KeepExpansiveWindowOnArea();
}

// True means the request was passed on; the manager's own outcome is not reported.
bool CSubFrameViewer::SelectAnnotationTool(int mode, const QString &toolName)
{
    if (!IsViewerReady() || !m_viewerManager)
        return false;
    m_viewerManager->SetScreenStatus(m_screen, mode, toolName);
    return true;
}

namespace {

// The image operations that delete annotations.
constexpr int kDeleteSelectedOperation = 28;
constexpr int kDeleteAllOperation = 29;

} // namespace

// Runs the operation on this screen and acts on its outcome: the follow-ups, mirroring and
// collecting review states, happen after success, so a failed operation is not repeated elsewhere.
bool CSubFrameViewer::ApplyImageOperation(int operation)
{
    if (!IsViewerReady() || !m_viewerManager)
        return false;
    const bool done = m_viewerManager->ForwardScreenQuery102(m_screen, operation) != 0;
    // Operations the main frame is told to mirror. For example, 19 goes on to it, while 5 stays on
    // this screen.
    static constexpr int kMirrored[] = {2, 3, 4, 19, 20, 21, 22};
    if (done && m_main && std::find(std::begin(kMirrored), std::end(kMirrored), operation) != std::end(kMirrored))
        m_main->MirrorImageOperation(m_screen, operation);
    // A deletion (of the selected annotations, or of all) goes into the review file as the user
    // makes it, not after the next pause in the input.
    if (done && m_main && (operation == kDeleteSelectedOperation || operation == kDeleteAllOperation))
        m_main->CollectReviewStates(true);
    // Failures of operations 7 to 13 are reported to the user as lack of memory; other failures
    // show in the return value alone.
    if (!done && operation >= 7 && operation <= 13)
        platform::messageBox(Translate(QStringLiteral("Not enough memory.\r\nPlease close some open exams or reselect "
                                                      "fewer images and try again.")),
                             platform::MB_ICONWARNING, this);
    return done;
}

int CSubFrameViewer::GetMouseMode() const
{
    if (!IsViewerReady() || !m_viewerManager)
        return viewermode::kNoMode;
    return m_viewerManager->GetScreenDisplayValue(m_screen);
}

// Works in two stages for mode 19: with a text edit open, the first call ends the edit and keeps
// the tool, and the next call drops the tool. In other modes the tool goes at once.
bool CSubFrameViewer::ResetMouseMode()
{
    if (!IsViewerReady() || !m_viewerManager)
        return false;
    if (GetMouseMode() == 19) {
        // The text tool: an open text edit ends first and the tool stays for the next text.
        bool endedEdit = false;
        // Cells come from the active study, so an edit open in another study neither ends here nor
        // keeps the tool.
        std::vector<CUIInstanceBase *> cells;
        if (CUIStudyBase *study = GetActiveStudyView())
            study->CollectCells(cells, true);
        for (CUIInstanceBase *cell : cells) {
            CInstance *instance = cell ? cell->GetInstance() : nullptr;
            auto *host = instance ? dynamic_cast<CellAnnotationHost *>(instance->GetAnnoContainer()) : nullptr;
            if (host && host->GetTextEditor()) {
                host->EndTextEdit();
                // Noted rather than returned at once, so that the loop reaches the remaining cells
                // and ends their edits too.
                endedEdit = true;
            }
        }
        if (endedEdit)
            return true;
    }
    m_viewerManager->ForEachScreenStudy(m_screen);
    return true;
}

void CSubFrameViewer::GetSelectedInstances(std::vector<CInstance *> &instances) const
{
    // Cleared before the test, so a frame that is not ready yields an empty list and not the
    // caller's old contents.
    instances.clear();
    if (IsViewerReady() && m_viewerManager)
        m_viewerManager->CollectScreenItems(m_screen, &instances, 1);
}

int CSubFrameViewer::ToolModeOfCommand(int id)
{
    return viewercmd::ToolModeOf(id);
}

int CSubFrameViewer::ImageOperationOfCommand(int id)
{
    return viewercmd::ImageOperationOf(id);
}

// Works as a toggle: a second call shows the annotations again. False means there is no study
// viewer manager and nothing changed.
bool CSubFrameViewer::hideAnnotations()
{
    CUIStudyViewerManager *manager = GetStudyViewerManager();
    if (!manager)
        return false;
    // Annotations about to vanish cannot be drawn on: the tool goes back to selection, or to
    // panning in the real-size window while that is shown.
    const auto drawing = [](int mode) { return mode == 11 || mode == 12 || viewermode::IsAnnotationToolMode(mode); };
    // While the real-size window is shown, its viewer's mode alone is tested and the screen's own
    // tool is left as it is.
    if (CUIExpansiveWindowManager *window = shownRealSizeWindow()) {
        const auto *viewer = window->GetHostedViewer();
        if (viewer && drawing(viewer->GetInteractionMode()))
            window->RunCommand(14810, 0);
    } else if (drawing(GetMouseMode())) {
        SetMouseMode(0);
    }
    // A reference, so the flip changes the manager's own status, which is then applied and
    // redrawn.
    auto &status = manager->GetDisplayStatus();
    status.m_bShowAnnotations = status.m_bShowAnnotations ? 0 : 1;
    manager->ApplyDisplaySwitches();
    manager->Redraw(false);
    return true;
}

bool CSubFrameViewer::sortImages(int kind)
{
    CUIStudyBase *view = GetActiveStudyView();
    CStudy *study = view ? view->GetStudy() : nullptr;
    if (!study)
        return false;
    study->SortSeriesCells(kind);
    return true;
}

int CSubFrameViewer::OnOverlayItemAction(CUIInstanceBase *cell, int itemKind, int message)
{
    return m_main ? m_main->OnOverlayItemClick(cell, itemKind, message) : 0;
}

int CSubFrameViewer::OnContextMenuRequest(CUIInstanceBase *cell, unsigned kindCode)
{
    return m_main ? m_main->OnContextMenuRequest(cell, kindCode) : 0;
}

void CSubFrameViewer::OnRepaintCell(CUIInstanceBase *cell)
{
    // repaint() paints at once instead of queueing an update; a cell in a left drag is skipped.
    if (cell && !cell->GetDisplayStatus().leftDrag)
        cell->repaint();
}

// Returns true when the key is used up. Shift is not refused with the other modifiers because it
// takes part in the key lookup.
bool CSubFrameViewer::HandleToolKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    using namespace viewercmd;
    const ToolKey *tool = ToolKeyOf(key, modifiers & Qt::ShiftModifier);
    if (!tool || !IsViewerReady())
        return false;
    // The key does what the button does, and nothing while the button is disabled.
    platform::CommandState state;
    // A disabled command still uses up the key, so it does not reach another handler. A command
    // that updateCommand does not handle goes on to the code below.
    if (updateCommand(tool->command, state) && !state.enabled)
        return true;
    // This tool needs a text as well as a mode, so it is selected directly and not through
    // onCommand. With user marks "R" and "L", the key selects "R".
    if (tool->command == RangeOf(UserItemFamily::Marks).button) {
        // The user's first mark, or "L" for a user without marks.
        const _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
        const QStringList marks = config ? config->Config.Misc.UserMarks : QStringList();
        SelectAnnotationTool(RangeOf(UserItemFamily::Marks).mode, marks.isEmpty() ? QStringLiteral("L") : marks.first());
        ScheduleCommandStates();
        return true;
    }
    onCommand(tool->command);
    return true;
}

void CSubFrameViewer::saveImageLater(CUIInstanceBase *cell)
{
    // The real-size window's copy too: it is saved as its source, written back first.
    if (m_main)
        m_main->ReviewRecords().SaveLater(m_main, cell);
}

void CSubFrameViewer::OnAnnotationCompleted(CUIInstanceBase *cell, int annotationId)
{
    m_notices.OnAnnotationCompleted(cell, annotationId);
    saveImageLater(cell);
}

void CSubFrameViewer::OnAnnotationResized(CUIInstanceBase *cell, int annotationId)
{
    m_notices.OnAnnotationResized(cell, annotationId);
    saveImageLater(cell);
}

int CSubFrameViewer::OnAnnotationDeleted(CUIInstanceBase *cell, int annotationId)
{
    // Kept across the save, so the caller gets the answer of the notices.
    const int result = m_notices.OnAnnotationDeleted(cell, annotationId);
    saveImageLater(cell);
    return result;
}

void CSubFrameViewer::OnOpenNonImageObject(CUIInstanceBase *cell)
{
    if (m_main && cell)
        m_main->OpenNonImageObject(cell->GetInstance(), this);
}

// --- progress ---

bool CSubFrameViewer::StartProgress(std::unique_ptr<CMyRibbonProgressBar> element)
{
    if (!element)
        return false;
    // Taken before the move below, which leaves element empty.
    CMyRibbonProgressBar *progress = element.get();
    if (ProcessObjectsExist())
        theGlobal().SetProgressBar(progress, m_screen);
    // A stop asked for in an earlier run must not end this one.
    m_cellProgressStop = false;
    if (!m_progress->Start(std::move(element), m_progress->MakeStopPane())) {
        // The element was handed over even though the start failed, so the pointer registered
        // above may no longer be valid and is withdrawn.
        if (ProcessObjectsExist())
            theGlobal().SetProgressBar(nullptr, m_screen);
        return false;
    }
    return true;
}

void CSubFrameViewer::EndProgress()
{
    if (ProcessObjectsExist()) {
        // The global references go before End, which may destroy the element they point to.
        if (CMyRibbonProgressBar *progress = GetProgressElement())
            theGlobal().ForgetProgressBar(progress);
        theGlobal().SetProgressBar(nullptr, m_screen);
    }
    m_progress->End();
}

// Serves both kinds of run: the flag is what a cell operation polls through
// IsProgressStopRequested, and the request on the bar reaches whoever watches the bar. False when
// no bar is showing.
bool CSubFrameViewer::StopProgress()
{
    CMyRibbonProgressBar *progress = GetProgressElement();
    if (!progress)
        return false;
    // The run waiting for its worker ends it; asking is all that is needed here.
    m_cellProgressStop = true;
    progress->RequestStop();
    return true;
}

CMyRibbonProgressBar *CSubFrameViewer::GetProgressElement() const
{
    return m_progress->Current();
}

QObject *CSubFrameViewer::GetProgressReceiver() const
{
    return m_progress;
}

void CSubFrameViewer::OnProgressBegin(int total)
{
    if (GetProgressElement())
        return; // a load's bar is showing; the operation runs without its own
    auto element = std::make_unique<CMyRibbonProgressBar>(RibbonProgressHost::kViewerProgressId, 250, 22);
    // A negative total becomes the empty range 0 to 0.
    element->SetRange(0, std::max(0, total));
    m_cellProgressStop = false;
    // Added to the status bar directly and not through the host's Start, so the bar does not count
    // as started. OnProgressStep and OnProgressEnd rely on that to tell it from a load's bar.
    m_statusBar->AddDynamicElement(std::move(element));
    m_statusBar->AddDynamicElement(m_progress->MakeStopPane());
    m_statusBar->RecalcLayout();
    // Painted at once, so the bar appears even if the operation keeps the event loop busy.
    m_statusBar->repaint();
}

void CSubFrameViewer::OnProgressStep(int done)
{
    CMyRibbonProgressBar *progress = GetProgressElement();
    if (!progress || progress->IsStarted())
        return;
    progress->SetPos(done, true);
    // Position and maximum are read back from the bar, so listeners get what it holds and not the
    // raw count.
    emit progressStepped(progress->GetPos(), progress->GetRangeMax());
}

// Stays true after a stop until the operation ends or another run begins.
bool CSubFrameViewer::IsProgressStopRequested() const
{
    return m_cellProgressStop;
}

void CSubFrameViewer::OnProgressEnd()
{
    CMyRibbonProgressBar *progress = GetProgressElement();
    if (!progress || progress->IsStarted())
        return; // the load's bar ends with the load
    m_progress->End();
    m_cellProgressStop = false;
}

// --- study notices ---

void CSubFrameViewer::OnFirstImageShown(CUIStudyBase *study, int indexInManager)
{
    // The image commands follow whether the screen shows a study.
    ScheduleCommandStates();
    if (m_main)
        m_main->OnStudyImagesShown(study, indexInManager);
}

bool CSubFrameViewer::OnCurrentStudy(CUIStudyBase *study, unsigned kindCode)
{
    ScheduleCommandStates();
    // Without a main frame the change is accepted.
    return m_main ? m_main->OnStudyBecameCurrent(study, kindCode) != 0 : true;
}

void CSubFrameViewer::OnCloseStudiesBegin()
{
    if (m_main)
        m_main->OnCloseStudiesBegin();
}

bool CSubFrameViewer::OnStudyClosing(CUIStudyBase *study)
{
    // With a main frame its answer decides, and zero refuses the closing. Without one, a non-null
    // study may close.
    return m_main ? m_main->OnStudyClosing(study) != 0 : study != nullptr;
}

void CSubFrameViewer::OnStudyClosed(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    // The closed study may have been the last on this screen, which changes what the commands can
    // do.
    ScheduleCommandStates();
    if (m_main)
        m_main->OnStudyClosed(&record);
}

void CSubFrameViewer::OnCloseStudiesEnd()
{
    if (m_main)
        m_main->OnCloseStudiesEnd();
}

void CSubFrameViewer::OnOpenAvailableExam(const QString &studyInstanceUid, int screen)
{
    // Passes on the screen asked for, which need not be this frame's own.
    if (m_main)
        m_main->OnShowStudyOnScreen(studyInstanceUid, screen);
}

void CSubFrameViewer::OnInstanceClosing(CInstance *instance)
{
    if (m_main)
        m_main->OnInstanceClosing(instance);
}

void CSubFrameViewer::OnGeneratedStudyCommand(int message, int studyNumber)
{
    if (m_main)
        m_main->OnStudyListRequest(message, studyNumber);
}
