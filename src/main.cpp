// Self
// Qt
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
// Local
#include "anno/basic/anno_basic_registration.h"
#include "anno/basic/anno_line_registration.h"
#include "anno/basic/anno_note_registration.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_text_table.h"
#include "app/application/core_startup.h"
#include "anno/spine/anno_spine_registration.h"
#include "app/my_config_manager.h"
#include "app/path_utils.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "application/my_crash_dump_writer.h"
#include "application/startup_splash.h"
#include "application/viewer_windows.h"
#include "dicom/my_dicom_structured_report_dlg.h"
#include "frames/studylist/main_frame_worklist.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "frames/studylist/study_list_host.h"
#include "frames/viewer/main_frame_viewer.h"
#include "platform/dicom/codec_registration.h"
#include "platform/message_box_service.h"
#include "platform/platform.h"
#include "ui/my_dockable_pane.h"
#include "ui/my_global_data.h"
#include "ui/my_list_ctrl.h"
#include "ui/my_notice_message_box.h"
#include "ui/my_tool_tip_ctrl.h"
#include "ui/my_visual_manager.h"
#include "ui/toolkit_message_box_service.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/toolkit_flags.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_viewer_manager.h"

int main(int argc, char *argv[])
{
    const CMyCrashDumpWriter crashDumpWriter(GetUserDataFolder(), QString::fromLatin1(platform::kProgramName),
                                             QStringLiteral("X86"));
    QApplication app(argc, argv);
    platform::dicom::registerCodecs();
    // Every image's annotations live in the annotation framework's container.
    CAnnoContainer::InstallAsModelContainer();
    RegisterBasicAnnotations();
    RegisterSpineAnnotations();
    RegisterNoteAnnotations();
    RegisterLineAnnotations();
    QApplication::setApplicationName(QString::fromLatin1(platform::kProgramName));
    // The core singletons outlive every window and go after them.
    ProcessObjectsScope processObjects;
    const CoreStartupResult startup = StartCoreServices(GetModuleFolder(), GetUserDataFolder());
    if (!startup.ok) {
        QMessageBox::critical(nullptr, Translate(QStringLiteral("Error")), startup.error);
        return 1;
    }

    FillAnnoTextTable([](const QString &text) { return Translate(text); });

    const QStringList args = QApplication::arguments();
    const QString medium = args.size() > 1 ? QFileInfo(args.at(1)).absoluteFilePath() : QString();

    // The toolkit's look before any window.
    const _USER_PARAM_ *user = theConfigManager().GetUserParam();
    CMyVisualManagerWindows7Ex::Install();
    GetGlobalData().UpdateFonts(user ? user->Config.FontName : QString(), user ? user->Config.FontSizeRatio : 1.0f);
    CMyToolTipCtrl::ApplyToQtToolTips();
    // Read once: a change of the setting takes effect at the next start.
    SetUseLargeRibbonIcon(user && user->Config.UseLargeRibbonIcon != 0);
    CMyToolBar::EnableToolTips(!user || user->Config.EnableTooltips != 0);
    CMyDockablePane::SetConfigManager(&theConfigManager());
    CMyListCtrl::SetConfigManager(&theConfigManager());
    ShowSplash();
    QApplication::processEvents();

    if (user && !CUIInstanceBase::SetTemporaryPanModifier(user->Config.DefaultViewOptions.TemporaryPanModifier))
        qWarning("Unknown TemporaryPanModifier \"%s\"; Alt is used",
                 qPrintable(user->Config.DefaultViewOptions.TemporaryPanModifier));

    // The monitors, the main viewer window with a frame per screen and the first layout.
    ViewerWindows viewer(theConfigManager().GetUserParam());
    if (!viewer.Start())
        qWarning("Not every viewer screen could be made");
    viewer.SetReviewSaver([] { theConfigManager().SaveReviewStudyStatus(); });
    CMainFrameViewer *mainWnd = viewer.MainWindow();
    CMyNoticeMessageBox notice;
    notice.Create(mainWnd);
    mainWnd->SetNoticePopup(&notice);
    ToolkitMessageBoxService messageBoxes;
    messageBoxes.SetNoticeBox(&notice);
    messageBoxes.SetDefaultOwner(mainWnd);
    platform::MessageBoxService::install(&messageBoxes);

    // The study list beside the viewer: the studies opened from it load into screen 0.
    StudyListRelayHost listHost(viewer.ViewerManager());
    listHost.openPendingFiles = [&viewer] {
        for (const QString &file : viewer.ViewerManager().GetFileList())
            viewer.OpenMedium(file, 0);
    };
    listHost.showViewerWindow = [&viewer] { viewer.bringMainViewerToFront(); };
    listHost.closeAllStudies = [&viewer] {
        if (auto *manager = dynamic_cast<CUIStudyViewerManager *>(viewer.ViewerManager().GetStudyViewerManager(0)))
            manager->CloseAllExams();
    };
    CMainFrameWorklist studyList(&listHost);
    const bool studyListMade = studyList.Create();
    // The list shows the studies the viewer has opened as read.
    if (studyListMade)
        viewer.SetStudyOpenedHandler(
            [&studyList](const QString &uid) { CMainFrameWorklist::PostStudyMark(&studyList, uid, true); });

    if (!medium.isEmpty() && viewer.OpenMedium(medium, 0) == 0)
        qWarning("No DICOM file found in %s", qPrintable(medium));
    mainWnd->show();
    viewer.InstallInputFilter();
    if (studyListMade) {
        // The medium of the command line is already on its way into the viewer; the list
        // shows it too, and the viewer stays in front.
        studyList.ApplyStart(ResolveStudyListStart(medium, studyList.GetDeviceManager()));
        studyList.ShowMaximizedOnNearestMonitor();
        studyList.SearchDicomDir();
        if (!medium.isEmpty())
            viewer.bringMainViewerToFront();
    } else {
        qWarning("The study list could not be made");
    }
    // The window the splash stood for is up.
    HideSplash();
    // Start-up goes on without the converter; only structured reports cannot be shown.
    CMyDicomStructuredReportDlg::CheckDicomUtilities(mainWnd);
    const int result = app.exec();
    platform::MessageBoxService::install(nullptr);
    return result;
}
