// Closing the program: the close check, the end of the run with its restart, the presets sheet
// and the switches that change the look of both top-level windows at once.
#include "application/zavrix_clinic_viewer_app.h"

// Qt
#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QWidget>
// Local
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/style_info.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "application/application_log.h"
#include "application/application_windows.h"
#include "application/doc_templates.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "application/single_instance_guard.h"
#include "application/taskbar_progress.h"
#include "application/destroyed_window_watch.h"
#include "application/termination_signals.h"
#include "model/my_viewer_manager.h"
#include "platform/exit_deadline.h"
#include "platform/message_box_service.h"
#include "ui/my_dockable_pane.h"
#include "ui/my_global_data.h"
#include "ui/my_list_ctrl.h"
#include "ui/my_notice_message_box.h"
#include "ui/toolkit_message_box_service.h"
#include "view/cell/image_info_texts.h"

namespace {

_USER_PARAM_ *configuration()
{
    return ProcessObjectsExist() ? theConfigManager().GetUserParam() : nullptr;
}

// Turns painting on for the duration of a switch when it was off, and off again after.
class RedrawOnDuring {
public:
    explicit RedrawOnDuring(CZavrixClinicViewerApp &app)
        : m_app(app)
        , m_wasOff(!app.IsRedrawOn())
    {
        if (m_wasOff)
            m_app.SetRedraw(true);
    }
    ~RedrawOnDuring()
    {
        if (m_wasOff)
            m_app.SetRedraw(false);
    }

private:
    CZavrixClinicViewerApp &m_app;
    bool m_wasOff;
};

} // namespace

int CZavrixClinicViewerApp::Exec()
{
    m_idleLoopLevel = QThread::currentThread()->loopLevel() + 1;
    const int result = QApplication::exec();
    m_idleLoopLevel = 0;
    return result;
}

int CZavrixClinicViewerApp::ExitInstance()
{
    if (m_exited)
        return 0;
    m_exited = true;
    m_trace.clear();
    viewerFrameHooks() = ViewerFrameHooks();
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_filterInstalled = false;
    m_signals.reset();
    m_destroyedWindows.reset();
    // The corner texts read the configuration's layouts, which end with the process objects.
    InstallImageTextBuilder(nullptr);

    if (m_windows && !m_workFolder.isEmpty()) {
        step(QStringLiteral("remove work folders"));
        m_windows->ViewerManager().RemoveWorkFolders();
    }
    if (ProcessObjectsExist() && theConfigManager().IsLoaded()) {
        step(QStringLiteral("save configuration"));
        theConfigManager().Save();
    }
    step(QStringLiteral("release taskbar"));
    m_taskbar = std::make_unique<TaskbarProgress>();
    if (m_messageBoxes) {
        platform::MessageBoxService::install(nullptr);
        m_messageBoxes.reset();
    }
    if (m_notice) {
        step(QStringLiteral("destroy notice box"));
        m_notice.reset();
    }
    int status = 0;
    if (m_windows) {
        step(QStringLiteral("destroy main viewer window"));
        m_windows->DestroyMainViewerWindow();
        status = m_windows->EndStatus();
        // The screens are closed already; the documents find nothing left to close.
        m_viewerTemplates.clear();
        m_worklistTemplate.reset();
        m_windows.reset();
    }
    // The panes and lists read the configuration manager, which ends with the process objects;
    // a pane made after that (another program in the same process) must not find it.
    CMyDockablePane::SetConfigManager(nullptr);
    CMyListCtrl::SetConfigManager(nullptr);
    if (m_guard) {
        step(QStringLiteral("release single instance"));
        m_guard->release();
        m_guard.reset();
    }
    if (m_restart) {
        step(QStringLiteral("restart"));
        QThread::msleep(100);
        const QString program =
            m_env.programFile.isEmpty() ? QCoreApplication::applicationFilePath() : m_env.programFile;
        const QStringList arguments = RestartArguments(m_programInfo.ProgramId);
        const bool started = m_env.startDetached ? m_env.startDetached(program, arguments)
                                                 : QProcess::startDetached(program, arguments);
        if (!started)
            qCWarning(lcApplication) << "The program could not be started again:" << program;
    }
    return status;
}

QStringList CZavrixClinicViewerApp::RestartArguments(const QString &programId)
{
    return {QStringLiteral("--program-id"), programId, QStringLiteral("--screen"), QStringLiteral("0")};
}

void CZavrixClinicViewerApp::CloseProgram()
{
    // Whatever is loading or open, the program ends within two seconds of its last progress:
    // a save of the measurements that moves on is waited for, a hang is not.
    if (m_env.exitDeadlineMs > 0)
        platform::armExitDeadline(m_env.exitDeadlineMs);
    if (m_windows)
        m_windows->ShutDown();
    else
        QCoreApplication::quit();
}

