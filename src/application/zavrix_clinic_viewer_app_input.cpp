// The application's message filter, the busy state and the hand-overs between the study list
// and the main viewer window.
#include "application/zavrix_clinic_viewer_app.h"

// Qt
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWidget>
// Local
#include "app/process_objects.h"
#include "app/zavrix_clinic_global.h"
#include "application/application_log.h"
#include "application/application_windows.h"
#include "dicom/my_dicom_header_info_dlg.h"
#include "platform/cursor_service.h"

namespace {

constexpr int kCmdShowViewer = 11010;
constexpr int kCmdShowStudyList = 14010;

bool isKeyboardEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride
        || type == QEvent::Shortcut;
}

bool isMouseEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove || type == QEvent::Wheel
        || type == QEvent::ContextMenu || type == QEvent::NonClientAreaMouseButtonPress
        || type == QEvent::NonClientAreaMouseButtonRelease || type == QEvent::NonClientAreaMouseButtonDblClick;
}

// Typing is never taken from an edit field.
bool isEditField(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
}

// A scroll area hands a turn over its viewport to its scroll bar: both are one control.
bool sameScrollArea(const QWidget *receiver, const QWidget *target)
{
    for (const QWidget *w = target; w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(w))
            return w == receiver || w->isAncestorOf(receiver);
        if (w->isWindow())
            break;
    }
    return false;
}

QRect namedMagnifierRect()
{
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows)
        if (window->isVisible() && window->windowTitle() == QLatin1String("Zavrix.Magnifier"))
            return window->frameGeometry().adjusted(0, 0, 1, 1);
    return QRect();
}

} // namespace

bool CZavrixClinicViewerApp::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((m_busy || m_draining) && (isKeyboardEvent(type) || isMouseEvent(type)))
        return true;
    if (!m_windows || !watched->isWidgetType())
        return false;
    switch (type) {
    case QEvent::KeyPress:
        return keyDown(watched, event);
    case QEvent::Wheel:
        return wheel(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        // The viewer hears of every button of the program, also over the study list. An event
        // nobody takes comes by again for each parent: only its first widget counts.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        const QWidget *under = widgetUnderPointer(global, static_cast<QWidget *>(watched));
        if (static_cast<QWidget *>(watched) == under || !under)
            m_windows->HandleMouseButton(type == QEvent::MouseButtonPress, mouse->button(), global);
        return false;
    }
    default:
        return false;
    }
}

bool CZavrixClinicViewerApp::keyDown(QObject *watched, QEvent *event)
{
    QWidget *studyList = m_windows->StudyListWindow();
    QWidget *viewer = m_windows->MainViewerWindow();
    if (!studyList || !viewer)
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || isEditField(focus))
        return false;
    // A key not taken travels up to the parents; it is routed once, at the focus widget.
    if (watched != focus)
        return false;
    QWidget *root = focus->window();
    if (qobject_cast<CMyDicomHeaderInfoDlg *>(root))
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    if (root == studyList) {
        // The study list's own Tab walk and F2 are taken here, so that the frame does not take
        // them a second time.
        if (key == Qt::Key_Tab && keyEvent->modifiers() == Qt::NoModifier)
            return m_windows->StudyListTab();
        if (key == Qt::Key_F2) {
            m_windows->StudyListCommand(kCmdShowViewer);
            return true;
        }
        return false;
    }
    if (key == Qt::Key_F2) {
        m_windows->ActiveViewerFrameCommand(kCmdShowStudyList);
        return true;
    }
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    if (ProcessObjectsExist()) {
        const _APP_BUSY_STATE_ *busy = theGlobal().GetBusyState();
        if (!busy->IsNoModalOpen() || busy->IsLoading())
            return false;
    }
    return m_windows->HandleViewerKey(key, keyEvent->modifiers());
}

bool CZavrixClinicViewerApp::wheel(QObject *watched, QEvent *event)
{
    auto *wheelEvent = static_cast<QWheelEvent *>(event);
    const QPoint global = wheelEvent->globalPosition().toPoint();
    const QRect magnifier = m_magnifierRect ? m_magnifierRect() : namedMagnifierRect();
    if (magnifier.isValid() && magnifier.contains(global))
        return true;
    if (!QApplication::focusWidget())
        return false;
    // A turn this filter has sent on is delivered as it stands: the widget under the cursor may
    // hand it to a part of its own (a scroll area to its scroll bar), and routing that back to
    // the widget under the cursor would go round for ever.
    if (m_routingWheel)
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    // Found from the program's own windows where they tell it: asking the window system costs
    // two round trips at every notch, once for each widget the turn is offered to.
    QWidget *target = widgetUnderPointer(global, receiver);
    // The turn already goes to the window under the cursor, up its parents, or to a part of
    // the same control.
    if (!target || target == receiver || receiver->isAncestorOf(target) || sameScrollArea(receiver, target))
        return false;
    QWheelEvent copy(target->mapFromGlobal(wheelEvent->globalPosition()), wheelEvent->globalPosition(),
                     wheelEvent->pixelDelta(), wheelEvent->angleDelta(), wheelEvent->buttons(),
                     wheelEvent->modifiers(), wheelEvent->phase(), wheelEvent->inverted(), wheelEvent->source());
    m_routingWheel = true;
    QCoreApplication::sendEvent(target, &copy);
    m_routingWheel = false;
    return true;
}

