#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QCloseEvent>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
// std
#include <algorithm>
// Local
#include "anno/core/anno_container.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "frames/viewer/display_layout_host.h"
#include "frames/viewer/frames_viewer_log.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "frames/viewer/widget_layout_frame.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/my_viewer_manager.h"
#include "model/record_preparer.h"
#include "model/study_manager.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "platform/platform_plugin.h"
#include "platform/graphics.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

// The window as the display layout manager sees it.
class CMainFrameViewer::LayoutHost : public DisplayLayoutHost {
public:
    explicit LayoutHost(CMainFrameViewer *main)
        : m_main(main)
    { }
    int GetSubFrameCount() const override { return m_main->GetSubFrameCount(); }
    DisplayLayoutFrame *GetSubFrame(int index) const override
    {
        if (index < 0 || index >= GetSubFrameCount())
            return nullptr;
        return m_main->m_layoutFrames[index].get();
    }
    platform::Rect clientRect() const override { return platform::Rect::fromQRect(m_main->rect()); }
    bool isMaximized() const override { return m_main->isMaximized(); }
    int GetCaptionHeight() const override { return m_main->GetCaptionHeight(); }
    bool UpdateWindowRegion() override { return m_main->UpdateWindowRegion(); }
    void setUpdatesEnabled(bool enabled) override { m_main->setUpdatesEnabled(enabled); }

private:
    CMainFrameViewer *m_main;
};

CMainFrameViewer::CMainFrameViewer(CMyViewerManager *viewerManager, _USER_PARAM_ *configuration, QWidget *parent)
    : CMyMainWnd(parent)
    , m_viewerManager(viewerManager)
    , m_config(configuration)
    , m_reviewRecords(configuration)
    , m_clipboard(std::make_unique<CAnnoContainer>())
    , m_layoutHost(std::make_unique<LayoutHost>(this))
{
    const bool portable = ProcessObjectsExist() && theGlobal().GetEditionFlags()->PortableMode != 0;
    setWindowTitle(BuildWindowTitle(QCoreApplication::applicationDirPath(), portable));
    if (m_config)
        setMinimumSize(m_config->Config.MinTrackSize.Width, m_config->Config.MinTrackSize.Height);
    // A divider let go repaints its window once the panes have settled.
    m_dividerRepaint.setSingleShot(true);
    m_dividerRepaint.setInterval(300);
    connect(&m_dividerRepaint, &QTimer::timeout, this, [this] {
        if (m_releasedDivider)
            m_releasedDivider->window()->update();
        m_releasedDivider = nullptr;
    });
    SetClock(&platform::Clock::system());
    // Every image read gets its keys and its saved state before it is made.
    if (m_viewerManager)
        SetRecordPreparer(m_viewerManager,
                          [this](_INSTANCE_ATTRIBUTE_INFO_ &record) { m_reviewRecords.Prepare(record); });
}

CMainFrameViewer::~CMainFrameViewer()
{
    m_idleTimer.reset();
    m_inputWatch.reset();
    if (m_viewerManager)
        SetRecordPreparer(m_viewerManager, nullptr);
    // The dialogs leave their lists when destroyed, so they go before the lists do.
    CloseAllDialogs();
    CloseMagnifier();
    ClearAnnotationClipboard();
}

int CMainFrameViewer::GetSubFrameCount() const
{
    return int(std::count_if(m_frames.begin(), m_frames.end(), [](const auto &frame) { return !frame.isNull(); }));
}

CSubFrameViewer *CMainFrameViewer::GetSubFrame(int screen) const
{
    return screen >= 0 && screen < int(m_frames.size()) ? m_frames[screen].data() : nullptr;
}

bool CMainFrameViewer::RegisterSubFrame(CSubFrameViewer *frame, int screen)
{
    if (!frame || screen < 0 || screen >= int(m_frames.size()))
        return false;
    frame->SetMainViewerWindow(this);
    m_frames[screen] = frame;
    m_layoutFrames[screen] = std::make_unique<WidgetLayoutFrame>(frame);
    AddChildWindow(frame);
    return true;
}

DisplayLayoutHost *CMainFrameViewer::GetLayoutHost() const
{
    return m_layoutHost.get();
}

void CMainFrameViewer::SetScreenLayoutHandlers(std::function<bool(int, int)> apply, std::function<int()> current,
                                               std::function<std::vector<int>()> offered)
{
    m_applyLayout = std::move(apply);
    m_currentLayout = std::move(current);
    m_offeredLayouts = std::move(offered);
}

std::vector<int> CMainFrameViewer::GetOfferedScreenLayouts() const
{
    return m_offeredLayouts ? m_offeredLayouts() : std::vector<int>();
}

bool CMainFrameViewer::ApplyScreenLayout(int code, int screen)
{
    return m_applyLayout && m_applyLayout(code, screen);
}

int CMainFrameViewer::GetScreenLayoutCode() const
{
    return m_currentLayout ? m_currentLayout() : 0;
}

