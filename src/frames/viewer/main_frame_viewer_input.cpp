// The keys and mouse buttons of the whole viewer, the guard of image commands while original
// images load, and the magnifier program.
#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitterHandle>
#include <QTextEdit>
// Local
#include "anno/core/anno_container.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/ui_expansive_window_manager.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/my_viewer_manager.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "ui/my_notice_message_box.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

// Null comes back both for a null instance and for a container of another class, so callers test
// the result before using it.
CAnnoContainer *containerOf(const CInstance *instance)
{
    return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
}

// A frame of a multi-frame image draws into its multi-frame instance's annotations.
CInstance *annotatedInstance(CInstance *instance)
{
    // The step goes one level up only. Null passes through as null, which containerOf accepts.
    return instance && instance->GetParentInstance() ? instance->GetParentInstance() : instance;
}

// A view can page when its kind carries the full top byte together with bit 0x01 or bit 0x10. All
// bits of a mask must be present: 0xFF000011 matches both masks, while 0x01000001 matches neither
// because its top byte is incomplete.
bool isPageable(const CUIStudyBase *study)
{
    const unsigned kind = study->GetDisplayStatus().kindCode;
    return (kind & 0xFF000001u) == 0xFF000001u || (kind & 0xFF000010u) == 0xFF000010u;
}

// HandleKeyDown and the event filter use this to sort out a modifier pressed on its own.
// Combinations are read from the modifier flags that come with the other key.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr;
}

// Commands that change the pixels shown and must wait for the original images.
bool isGuardedCommand(int id)
{
    // The ranges include both ends and the gaps between them count: 14975 and 14978 are guarded,
    // 14976 and 14977 are not. A new command that has to wait must be added here, since
    // CheckOriginalImagesLoaded lets any other id through.
    return (id >= 14130 && id <= 14132) || id == 14600 || id == 14770 || id == 14840 || id == 14850 || id == 14860
        || id == 14870 || id == 14975 || (id >= 14978 && id <= 14981) || (id >= 14990 && id <= 14992) || id == 15541
        || id == 15696 || id == 15697;
}

// Only pixel data marked Deferred and not yet Loaded gives false. A null instance, or one without
// pixel data, counts as loaded because there is nothing to wait for.
bool pixelsLoaded(const CInstance *instance)
{
    const _INSTANCE_PIXEL_DATA_ *data = instance ? instance->GetPixelData() : nullptr;
    return !data || !data->Deferred || data->Loaded;
}

} // namespace