bool CZavrixClinicViewerApp::BeginBusy()
{
    if (m_busy)
        return false;
    m_busy = true;
    if (m_windows) {
        if (QWidget *viewer = m_windows->MainViewerWindow())
            viewer->setEnabled(false);
        if (QWidget *list = m_windows->StudyListWindow())
            list->setEnabled(false);
    }
    return true;
}

bool CZavrixClinicViewerApp::EndBusy()
{
    if (!m_busy)
        return false;
    m_busy = false;
    if (m_windows) {
        if (QWidget *viewer = m_windows->MainViewerWindow())
            viewer->setEnabled(true);
        if (QWidget *list = m_windows->StudyListWindow())
            list->setEnabled(true);
    }
    dropQueuedInput();
    return true;
}

void CZavrixClinicViewerApp::dropQueuedInput()
{
    // What the user typed or clicked during the operation must not act after it: posted input
    // is removed, and what the window system still holds is delivered now, into the closed gate.
    for (const QEvent::Type type :
         {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride, QEvent::MouseButtonPress,
          QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseMove, QEvent::Wheel,
          QEvent::ContextMenu})
        QCoreApplication::removePostedEvents(nullptr, type);
    m_draining = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    m_draining = false;
}

int CZavrixClinicViewerApp::GetActiveScreenIndex() const
{
    if (!m_windows)
        return 0;
    const int count = m_windows->ViewerFrameCount();
    for (int screen = 0; screen < count; ++screen)
        if (m_windows->IsScreenActive(screen))
            return screen;
    return 0;
}

bool CZavrixClinicViewerApp::PostThreadMessage(int id, quintptr wParam, qintptr lParam)
{
    if (id != 0x2066 && id != 0x2067 && (id < 0x2070 || id > 0x2073))
        return false;
    // Values travel with the call; nothing is left to free when the window has gone by then.
    QMetaObject::invokeMethod(
        this, [this, id, wParam, lParam] { relay(id, wParam, lParam); }, Qt::QueuedConnection);
    return true;
}

void CZavrixClinicViewerApp::relay(int id, quintptr wParam, qintptr lParam)
{
    if (!m_windows || !m_windows->MainViewerWindow())
        return;
    ViewerHandOver handOver;
    handOver.screen = GetActiveScreenIndex();
    handOver.lParam = lParam;
    switch (id) {
    case 0x2066:
        handOver.id = 0x205C;
        break;
    case 0x2067:
        handOver.id = 0x205D;
        break;
    case 0x2070:
        handOver.id = 0x207A;
        handOver.mode = int(wParam);
        if (handOver.mode == 2)
            handOver.screen = m_windows->MainViewerActiveScreen();
        handOver.lowWord = quint16(quintptr(lParam) & 0xFFFF);
        handOver.highWord = quint16((quintptr(lParam) >> 16) & 0xFFFF);
        break;
    case 0x2071:
        handOver.id = 0x207B;
        break;
    case 0x2072:
        handOver.id = 0x207C;
        handOver.mode = int(wParam);
        break;
    case 0x2073:
        handOver.id = 0x207D;
        break;
    default:
        return;
    }
    m_windows->DeliverToMainViewer(handOver);
}

void CZavrixClinicViewerApp::NotifyStudyRead(const QString &studyInstanceUid)
{
    if (m_windows && m_windows->StudyListWindow())
        m_windows->DeliverStudyMark(studyInstanceUid, true);
}

void CZavrixClinicViewerApp::NotifyStudyUnread(const QString &studyInstanceUid)
{
    if (m_windows && m_windows->StudyListWindow())
        m_windows->DeliverStudyMark(studyInstanceUid, false);
}

bool CZavrixClinicViewerApp::postToStudyList(int id, qintptr value)
{
    if (!m_windows || !m_windows->StudyListWindow())
        return false;
    QPointer<QWidget> list = m_windows->StudyListWindow();
    QMetaObject::invokeMethod(
        this,
        [this, list, id, value] {
            if (list && m_windows)
                m_windows->DeliverStudyRequest(id, value);
        },
        Qt::QueuedConnection);
    return true;
}

bool CZavrixClinicViewerApp::RequestWorklistStudy(qintptr value)
{
    return postToStudyList(0xC26, value);
}

bool CZavrixClinicViewerApp::RequestWorklistStudyEx(qintptr value)
{
    return postToStudyList(0xC27, value);
}

bool CZavrixClinicViewerApp::RequestWorklistStudyByIndex(qintptr index)
{
    return postToStudyList(0xC28, index);
}

bool CZavrixClinicViewerApp::RequestWorklistStudyByKey(qintptr key)
{
    return postToStudyList(0xC29, key);
}

const std::vector<KSTUDYInfo> *CZavrixClinicViewerApp::GetWorklistOpenStudyList() const
{
    return m_windows && m_windows->StudyListWindow() ? m_windows->StudyListOpenStudies() : nullptr;
}