QString CMainFrameViewer::BuildWindowTitle(const QString &programFolder, bool portable)
{
    if (portable)
        return QStringLiteral("Zavrix Portable Viewer");
    // Below the program, not the working directory: the title must not depend on where the
    // viewer was started from.
    const QString custom = programFolder + QStringLiteral("/#Custom");
    QStringList texts;
    QDirIterator it(custom, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        texts.append(it.next());
    if (texts.isEmpty())
        return QStringLiteral("Zavrix Viewer");
    texts.sort();
    return QStringLiteral("%1 Viewer").arg(QFileInfo(texts.first()).completeBaseName());
}

void CMainFrameViewer::BringToFront(bool)
{
    m_retired = false;
    // Painting is held while a hidden or minimised window comes back with its frames, so that
    // it shows them in one round; a window already on the screen is only raised, where turning
    // its painting back on drew the whole window again (at a start, over the first image).
    if (isHidden() || isMinimized()) {
        setUpdatesEnabled(false);
        if (isHidden()) {
            show();
            for (const auto &frame : m_frames) {
                if (frame)
                    frame->show();
            }
        }
        if (isMinimized())
            showNormal();
        setUpdatesEnabled(true);
    }
    raise();
    activateWindow();
}

void CMainFrameViewer::HandleActivate(bool active)
{
    if (GetSubFrameCount() == 0 || m_activeScreen >= GetSubFrameCount())
        return;
    if (IsActive() != active) {
        SetActive(active);
        if (!isMaximized())
            update();
    }
    if (!active)
        return;
    CSubFrameViewer *frame = GetActiveSubFrame();
    if (!frame || !frame->IsViewerReady())
        return;
    const QPoint cursor = frame->mapFromGlobal(CursorService::instance().position());
    if (!frame->rect().contains(cursor))
        return;
    if (CUIStudyBase *study = frame->GetActiveStudyView())
        study->SelectCurrentImage();
}

bool CMainFrameViewer::DrawFrameBorder(platform::Graphics &g) const
{
    if (isMaximized())
        return false;
    // The highlight colour marks the active window, the frame colour an inactive one.
    const QColor colour = palette().color(IsActive() ? QPalette::Highlight : QPalette::Shadow);
    g.gdiRectangle(colour, 1, QRect(QPoint(0, 0), size()));
    return true;
}

void CMainFrameViewer::closeEvent(QCloseEvent *event)
{
    if (m_openRuns > 0) {
        // A run is under way: it stops, and the window closes once it is over.
        m_closeAfterOpen = true;
        if (!m_studyListIsMain && viewerFrameHooks().programEnding)
            viewerFrameHooks().programEnding();
        StopOpening();
        event->ignore();
        return;
    }
    if (m_canClose && !m_canClose()) {
        event->ignore();
        return;
    }
    if (m_studyListIsMain) {
        event->ignore();
        retire();
        return;
    }
    if (ProcessObjectsExist())
        theGlobal().GetBusyState()->ClosingApplication = 1;
    // What is on the screens now is what the next start brings back. The program ends from here:
    // it goes into the one save the end makes, once the windows are gone from the screen.
    m_reviewRecords.BeginEnd();
    CollectReviewStates(true, true);
    CloseMagnifier();
    CloseAllDialogs();
    CMyMainWnd::closeEvent(event);
}

void CMainFrameViewer::retire()
{
    CloseMagnifier();
    CloseAllDialogs();
    for (int screen = 0; screen < int(m_frames.size()); ++screen) {
        CSubFrameViewer *frame = m_frames[screen];
        if (!frame)
            continue;
        frame->hide();
        frame->OnActivateCategory(viewermode::kFirstViewerCategory);
        if (CUIStudyViewerManager *manager = frame->GetStudyViewerManager())
            manager->CloseAllStudies(screen == 0);
    }
    hide();
    m_retired = true;
}

void CMainFrameViewer::resizeEvent(QResizeEvent *event)
{
    CMyMainWnd::resizeEvent(event);
    // The first real size places the frames when no layout has been applied yet.
    if (!size().isEmpty() && m_currentLayout && m_currentLayout() == 0 && GetSubFrameCount() > 0)
        ApplyScreenLayout(0, 0);
}

void CMainFrameViewer::moveEvent(QMoveEvent *event)
{
    CMyMainWnd::moveEvent(event);
    for (const auto &frame : m_frames)
        if (frame)
            frame->OnMove();
}

void CMainFrameViewer::changeEvent(QEvent *event)
{
    CMyMainWnd::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        HandleActivate(isActiveWindow());
    // Maximised, the window covers the work area of its monitor, never a panel or taskbar. A
    // Wayland compositor sizes a maximised window itself, knows no work area to tell, and ends
    // the connection of a program whose window then asks for any other size.
    if (event->type() == QEvent::WindowStateChange && isMaximized() && screen() && !platform::runsOnWayland())
        setGeometry(screen()->availableGeometry());
}

void CMainFrameViewer::RegisterDialog(DialogKind kind, QWidget *dialog)
{
    // The tag and report dialogs keep their own owner lists, which they leave when destroyed.
    switch (kind) {
    case DialogKind::Header:
        if (auto *header = dynamic_cast<CMyDicomHeaderInfoDlg *>(dialog)) {
            m_tagDialogs.append(header);
            header->SetOwnerList(&m_tagDialogs);
        }
        break;
    case DialogKind::Report:
        if (auto *report = dynamic_cast<CMyDicomStructuredReportDlg *>(dialog)) {
            m_reportDialogs.append(report);
            report->SetOwnerList(&m_reportDialogs);
        }
        break;
    case DialogKind::WindowLevel:
        if (dialog)
            m_windowLevelDialogs.push_back(dialog);
        break;
    }
}

int CMainFrameViewer::GetDialogCount(DialogKind kind) const
{
    const auto open = [](const auto &list) {
        return int(std::count_if(list.begin(), list.end(), [](const auto &d) { return !d.isNull(); }));
    };
    switch (kind) {
    case DialogKind::Header:
        return open(m_tagDialogs);
    case DialogKind::Report:
        return open(m_reportDialogs);
    case DialogKind::WindowLevel:
        return open(m_windowLevelDialogs);
    }
    return 0;
}

void CMainFrameViewer::CloseAllDialogs()
{
    for (const QPointer<QWidget> &dialog : m_windowLevelDialogs) {
        if (dialog)
            dialog->deleteLater();
    }
    m_windowLevelDialogs.clear();
    CMyDicomHeaderInfoDlg::CloseAll(&m_tagDialogs);
    CMyDicomStructuredReportDlg::CloseAllStructuredReports(&m_reportDialogs);
}

bool CMainFrameViewer::OpenTagInformation(const std::vector<CInstance *> &instances)
{
    std::vector<QString> paths;
    for (const CInstance *instance : instances) {
        if (instance && instance->GetAttributeInfo() && !instance->GetAttributeInfo()->filePath.isEmpty())
            paths.push_back(instance->GetAttributeInfo()->filePath);
    }
    if (paths.empty()) {
        platform::messageBox(Translate(QStringLiteral("Please select image(s) first.")),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return false;
    }
    if (paths.size() > 10) {
        platform::messageBox(Translate(QStringLiteral("It can be opened up to 10 simultaneously.")),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return false;
    }
    // Each dialog this command makes stands a caption lower and further right than the one it
    // made before; an image whose dialog is open already is only brought forward and takes no
    // step.
    int made = 0;
    for (const QString &path : paths) {
        const qsizetype before = m_tagDialogs.size();
        CMyDicomHeaderInfoDlg::Open(path, this, &m_tagDialogs, made, GetActiveSubFrame());
        if (m_tagDialogs.size() > before)
            ++made;
    }
    return true;
}

bool CMainFrameViewer::OpenNonImageObject(const CInstance *instance, QWidget *centreOn)
{
    const _INSTANCE_ATTRIBUTE_INFO_ *info = instance ? instance->GetAttributeInfo() : nullptr;
    if (!info || info->objectKind != 2) {
        platform::messageBox(Translate(QStringLiteral("Not possible to review your requested operation.")),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return false;
    }
    return CMyDicomStructuredReportDlg::Open(info->filePath,
                                             m_viewerManager ? m_viewerManager->GetTempFolder() : QString(), this,
                                             &m_reportDialogs, centreOn)
        != nullptr;
}

void CMainFrameViewer::RecordStudyCounts()
{
    for (int screen = 0; screen < int(m_frames.size()); ++screen) {
        m_studyShown[screen] = false;
        const CStudyManager *studies = m_viewerManager ? m_viewerManager->GetStudyManager(screen) : nullptr;
        m_studiesBeforeLoad[screen] = studies ? studies->GetStudyCount() : 0;
    }
}

int CMainFrameViewer::GetStudyCountBeforeLoad(int screen) const
{
    return screen >= 0 && screen < int(m_studiesBeforeLoad.size()) ? m_studiesBeforeLoad[screen] : 0;
}

void CMainFrameViewer::SetViewerMode(int screen)
{
    for (int i = 0; i < int(m_frames.size()); ++i) {
        CSubFrameViewer *frame = m_frames[i];
        if (frame && (screen < 0 || screen == i) && !frame->IsViewerReady())
            frame->OnActivateCategory(viewermode::kFirstViewerCategory);
    }
}

void CMainFrameViewer::ResetToolOnAllScreens()
{
    for (int screen = 0; screen < GetSubFrameCount(); ++screen) {
        if (m_viewerManager)
            m_viewerManager->ForEachScreenStudy(screen);
    }
}

void CMainFrameViewer::EnableFrameBars(bool enable)
{
    for (const auto &frame : m_frames) {
        if (frame)
            frame->EnableBars(enable);
    }
}

void CMainFrameViewer::SetStudyViewersEnabled(bool enable)
{
    for (const auto &frame : m_frames) {
        CUIStudyViewerManager *manager = frame ? frame->GetStudyViewerManager() : nullptr;
        if (!manager)
            continue;
        manager->EnableToolbar(enable);
        manager->EnableAll(enable);
    }
}

void CMainFrameViewer::RefreshActiveStudies()
{
    for (const auto &frame : m_frames) {
        if (CUIStudyBase *study = frame ? frame->GetActiveStudyView() : nullptr)
            study->UpdateStatusText();
    }
}