// Returns true when the key is used up; the event filter hands that answer to Qt, so false lets
// the key travel on. The tests run from the most exclusive taker to the most general: real-size
// window, Escape, study commands with Ctrl, unfinished annotations, tool keys, preset digits, and
// last the paging and editing table. Moving a test changes which taker wins a key that several of
// them know.
bool CMainFrameViewer::HandleKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // A lone modifier is taken before the frame is looked up, so it gives true even with no study
    // manager.
    if (isModifierKey(key))
        return true;
    CSubFrameViewer *frame = GetActiveSubFrame();
    auto *manager = frame && m_viewerManager
        ? dynamic_cast<CUIStudyViewerManager *>(m_viewerManager->GetStudyViewerManager(m_activeScreen))
        : nullptr;
    // The manager can only be non-null when the frame is, so the frame needs no null test of its
    // own further down.
    if (!manager)
        return false;
    // The real-size window takes every key while it is shown.
    if (manager->IsExpansiveWindowVisible()) {
        if (auto *window = dynamic_cast<CUIExpansiveWindowManager *>(manager->GetExpansiveWindowManager()))
            window->OnViewerKey(key, modifiers);
        return true;
    }
    // Escape is handled ahead of the readiness test, so the mouse mode can be reset while the
    // frame is not ready.
    if (key == Qt::Key_Escape) {
        frame->ResetMouseMode();
        return true;
    }
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool viewerMode = frame->IsViewerReady();
    // These commands stand before the active study is looked up, so switching and closing do not
    // depend on there being one. The Shift variants must be tested first: with the order turned
    // round, Ctrl+Shift+F4 would close one study instead of all, and Ctrl+Shift+Tab reported as
    // Key_Tab would step forward.
    if (viewerMode && ctrl) {
        if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift))
            return manager->SelectPreviousStudy(), true;
        if (key == Qt::Key_Tab)
            return manager->SelectNextStudy(), true;
        if (key == Qt::Key_F4 && shift)
            return manager->CloseAllExams(), true;
        if (key == Qt::Key_W || key == Qt::Key_F4)
            return manager->CloseActiveStudy(), true;
    }
    // A frame that is not ready gives no study either, so the key is refused here and goes on to
    // other handlers.
    CUIStudyBase *study = viewerMode ? manager->GetActiveStudy() : nullptr;
    if (!study)
        return false;

    // While an annotation tool is active, text entry and unfinished drawings get the key before
    // the tool keys and the digits. Otherwise a digit typed into a text annotation would switch
    // the window/level preset.
    if (viewermode::IsAnnotationToolMode(frame->GetMouseMode())) {
        std::vector<CInstance *> selected;
        frame->GetSelectedInstances(selected);
        for (CInstance *instance : selected) {
            CAnnoContainer *container = containerOf(annotatedInstance(instance));
            if (!container)
                continue;
            // The typed text belongs to the text being edited.
            if (container->GetTextEditor())
                return true;
            // Delete during a drawing ends here and does not reach deleteOrMoveOnKey. The
            // container may belong to the multi-frame parent, but the views are notified through
            // the selected frame itself.
            if (container->IsCreationPending() && key == Qt::Key_Delete) {
                container->MoveCursorToLastPoint();
                instance->NotifyViews(1);
                return true;
            }
        }
    }

    // Tool keys are asked before digits and paging, so a key the frame claims as a tool key has no
    // second effect below.
    if (viewerMode && frame->HandleToolKey(key, modifiers))
        return true;
    if (viewerMode && key >= Qt::Key_0 && key <= Qt::Key_9 && !ctrl && m_config) {
        // The digits follow the keyboard row: 1 gives index 0, 5 gives 4, 9 gives 8, and 0, at the
        // end of the row, gives index 9.
        const int index = key == Qt::Key_0 ? 9 : key - Qt::Key_1;
        const _WINDOW_LEVEL_DATA_ preset = m_config->Config.WindowLevelPresets.GetWindowLevelPresetAt(index);
        // An empty modality marks a slot without a preset. The digit then falls through to
        // pageOrEditKey, which has no case for it.
        if (!preset.Modality.isEmpty()) {
            // Neither frame call below is handed the preset, so it has to be stored before them.
            LastWindowLevelPreset() = preset;
            frame->SetMouseMode(1);
            // The selected images take the preset at once, as its ribbon item does; the
            // window/level mode stays for fine-tuning by drag.
            frame->ApplyImageOperation(1);
            return true;
        }
    }
    pageOrEditKey(key, modifiers);
    // Every key that reaches the table is the viewer's, whether it acts or not.
    return true;
}

// The result tells whether the key means something here, not whether anything changed: paging keys
// give true even for a view that cannot page, and the letter keys give true only with Ctrl.
bool CMainFrameViewer::pageOrEditKey(int key, Qt::KeyboardModifiers modifiers)
{
    CSubFrameViewer *frame = GetActiveSubFrame();
    CUIStudyBase *study = frame ? frame->GetActiveStudyView() : nullptr;
    if (!study)
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (isPageable(study))
            study->PreviousPage();
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (isPageable(study))
            study->NextPage();
        return true;
    case Qt::Key_Home:
        if (isPageable(study))
            study->FirstPage();
        return true;
    case Qt::Key_End:
        if (isPageable(study))
            study->LastPage();
        return true;
    case Qt::Key_Delete:
        return deleteOrMoveOnKey(key);
    case Qt::Key_A:
        if (ctrl)
            study->SelectAllCells();
        return ctrl;
    case Qt::Key_C:
    case Qt::Key_X:
        // Copy and cut share one call; the flag is true for X alone.
        if (ctrl)
            CopySelectedAnnotations(key == Qt::Key_X);
        return ctrl;
    case Qt::Key_V:
        // Ctrl+V counts as taken even when there is nothing to paste. The target is the current
        // selection, read at the moment of the key press.
        if (ctrl && CanPasteAnnotations()) {
            std::vector<CInstance *> selected;
            frame->GetSelectedInstances(selected);
            PasteAnnotationsInto(selected);
        }
        return ctrl;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // Only plus and minus of the numeric keypad zoom; the same signs on the main keys come
        // without KeypadModifier and give false. Holding Shift passes 1 as the step argument
        // instead of 0.
        if (keypad) {
            std::vector<CUIInstanceBase *> cells;
            study->CollectCells(cells, true);
            const int fine = (modifiers & Qt::ShiftModifier) ? 1 : 0;
            for (CUIInstanceBase *cell : cells)
                key == Qt::Key_Plus ? cell->ZoomIn(fine) : cell->ZoomOut(fine);
        }
        return keypad;
    default:
        return false;
    }
}