bool CZavrixClinicViewerApp::CanClose(QWidget *window)
{
    if (!window)
        return false;
    const _APP_BUSY_STATE_ *busy = ProcessObjectsExist() ? theGlobal().GetBusyState() : nullptr;
    if (busy && busy->IsLoading()) {
        platform::messageBox(Translate(QStringLiteral("Cannot close while study is loading.")),
                             platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    if (m_presetsOpen || (busy && busy->PresetsOpen)) {
        platform::messageBox(Translate(QStringLiteral("Can't continue. Please close window first.")),
                             platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    return true;
}

int CZavrixClinicViewerApp::CloseAllScreens()
{
    return m_windows ? m_windows->CloseAllScreens() : 0;
}

void CZavrixClinicViewerApp::SetPresetSheetFactory(PresetSheetFactory factory)
{
    m_presetFactory = std::move(factory);
    if (m_started)
        updatePresetsHook();
}

void CZavrixClinicViewerApp::updatePresetsHook()
{
    ViewerFrameHooks &hooks = viewerFrameHooks();
    if (m_presetFactory)
        hooks.presets = [this](QWidget *parent) { ShowPresets(parent); };
    else
        hooks.presets = nullptr;
}

bool CZavrixClinicViewerApp::ShowPresets(QWidget *parent)
{
    _USER_PARAM_ *param = configuration();
    if (!m_presetFactory || !param)
        return false;
    _APP_BUSY_STATE_ *busy = theGlobal().GetBusyState();
    if (m_presetsOpen || busy->PresetsOpen)
        return false;
    m_presetsOpen = true;
    busy->PresetsOpen = 1;

    _USER_CONFIG_DATA_ &config = param->Config;
    const float keptRatio = config.FontSizeRatio;
    const QString keptFont = config.FontName;
    const bool keptLargeQuickAccess = config.UseLargeQuickAccessToolbar != 0;
    const _STYLE_INFO_ keptStyle = config.StyleInfo;

    RefreshSystemColors();
    SetRedraw(false);
    std::unique_ptr<PresetSheet> sheet = m_presetFactory();
    bool ok = false;
    if (sheet) {
        m_runningPresets = sheet.get();
        sheet->RunModal(parent);
        m_runningPresets = nullptr;
        ok = sheet->EndedWithOk();
        if (ok && sheet->ResetAllRequested()) {
            theConfigManager().ResetAll();
            m_restart = true;
        } else if (ok && sheet->NeedsRestart()) {
            const QString question = Translate(QStringLiteral("You must restart this program for the changes to take effect."))
                + u'\n' + Translate(QStringLiteral("Do you want to restart?"));
            if (platform::messageBox(question, platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
                m_restart = true;
        }
    }
    SetRedraw(true);
    RefreshSystemColors();
    if (!ok) {
        // Cancelled: the look the sheet may have tried goes back.
        ApplyRibbonFont(keptFont, keptRatio);
        ApplyStudyListFont(&keptStyle);
        if ((config.UseLargeQuickAccessToolbar != 0) != keptLargeQuickAccess)
            SetLargeQuickAccessToolbar(keptLargeQuickAccess);
    }
    ApplySettingsToFrames();
    InvalidateFrames();
    m_presetsOpen = false;
    busy->PresetsOpen = 0;
    if (m_restart && m_windows)
        m_windows->CloseStudyList();
    return true;
}

void CZavrixClinicViewerApp::SetRedraw(bool redraw)
{
    if (redraw == m_redraw)
        return;
    m_redraw = redraw;
    if (!m_windows)
        return;
    for (QWidget *window : {m_windows->StudyListWindow(), m_windows->MainViewerWindow()}) {
        if (!window)
            continue;
        window->setUpdatesEnabled(redraw);
        // Painted now, not merely marked: a paint that came due while painting was off (the
        // sheet's modal run serves it) is dropped by Qt with its widgets left marked, and a
        // later update() only joins those marks and never asks for the paint again, so the
        // window would keep the sheet's picture until something uncovers it.
        if (redraw)
            window->repaint();
    }
}

void CZavrixClinicViewerApp::InvalidateFrames()
{
    if (!m_windows)
        return;
    for (QWidget *window : {m_windows->StudyListWindow(), m_windows->MainViewerWindow()})
        if (window)
            window->update();
}

void CZavrixClinicViewerApp::RefreshSystemColors()
{
    GetGlobalData().UpdateSysColors();
}

void CZavrixClinicViewerApp::ApplySettingsToFrames()
{
    if (m_windows)
        m_windows->ApplySettingsToFrames();
}

bool CZavrixClinicViewerApp::ApplyRibbonFont(const QString &fontName, float ratio)
{
    if (!m_windows || !m_windows->StudyListWindow())
        return false;
    if (_USER_PARAM_ *param = configuration()) {
        param->Config.FontName = fontName;
        param->Config.FontSizeRatio = ratio;
    }
    const RedrawOnDuring redraw(*this);
    return m_windows->ApplyRibbonFont(fontName, ratio);
}

bool CZavrixClinicViewerApp::ApplyStudyListFont(const _STYLE_INFO_ *style)
{
    if (!style || !m_windows)
        return false;
    const RedrawOnDuring redraw(*this);
    return m_windows->ApplyStudyListFont(*style);
}

bool CZavrixClinicViewerApp::SetLargeToolbar(bool large)
{
    if (_USER_PARAM_ *param = configuration())
        param->Config.UseLargeToolbar = large ? 1 : 0;
    if (!m_windows || !m_windows->StudyListWindow())
        return false;
    const RedrawOnDuring redraw(*this);
    return m_windows->SetLargeToolbar(large);
}

bool CZavrixClinicViewerApp::SetLargeQuickAccessToolbar(bool large)
{
    if (!m_windows || !m_windows->StudyListWindow())
        return false;
    const RedrawOnDuring redraw(*this);
    if (_USER_PARAM_ *param = configuration())
        param->Config.UseLargeQuickAccessToolbar = large ? 1 : 0;
    return m_windows->SetLargeQuickAccessToolbar(large);
}
