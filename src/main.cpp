// Qt
#include <QApplication>
#include <QFile>
#include <QTimer>
// std
#include <cstdio>
#include <cstdlib>
#include <cstring>
// Local
#include "app/desktop_geometry.h"
#include "app/process_objects.h"
#include "application/my_crash_dump_writer.h"
#include "application/settings_preset_sheet.h"
#include "application/startup_splash.h"
#include "application/zavrix_clinic_viewer_app.h"
#include "platform/dicom/dicom_dictionary.h"
#include "platform/dicom/prefetched_file.h"
#include "platform/font_config_preload.h"
#include "platform/platform.h"
#include "platform/platform_plugin.h"
#include "platform/private_folder.h"
#include "platform/x11_colormap.h"
#include "view/cell/ui_instance_base.h"

int main(int argc, char *argv[])
{
    // A crash from here on leaves its report in the private work folder, never on the medium or
    // in a folder other users share.
    CMyCrashDumpWriter crashDumpWriter(CZavrixClinicViewerApp::WorkFolderIn(platform::userCacheFolder()),
                                       QString::fromLatin1(platform::kProgramName), QStringLiteral("X86"));
    // DCMTK's dictionary files are read while the application and its windows are made.
    const platform::dicom::DicomDictionary::Preload dictionary;
    // A lone file to open is read and its first image decoded while the windows are made; the
    // run that opens it takes the result.
    const platform::dicom::PrefetchedFile prefetch(
        argc == 2 && std::strncmp(argv[1], "--", 2) != 0 ? QFile::decodeName(argv[1]) : QString());
    // The font configuration too: the first text laid out would read it here, on this thread.
    const std::jthread fonts = platform::preloadFontConfig();
    platform::choosePlatformPlugin(argc, argv);
    // And the settings and the language table, which the first window waits for: they need the
    // process objects, not the toolkit, so they are read while it connects to the display.
    // Their window placements fall back on the screens, which they get once the toolkit has them.
    InitProcessObjects();
    BeginDesktopGeometryHandOver();
    CZavrixClinicViewerApp::Environment environment;
    environment.configuration = CZavrixClinicViewerApp::StartConfiguration(environment);
    QApplication app(argc, argv);
    HandOverDesktopGeometry();
    const platform::DefaultColormapOnX11 colormap(app);
    QApplication::setApplicationName(QString::fromLatin1(platform::kProgramName));
    // The study list is the main window: the program ends when it closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
    // The core singletons outlive every window and go after them, before the application object.
    ProcessObjectsScope processObjects;

    // For the start-up measurement: the process ends once the first image has been painted, or
    // once it is also in sight, the start-up cover gone from over it.
    const auto endNow = [] {
        QTimer::singleShot(0, [] {
            std::fflush(nullptr);
            std::_Exit(0);
        });
    };
    if (qEnvironmentVariableIsSet("ZAVRIX_EXIT_AFTER_FIRST_IMAGE"))
        CUIInstanceBase::AddFirstImagePaintedHandler(endNow);
    else if (qEnvironmentVariableIsSet("ZAVRIX_EXIT_AFTER_IMAGE_SHOWN"))
        CUIInstanceBase::AddFirstImagePaintedHandler([endNow] { WhenSplashGone(endNow); });

    environment.arguments = QApplication::arguments().mid(1);
    CZavrixClinicViewerApp theApp(&crashDumpWriter, std::move(environment));
    theApp.SetPresetSheetFactory(MakeSettingsPresetSheetFactory(theApp));
    const bool started = theApp.InitInstance();
    EndDesktopGeometryHandOver();
    const int result = started ? theApp.Exec() : theApp.GetStartupExitCode();
    // A run that ended well still fails when its measurements could not be saved at the last.
    const int ended = theApp.ExitInstance();
    return result != 0 ? result : ended;
}