// Delete works through stages: a polygon point, then the checks that can refuse, then the selected
// annotations. Past those checks it returns true even if no annotation was selected.
bool CMainFrameViewer::deleteOrMoveOnKey(int)
{
    CSubFrameViewer *frame = GetActiveSubFrame();
    CUIStudyBase *study = frame ? frame->GetActiveStudyView() : nullptr;
    if (!study)
        return false;
    // A polygon region being drawn loses its last point first.
    if (study->GetDisplayStatus().m_nToolMode == 6) {
        // If no cell has the focus, or it has no point to give up, the key goes on to the
        // annotations.
        if (CUIInstanceBase *cell = study->GetFocusedCell(); cell && cell->RemoveLastPolygonPoint())
            return true;
    }
    // This is narrower than isPageable: a kind of 0xFF000010 pages but has no annotations deleted
    // by key.
    if ((study->GetDisplayStatus().kindCode & 0xFF000001u) != 0xFF000001u)
        return false;
    // The selection is walked twice. The first pass changes nothing, so one unfinished drawing on
    // the last image still stops the deletion on the first.
    std::vector<CInstance *> selected;
    frame->GetSelectedInstances(selected);
    // An annotation still being drawn keeps every selection: its points are not finished.
    for (CInstance *instance : selected) {
        const CAnnoContainer *container = containerOf(annotatedInstance(instance));
        if (container && container->IsCreationPending())
            return false;
    }
    std::vector<CInstance *> changed;
    for (CInstance *instance : selected) {
        if (CAnnoContainer *container = containerOf(annotatedInstance(instance)); container && container->HasSelection()) {
            container->DeleteSelected();
            instance->NotifyViews(1);
            // The record to save is that of the instance owning the annotations, which for a frame
            // is its multi-frame parent.
            changed.push_back(annotatedInstance(instance));
        }
    }
    if (!changed.empty())
        m_reviewRecords.Save(changed);
    return true;
}

// A press of any button updates the active screen and dismisses the notice and the open popup;
// only left or right may also activate the window. What follows the press block concerns the left
// button and the splitter dividers.
void CMainFrameViewer::HandleMouseButton(bool down, Qt::MouseButton button, QPoint global)
{
    if (down) {
        TrackActiveScreen(global);
        if (button == Qt::LeftButton || button == Qt::RightButton)
            ActivateUnderCursor(global);
        if (auto *notice = qobject_cast<CMyNoticeMessageBox *>(m_notice.data()); notice && notice->IsShowing())
            notice->HideNotice();
        hideOpenPopup(global);
    }
    if (button != Qt::LeftButton)
        return;
    if (down) {
        // The cast gives null when the press lands elsewhere, which also clears a divider
        // remembered from an earlier press.
        m_pressedDivider = qobject_cast<QSplitterHandle *>(widgetUnderPointer(global, this));
        return;
    }
    if (m_pressedDivider) {
        // The panes beside the divider settle after the release; repaint once they have.
        m_releasedDivider = m_pressedDivider;
        m_dividerRepaint.start();
    }
    // Clearing the divider is what makes a repeated release harmless: the second one finds none
    // and does not start the repaint again.
    m_pressedDivider = nullptr;
}

// A press inside the popup leaves it open so that it can handle the click. Once hidden, it is
// forgotten, and later presses skip it until another popup is set.
void CMainFrameViewer::hideOpenPopup(QPoint global)
{
    if (m_openPopup && m_openPopup->isVisible() && !m_openPopup->frameGeometry().contains(global)) {
        m_openPopup->hide();
        m_openPopup = nullptr;
    }
}

// Turns the cursor position into the active screen. The monitor under the cursor wins if its
// screen is in use; otherwise the nearest higher screen in use is taken, and failing that the
// nearest lower one.
void CMainFrameViewer::TrackActiveScreen(QPoint cursor)
{
    if (!m_monitors)
        return;
    int screen = -1;
    for (int i = 0; i < int(m_monitors->size()); ++i) {
        if ((*m_monitors)[i].rcMonitor.contains(cursor)) {
            screen = i;
            break;
        }
    }
    // Over no monitor (between monitors of different sizes) the active screen stays.
    if (screen < 0)
        return;
    auto inUse = [this](int s) {
        const CStudyManager *studies
            = m_viewerManager && GetSubFrame(s) ? m_viewerManager->GetStudyManager(s) : nullptr;
        return studies && studies->IsActive();
    };
    // With four screens, only 0 and 3 in use and the cursor on 1, the first loop tries 2, then
    // finds 3, and the second loop does not run. If only 0 is in use, the first loop finds nothing
    // and the second gives 0.
    if (!inUse(screen)) {
        int found = -1;
        for (int s = screen + 1; s < int(m_frames.size()) && found < 0; ++s)
            found = inUse(s) ? s : -1;
        for (int s = screen - 1; s >= 0 && found < 0; --s)
            found = inUse(s) ? s : -1;
        // With no screen in use, the cursor's own screen is accepted only if it has a frame, so
        // this method does not make a frameless screen active.
        if (found < 0 && !GetSubFrame(screen))
            return;
        if (found >= 0)
            screen = found;
    }
    m_activeScreen = screen;
}

void CMainFrameViewer::ActivateUnderCursor(QPoint cursor)
{
    if (!frameGeometry().contains(cursor))
        return;
    QWidget *under = widgetUnderPointer(cursor, this);
    // Lying inside the frame rectangle is not enough, since a dialog or popup may cover that spot.
    // The widget found must belong to this very window.
    if (under && under->window() == this && !isActiveWindow())
        activateWindow();
}

// True means the command may run. False is returned only after the user has been told to wait, so
// the caller needs no message of its own.
bool CMainFrameViewer::CheckOriginalImagesLoaded(int command)
{
    if (!isGuardedCommand(command))
        return true;
    CSubFrameViewer *frame = GetActiveSubFrame();
    CUIStudyBase *view = frame ? frame->GetActiveStudyView() : nullptr;
    const CStudy *study = view ? view->GetStudy() : nullptr;
    const _INSTANCE_ATTRIBUTE_INFO_ *record = study ? study->GetAttributeInfo() : nullptr;
    // Without a record or a manager there is nothing to wait for. A study that is not pending
    // passes at once, without a walk through its images.
    if (!record || !m_viewerManager || m_viewerManager->IsNotPending(record->studyInstanceUid))
        return true;
    std::vector<CInstance *> instances;
    view->CollectInstances(instances, false);
    // A frame needs both its multi-frame parent's frames and its own pixels. An empty view passes,
    // because all_of is true for an empty range.
    const bool loaded = std::all_of(instances.begin(), instances.end(), [](CInstance *instance) {
        const CInstance *multiFrame = annotatedInstance(instance);
        return multiFrame->AreFramesLoaded() && pixelsLoaded(instance);
    });
    if (loaded)
        return true;
    platform::messageBox(Translate(QStringLiteral("Please wait while original images are loading.")), platform::MB_OK,
                         this);
    return false;
}

// A process that is still starting counts as running, so a second command during start-up closes
// it instead of launching another.
bool CMainFrameViewer::IsMagnifierRunning() const
{
    return m_magnifier && m_magnifier->state() != QProcess::NotRunning;
}

namespace {

QString magnifierPath(const QString &chosen)
{
    return chosen.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Zavrix.Magnifier") : chosen;
}

} // namespace

// A running magnifier keeps the command available even if its program file can no longer be found,
// so it can still be closed.
bool CMainFrameViewer::HasMagnifierProgram() const
{
    return IsMagnifierRunning() || QFileInfo(magnifierPath(m_magnifierProgram)).isExecutable();
}

// The command is a toggle: a running magnifier is closed, otherwise one is started.
void CMainFrameViewer::LaunchMagnifier()
{
    if (IsMagnifierRunning()) {
        CloseMagnifier();
        return;
    }
    const QString program = magnifierPath(m_magnifierProgram);
    // No magnifier beside the program: the command is disabled and does nothing.
    if (!QFileInfo(program).isExecutable())
        return;
    m_magnifier = std::make_unique<QProcess>();
    m_magnifier->setProgram(program);
    // Both arguments carry a leading slash: the application name, then this window's native id in
    // decimal, so an id of 4711 is passed as /4711.
    m_magnifier->setArguments(
        {QStringLiteral("/%1").arg(QCoreApplication::applicationName()), QStringLiteral("/%1").arg(quint64(winId()))});
    m_magnifier->start();
}

// The program is first asked to end and gets one second; if it is still there it is killed and
// given one more. The calling thread is blocked for up to about two seconds. The wait comes before
// the reset because destroying a QProcess that still runs kills it.
void CMainFrameViewer::CloseMagnifier()
{
    if (!m_magnifier)
        return;
    if (m_magnifier->state() != QProcess::NotRunning) {
        m_magnifier->terminate();
        if (!m_magnifier->waitForFinished(1000))
            m_magnifier->kill();
        m_magnifier->waitForFinished(1000);
    }
    m_magnifier.reset();
}

ViewerInputFilter::ViewerInputFilter(CMainFrameViewer *main, QObject *parent)
    : QObject(parent)
    , m_main(main)
{ }

// Mouse events are only observed and go on to their widget, since that branch returns false. A key
// press must pass a row of refusals before the viewer sees it, and the handler's answer then
// decides whether the event stops here.
bool ViewerInputFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_main)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        // An event nobody takes goes up the widget chain and comes by again; handling a
        // button twice changes nothing.
        if (!watched->isWidgetType())
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_main->HandleMouseButton(event->type() == QEvent::MouseButtonPress, mouse->button(),
                                  mouse->globalPosition().toPoint());
        return false;
    }
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    // A key the viewer does not take comes by again for each parent widget; it is refused
    // again without acting.
    if (!watched->isWidgetType())
        return false;
    // An open modal dialog or popup keeps its keys, and F2 is left to others in all cases.
    if (keyEvent->key() == Qt::Key_F2 || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    // The busy state is read only once the process objects exist. While something loads or a modal
    // window is open, the viewer takes no key.
    if (ProcessObjectsExist()) {
        const _APP_BUSY_STATE_ *busy = theGlobal().GetBusyState();
        if (busy->IsLoading() || !busy->IsNoModalOpen())
            return false;
    }
    QWidget *focus = QApplication::focusWidget();
    // Typing belongs to edit fields; other windows (a tag dialog, the study list) keep their keys.
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)
        || qobject_cast<QAbstractSpinBox *>(focus))
        return false;
    // A combo box that is not editable does not hold keys back, as no text can be typed into it.
    if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->isEditable())
        return false;
    // The cast is valid because objects that are not widgets were turned away above. The real-size
    // window must be tested before the window comparison below, which would refuse it as a foreign
    // window.
    auto *target = static_cast<QWidget *>(watched);
    // The real-size window, a window of its own, takes its keys while it is shown.
    if (auto *realSize = qobject_cast<CUIExpansiveWindowManager *>(target->window())) {
        if (isModifierKey(keyEvent->key()))
            return false;
        return realSize->isVisible() && realSize->OnViewerKey(keyEvent->key(), keyEvent->modifiers());
    }
    if (target->window() != m_main->window())
        return false;
    return m_main->HandleKeyDown(keyEvent->key(), keyEvent->modifiers());
}
