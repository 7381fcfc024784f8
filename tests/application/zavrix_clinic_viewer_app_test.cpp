// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QMainWindow>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <QVBoxLayout>
#include <QTimer>
#include <QWheelEvent>
// std
#include <csignal>
#include <memory>
// POSIX
#include <sys/stat.h>
#include <unistd.h>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_text_table.h"
#include "anno/core/anno_type_registry.h"
#include "app/atomic_file.h"
#include "app/date_time_format.h"
#include "app/desktop_geometry.h"
#include "app/ini.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "app/tag_label_table.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "application/application_windows.h"
#include "application/doc_templates.h"
#include "application/program_windows.h"
#include "application/screen_geometry.h"
#include "application/settings_preset_sheet.h"
#include "application/single_instance_guard.h"
#include "application/translation_caches.h"
#include "application/zavrix_clinic_viewer_app.h"
#include "dialogs/settings/my_preset_about_page.h"
#include "dialogs/settings/my_preset_prop_sheet.h"
#include "dicom/my_dicom_header_info_dlg.h"
#include "frames/viewer/main_frame_viewer.h"
#include "dicom/my_dicom_info_list_ctrl.h"
#include "frames/studylist/main_frame_worklist.h"
#include "frames/studylist/my_dcm_dir_list_ctrl.h"
#include "frames/studylist/my_dicom_item_ex.h"
#include "frames/studylist/study_list_ribbon_builder.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/toolkit_message_box_service.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "view/cell/ui_instance_base.h"
#include "model/my_viewer_manager.h"
#include <QPushButton>
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_notice_message_box.h"
#include "ui/my_splash_screen_wnd.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/ribbon_element.h"
#include "model/instance.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "model/screen_window.h"
#include "platform/message_box_service.h"
#include "test_data.h"

namespace {

void replaceInFile(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    ASSERT_TRUE(text.contains(from)) << path.toStdString();
    text.replace(from, to);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Counts what reaches it.
class Probe : public QWidget {
public:
    using QWidget::QWidget;
    int keys = 0, presses = 0, wheels = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void wheelEvent(QWheelEvent *event) override
    {
        ++wheels;
        event->accept();
    }
};

// The program's windows as plain widgets; every call is written down.
class FakeWindows : public ApplicationWindows {
public:
    explicit FakeWindows(_USER_PARAM_ *config)
        : m_manager(config)
        , m_screens(config->Config)
    { }
    ~FakeWindows() override
    {
        delete studyList;
        delete viewer;
    }

    QStringList calls;
    std::function<void()> whenMainViewerWindowMade;
    int failingFrame = -1;
    bool openingForever = false;
    std::array<bool, 4> active {};
    int viewerActiveScreen = 0;
    std::vector<ViewerHandOver> handOvers;
    QMainWindow *studyList = nullptr;
    QMainWindow *viewer = nullptr;
    std::vector<QMainWindow *> frames;

    CMyViewerManager &ViewerManager() override { return m_manager; }
    ScreenGeometry &Screens() override { return m_screens; }
    bool CreateMainViewerWindow(const platform::Rect &) override
    {
        calls << QStringLiteral("main viewer window");
        if (whenMainViewerWindowMade)
            whenMainViewerWindowMade();
        viewer = new QMainWindow;
        return true;
    }
    QMainWindow *CreateViewerFrame(int screen) override
    {
        calls << QStringLiteral("frame %1").arg(screen);
        if (screen == failingFrame)
            return nullptr;
        auto *frame = new QMainWindow(viewer);
        auto *view = new QWidget(frame);
        new QVBoxLayout(view);
        frame->setCentralWidget(view);
        frames.push_back(frame);
        return frame;
    }
    QWidget *ViewerFrameViewParent(int screen) override
    {
        return screen < int(frames.size()) ? frames[screen]->centralWidget() : nullptr;
    }
    QMainWindow *CreateStudyListFrame() override
    {
        calls << QStringLiteral("study list");
        studyList = new QMainWindow;
        return studyList;
    }
    bool ApplyRibbonFont(const QString &font, float ratio) override
    {
        calls << QStringLiteral("ribbon font %1 %2").arg(font).arg(double(ratio));
        return true;
    }
    bool ApplyStudyListFont(const _STYLE_INFO_ &) override
    {
        calls << QStringLiteral("list font");
        return true;
    }
    bool ConnectScreens() override
    {
        calls << QStringLiteral("connect screens");
        return true;
    }
    bool PlaceViewerFrames() override
    {
        calls << QStringLiteral("place frames");
        return true;
    }
    void ShowMainViewerWindow(bool visible) override
    {
        calls << (visible ? QStringLiteral("viewer shown") : QStringLiteral("viewer hidden"));
        viewer->setVisible(visible);
    }
    void ShowStudyListMaximized(bool inFront) override
    {
        calls << (inFront ? QStringLiteral("study list shown") : QStringLiteral("study list shown behind"));
        studyList->show();
    }
    void ApplySettingsToFrames() override { calls << QStringLiteral("settings to frames"); }
    bool SetLargeToolbar(bool large) override
    {
        calls << QStringLiteral("large toolbar %1").arg(large);
        return true;
    }
    bool SetLargeQuickAccessToolbar(bool large) override
    {
        calls << QStringLiteral("large quick access %1").arg(large);
        return true;
    }
    int SearchDicomDir(const QString &location) override
    {
        calls << QStringLiteral("search [%1]").arg(location);
        return 0;
    }
    int OpenPath(const QString &path, int screen) override
    {
        calls << QStringLiteral("open %1 on %2").arg(QFileInfo(path).fileName()).arg(screen);
        return 1;
    }
    void BringMainViewerToFront() override { calls << QStringLiteral("viewer in front"); }
    bool IsOpeningFiles() const override { return openingForever; }
    QWidget *StudyListWindow() const override { return studyList; }
    QWidget *MainViewerWindow() const override { return viewer; }
    int ViewerFrameCount() const override { return int(frames.size()); }
    int MainViewerActiveScreen() const override { return viewerActiveScreen; }
    bool IsScreenActive(int screen) const override { return active[screen]; }
    bool StudyListTab() override
    {
        calls << QStringLiteral("tab");
        return true;
    }
    void StudyListCommand(int id) override { calls << QStringLiteral("study list command %1").arg(id); }
    void ActiveViewerFrameCommand(int id) override { calls << QStringLiteral("viewer command %1").arg(id); }
    bool HandleViewerKey(int key, Qt::KeyboardModifiers) override
    {
        calls << QStringLiteral("viewer key %1").arg(key);
        return false;
    }
    void HandleMouseButton(bool, Qt::MouseButton, QPoint) override { }
    void DeliverToMainViewer(const ViewerHandOver &handOver) override { handOvers.push_back(handOver); }
    void DeliverStudyMark(const QString &uid, bool read) override
    {
        calls << QStringLiteral("mark %1 %2").arg(uid).arg(read);
    }
    void DeliverStudyRequest(int id, qintptr value) override
    {
        calls << QStringLiteral("request %1 %2").arg(id, 0, 16).arg(value);
    }
    int CloseAllScreens() override { return int(frames.size()); }
    void DestroyMainViewerWindow() override { calls << QStringLiteral("destroy viewer"); }
    void CloseStudyList() override { calls << QStringLiteral("close study list"); }

private:
    CMyViewerManager m_manager;
    ScreenGeometry m_screens;
};

// A program folder with the shipped "Config" and a test language, and the application on it.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_program.isValid() && m_data.isValid() && m_temp.isValid());
        programFolder = m_program.path() + u'/';
        testdata::copyTree(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config"))),
                 programFolder + QStringLiteral("Config/"));
        QDir().mkpath(programFolder + QStringLiteral("MultiLanguage"));
        QFile language(programFolder + QStringLiteral("MultiLanguage/MultiLanguage_Test.ini"));
        ASSERT_TRUE(language.open(QIODevice::WriteOnly));
        language.write("[1]\nID=1\nTEXT=Cine\nTRANS=Kino\n\n[2]\nID=2\nTEXT=Angle\nTRANS=Winkel\n");
        language.close();
        CIni(programFolder + QStringLiteral("Config/language_info.ini"))
            .WriteString(QStringLiteral("Language"), QStringLiteral("Language"), QStringLiteral("Test"));
    }

    void setScreens(int count)
    {
        replaceInFile(programFolder + QStringLiteral("Config/display_config.ini"), "DisplayLayoutType=1",
                      "DisplayLayoutType=" + QByteArray::number(count));
        DesktopGeometry desktop;
        for (int i = 0; i < count; ++i)
            desktop.Monitors.push_back(DesktopRect {i * 1280, 0, (i + 1) * 1280, 1024});
        desktop.WorkAreas = desktop.Monitors;
        desktop.WorkArea = desktop.Monitors.front();
        desktop.PrimaryMonitor = 0;
        SetDesktopGeometryOverride(desktop);
    }

    // What every test that starts the program's real windows gives it: the fixture's folders, no
    // splash, no message boxes of the platform, a DICOM utility that is found.
    CZavrixClinicViewerApp::Environment programEnvironment(QStringList arguments = {})
    {
        CZavrixClinicViewerApp::Environment env;
        env.arguments = std::move(arguments);
        env.programFolder = programFolder;
        env.dataFolder = m_data.path() + u'/';
        env.tempFolder = m_temp.path() + u'/';
        env.showSplash = false;
        env.installMessageBoxes = false;
        env.dicomUtilityFound = [] { return true; };
        return env;
    }

    // The program with its real windows on CT_small, without the single-instance guard and
    // ending without the exit deadline.
    CZavrixClinicViewerApp::Environment ctSmallProgramEnvironment()
    {
        CZavrixClinicViewerApp::Environment env
            = programEnvironment({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))});
        env.singleInstance = false;
        env.exitDeadlineMs = 0;
        return env;
    }

    CZavrixClinicViewerApp &makeApp(QStringList arguments = {})
    {
        CZavrixClinicViewerApp::Environment env = programEnvironment(arguments);
        env.singleInstance = singleInstance;
        env.showSplash = showSplash;
        env.installMessageBoxes = messageBoxes;
        env.makeWindows = [this](_USER_PARAM_ *config) {
            auto windows = std::make_unique<FakeWindows>(config);
            windows->failingFrame = failingFrame;
            windows->openingForever = openingForever;
            windows->whenMainViewerWindowMade = whenMainViewerWindowMade;
            fake = windows.get();
            return windows;
        };
        env.startDetached = [this](const QString &program, const QStringList &arguments) {
            started << program << arguments;
            return true;
        };
        app = std::make_unique<CZavrixClinicViewerApp>(nullptr, env);
        return *app;
    }

    void TearDown() override
    {
        app.reset();
        SetDesktopGeometryOverride(std::nullopt);
        atomicfile::setFaultForTesting(atomicfile::Fault::None);
        // The program's end asks the event loop to quit. Without a running loop Qt keeps the
        // request, and in a process that runs further tests every later modal loop (a sheet, a
        // dialog) would return at once. A turn of the application's loop takes it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    QTemporaryDir m_program, m_data, m_temp;
    QString programFolder;
    int failingFrame = -1;
    bool openingForever = false;
    bool singleInstance = false;
    bool showSplash = false;
    bool messageBoxes = false; // the program's own boxes and notice instead of the scripted ones
    std::function<void()> whenMainViewerWindowMade;
    FakeWindows *fake = nullptr;
    QStringList started;
    std::unique_ptr<CZavrixClinicViewerApp> app;
};

} // namespace

// The language is read while the splash's windows are made: the splash still speaks it from its
// first paint, and the program starts on the configuration read meanwhile.
TEST_F(AppFixture, TheSplashSpeaksTheUsersLanguageWhileTheWindowsAreMade)
{
    QFile language(programFolder + QStringLiteral("MultiLanguage/MultiLanguage_Test.ini"));
    ASSERT_TRUE(language.open(QIODevice::Append));
    language.write("\n[3]\nID=3\nTEXT=Starting Portable Program\nTRANS=Programm startet\n");
    language.close();
    setScreens(2);
    showSplash = true;
    QStringList splashTexts;
    QString fromConfiguration;
    whenMainViewerWindowMade = [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *splash = dynamic_cast<CMySplashScreenWnd *>(window); splash && splash->isVisible())
                splashTexts << splash->GetMessageText();
        fromConfiguration = QString::number(theConfigManager().GetUserParam()->Config.DisplayConfig.DisplayLayoutType);
    };
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(splashTexts, QStringList({"Programm startet"}));
    EXPECT_EQ(fromConfiguration, "2");
}

TEST_F(AppFixture, StartsInOrderWithTheProgramsIdentityAndTranslatedCaches)
{
    setScreens(1);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(theApp.GetStartupExitCode(), 0);
    EXPECT_EQ(fake->calls,
              QStringList({"main viewer window", "frame 0", "study list", "ribbon font Segoe UI 1", "list font",
                           "connect screens", "place frames", "viewer shown", "study list shown",
                           "settings to frames", "search []"}))
        << fake->calls.join(u" | ").toStdString();
    EXPECT_EQ(theApp.GetTrace().filter(QStringLiteral("document")),
              QStringList({"document 397", "document 396"}));

    const _APP_PROGRAM_INFO_ &info = theApp.GetProgramInfo();
    EXPECT_EQ(info.ProgramId, "PortableViewer");
    EXPECT_EQ(info.DisplayName, "Portable Viewer");
    EXPECT_EQ(info.Word, 0);
    EXPECT_EQ(info.Options, (std::array<int, 5> {0, 0, 1, 1, 1}));
    EXPECT_EQ(theGlobal().GetEditionFlags()->PortableMode, 1u);
    EXPECT_EQ(TagLabelTable::instance().GetCount(), 14);
    EXPECT_EQ(TagLabelTable::instance().Lookup(0x00180050), "SL");

    // Screen 0's study viewer, when one could be made, has taken the texts into the shared ones.
    QHash<QString, QString> viewerTexts = fake->ViewerManager().GetPendingSettings();
    viewerTexts.insert(fake->ViewerManager().GetSharedState().textMap);
    EXPECT_EQ(viewerTexts.size(), ViewerTextKeys().size());
    EXPECT_EQ(viewerTexts.value("Cine"), "Kino");
    EXPECT_EQ(viewerTexts.value("Stop"), "Stop") << "an untranslated key keeps its text";
    EXPECT_EQ(GetAnnoTextTable().size(), 42);
    EXPECT_EQ(TranslateAnnoText("Angle"), "Winkel");
    EXPECT_EQ(theApp.GetPrintLayoutMessages().size(), 8);
    EXPECT_FALSE(theApp.GetLocalNode().HostName.isEmpty());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(AppFixture, FourScreensMakeDocuments397To400AndTheViewerStaysHiddenWhenItOnlyHides)
{
    setScreens(4);
    replaceInFile(programFolder + QStringLiteral("Config/default_view_options.ini"), "ViewerWindowCloseOption=0",
                  "ViewerWindowCloseOption=1");
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(theApp.GetTrace().filter(QStringLiteral("document")),
              QStringList({"document 397", "document 398", "document 399", "document 400", "document 396"}));
    EXPECT_EQ(fake->calls.mid(0, 6),
              QStringList({"main viewer window", "frame 0", "frame 1", "frame 2", "frame 3", "study list"}));
    EXPECT_TRUE(fake->calls.contains("viewer hidden"));
    EXPECT_FALSE(fake->viewer->isVisible());
}

TEST_F(AppFixture, AFrameThatCannotBeMadeEndsStartUpWithAMessage)
{
    setScreens(2);
    failingFrame = 1;
    CZavrixClinicViewerApp &theApp = makeApp();
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(theApp.GetStartupExitCode(), 1);
    EXPECT_EQ(fake->calls, QStringList({"main viewer window", "frame 0", "frame 1"}));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
}

TEST_F(AppFixture, CommandLinePathOpensOnScreenZeroInFrontAndABadOneIsReported)
{
    setScreens(1);
    const QString file = m_data.path() + QStringLiteral("/image.dcm");
    QFile(file).open(QIODevice::WriteOnly);
    CZavrixClinicViewerApp &theApp = makeApp({QStringLiteral("--program-id"), QStringLiteral("PortableViewer"),
                                              QStringLiteral("--screen"), QStringLiteral("0"), file});
    ASSERT_TRUE(theApp.InitInstance());
    // The list asks for no activation of its own: carried out once the window system has put it
    // on the screen, one asked for at its show raised the list over the image in a few starts.
    EXPECT_EQ(fake->calls.mid(fake->calls.indexOf(QStringLiteral("viewer shown")), 2),
              QStringList({"viewer shown", "study list shown behind"}))
        << fake->calls.join(u" | ").toStdString();
    // In front first: the viewer answers while the medium is walked.
    EXPECT_EQ(fake->calls.mid(fake->calls.size() - 3),
              QStringList({QStringLiteral("search [%1]").arg(file), "viewer in front", "open image.dcm on 0"}));

    EXPECT_FALSE(theApp.OpenHandedOverPath(m_data.path() + QStringLiteral("/missing.dcm")));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.contains("missing.dcm"));
}

TEST_F(AppFixture, AHandedOverPathOpensInFrontOnTheScreenInUse)
{
    setScreens(2);
    const QString file = m_data.path() + QStringLiteral("/second.dcm");
    QFile(file).open(QIODevice::WriteOnly);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    fake->active = {false, true, false, false};
    fake->calls.clear();
    EXPECT_TRUE(theApp.OpenHandedOverPath(file));
    EXPECT_EQ(fake->calls, QStringList({"viewer in front", "open second.dcm on 1"}));
}

TEST_F(AppFixture, BusySwallowsKeysClicksAndWheelTurnsAlsoThoseQueuedBeforeItEnds)
{
    setScreens(1);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    auto *probe = new Probe(fake->viewer);
    fake->viewer->setCentralWidget(probe);
    fake->viewer->resize(300, 200);
    fake->viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fake->viewer));
    probe->setFocusPolicy(Qt::StrongFocus);
    QApplication::setActiveWindow(fake->viewer);
    probe->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == probe; }, 2000));
    fake->calls.clear();

    ASSERT_TRUE(theApp.BeginBusy());
    EXPECT_FALSE(theApp.BeginBusy());
    EXPECT_FALSE(fake->viewer->isEnabled());
    EXPECT_FALSE(fake->studyList->isEnabled());
    QTest::keyClick(probe, Qt::Key_A);
    QTest::mouseClick(probe, Qt::LeftButton, {}, QPoint(20, 20));
    QWheelEvent turn(QPointF(20, 20), probe->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(probe, &turn);
    // Input that piled up while busy and would be handled only after the operation.
    QCoreApplication::postEvent(probe, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier));
    QCoreApplication::postEvent(probe, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                       probe->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
    ASSERT_TRUE(theApp.EndBusy());
    EXPECT_FALSE(theApp.EndBusy());
    // Disabling the window took the focus away; the user clicks back in.
    probe->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->keys, 0);
    EXPECT_EQ(probe->presses, 0);
    EXPECT_EQ(probe->wheels, 0);
    EXPECT_TRUE(fake->viewer->isEnabled());
    EXPECT_TRUE(fake->calls.filter("viewer key").isEmpty());

    // Once the operation is over, input reaches the viewer again.
    QTest::keyClick(probe, Qt::Key_A);
    EXPECT_EQ(fake->calls.filter("viewer key").size(), 1);
}

TEST_F(AppFixture, F2SwitchesBothWaysButAnEditFieldKeepsItsKeys)
{
    setScreens(1);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    auto *listButton = new Probe(fake->studyList);
    listButton->setFocusPolicy(Qt::StrongFocus);
    auto *edit = new QLineEdit(fake->studyList);
    edit->move(0, 40);
    listButton->show();
    edit->show();
    auto *cell = new Probe(fake->viewer);
    cell->setFocusPolicy(Qt::StrongFocus);
    fake->viewer->setCentralWidget(cell);
    fake->studyList->show();
    fake->viewer->show();
    struct Case {
        QWidget *focus;
        int key;
        QString expected; // empty: nothing routed
    } cases[] = {
        {listButton, Qt::Key_F2, QStringLiteral("study list command 11010")},
        {listButton, Qt::Key_Tab, QStringLiteral("tab")},
        {cell, Qt::Key_F2, QStringLiteral("viewer command 14010")},
        {cell, Qt::Key_A, QStringLiteral("viewer key %1").arg(int(Qt::Key_A))},
        {edit, Qt::Key_F2, QString()},
        {edit, Qt::Key_Tab, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focus->metaObject()->className() + std::string(" key ") + std::to_string(c.key));
        c.focus->window()->raise();
        c.focus->window()->activateWindow();
        QApplication::setActiveWindow(c.focus->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.focus->window()));
        c.focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == c.focus; }, 2000));
        fake->calls.clear();
        QTest::keyClick(c.focus, Qt::Key(c.key));
        EXPECT_EQ(fake->calls, c.expected.isEmpty() ? QStringList() : QStringList {c.expected});
    }
}

TEST_F(AppFixture, WheelGoesToTheWidgetUnderTheCursorAndIsDroppedOverTheMagnifier)
{
    setScreens(1);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    auto *area = new QWidget;
    auto *cellA = new Probe(area);
    auto *cellB = new Probe(area);
    cellA->setGeometry(0, 0, 100, 100);
    cellB->setGeometry(100, 0, 100, 100);
    cellA->setFocusPolicy(Qt::StrongFocus);
    fake->viewer->setCentralWidget(area);
    fake->viewer->resize(200, 100);
    // The maximised study list would lie over the viewer.
    fake->studyList->hide();
    fake->viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fake->viewer));
    QApplication::setActiveWindow(fake->viewer);
    cellA->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == cellA; }, 2000));

    const auto turnAt = [&](QWidget *receiver, QWidget *over) {
        const QPointF global = over->mapToGlobal(QPointF(50, 50));
        QWheelEvent turn(receiver->mapFromGlobal(global), global, {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(receiver, &turn);
    };
    // Sent to the focused cell A with the cursor over B: B turns, A does not.
    turnAt(cellA, cellB);
    EXPECT_EQ(cellA->wheels, 0);
    EXPECT_EQ(cellB->wheels, 1);

    // The magnifier lies over B: the turn reaches nobody.
    const QRect overB(cellB->mapToGlobal(QPoint(0, 0)), cellB->size());
    theApp.SetMagnifierRectProvider([overB] { return overB; });
    turnAt(cellA, cellB);
    turnAt(cellB, cellB);
    EXPECT_EQ(cellA->wheels, 0);
    EXPECT_EQ(cellB->wheels, 1);
}

// One wheel notch over the study list ended the program. The scroll area hands a turn
// over its viewport to its scroll bar; the filter sent it back to the viewport, and round again
// until the stack ran out. Fixtures: the study list's own list with 80 studies, a tree of 300
// rows, and the tag dialog's list on CT_small.dcm, each a window of its own, the focus in an
// edit field of the viewer.
TEST_F(AppFixture, WheelOverAScrollAreaScrollsOnceAndReturns)
{
    setScreens(1);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    InitDateTimeFormats();

    auto *studies = new CMyDcmDirListCtrl(fake->studyList);
    ASSERT_TRUE(studies->Create(fake->studyList, 19436));
    fake->studyList->setCentralWidget(studies);
    DicomItemList entries;
    studies->SetRedraw(false);
    for (int i = 0; i < 80; ++i) {
        entries.push_back(std::make_unique<CMyDicomItemEx>());
        entries.back()->level = CMyDicomItemEx::LevelStudy;
        studies->AddItem(entries.back().get());
    }
    studies->SelectTopItem();
    studies->SetRedraw(true);

    QTreeView tree;
    QStandardItemModel rows;
    for (int i = 0; i < 300; ++i)
        rows.appendRow(new QStandardItem(QString::number(i)));
    tree.setModel(&rows);

    const QString file = testdata::pydicomFile(QStringLiteral("CT_small.dcm"));
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << "pydicom's test files are missing (scripts/sample-media.sh)";
    CMyDicomHeaderInfoDlg *tags = CMyDicomHeaderInfoDlg::Open(file, nullptr, nullptr, 0);
    ASSERT_TRUE(tags);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tags->GetListCtrl()->GetTreeCtrl()->model()->rowCount() > 40; }, 5000));

    auto *edit = new QLineEdit(fake->viewer);
    fake->viewer->setCentralWidget(edit);
    // Side by side on the offscreen screen of 800 x 600.
    fake->viewer->setGeometry(0, 350, 200, 100);
    fake->studyList->setGeometry(0, 0, 240, 300);
    tree.setGeometry(250, 0, 200, 300);
    tags->setGeometry(460, 0, 330, 300);
    tree.show();
    for (QWidget *window : {static_cast<QWidget *>(fake->studyList), static_cast<QWidget *>(fake->viewer),
                            static_cast<QWidget *>(&tree), static_cast<QWidget *>(tags)})
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const std::vector<std::pair<const char *, QAbstractItemView *>> areas
        = {{"study list", studies->GetTreeCtrl()}, {"tree", &tree}, {"tag dialog", tags->GetListCtrl()->GetTreeCtrl()}};
    for (const auto &[name, area] : areas) {
        SCOPED_TRACE(name);
        QApplication::setActiveWindow(fake->viewer);
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, 2000));
        QWidget *viewport = area->viewport();
        ASSERT_TRUE(QTest::qWaitFor([&] { return area->verticalScrollBar()->maximum() > 0; }, 2000));
        area->verticalScrollBar()->setValue(0);
        const QPointF global = viewport->mapToGlobal(QPointF(viewport->rect().center()));
        ASSERT_EQ(QApplication::widgetAt(global.toPoint()), viewport);
        // Delivered where the cursor is, and delivered to the focus widget with the cursor there.
        for (QWidget *receiver : {viewport, static_cast<QWidget *>(edit)}) {
            const int before = area->verticalScrollBar()->value();
            QWheelEvent turn(receiver->mapFromGlobal(global), global, {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(receiver, &turn);
            EXPECT_GT(area->verticalScrollBar()->value(), before) << "one notch down scrolls the list";
        }
    }
    delete tags;
    studies->Clear();
}

TEST_F(AppFixture, RelaysCarryTheActiveScreen)
{
    setScreens(4);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    const auto relayed = [&](int id, quintptr wParam, qintptr lParam) {
        fake->handOvers.clear();
        EXPECT_TRUE(theApp.PostThreadMessage(id, wParam, lParam));
        EXPECT_TRUE(fake->handOvers.empty()) << "relayed on the next turn of the event loop";
        QCoreApplication::processEvents();
        return fake->handOvers.size() == 1 ? fake->handOvers[0] : ViewerHandOver {-1};
    };
    // No study manager active: screen 0.
    EXPECT_EQ(relayed(0x2066, 0, 7).screen, 0);
    fake->active[2] = true;
    const std::pair<int, int> pairs[] = {{0x2066, 0x205C}, {0x2067, 0x205D}, {0x2070, 0x207A},
                                         {0x2071, 0x207B}, {0x2072, 0x207C}, {0x2073, 0x207D}};
    for (const auto &[in, out] : pairs) {
        SCOPED_TRACE(in);
        const ViewerHandOver handOver = relayed(in, 1, 0x1234);
        EXPECT_EQ(handOver.id, out);
        EXPECT_EQ(handOver.screen, 2);
        EXPECT_EQ(handOver.lParam, 0x1234);
    }
    // Mode 2 opens on the viewer's own active screen; the parameter's halves travel apart.
    fake->viewerActiveScreen = 3;
    const ViewerHandOver open = relayed(0x2070, 2, 0x00050003);
    EXPECT_EQ(open.screen, 3);
    EXPECT_EQ(open.mode, 2);
    EXPECT_EQ(open.lowWord, 3);
    EXPECT_EQ(open.highWord, 5);
    EXPECT_EQ(relayed(0x2070, 1, 0).screen, 2);
    EXPECT_FALSE(theApp.PostThreadMessage(0x2068, 0, 0));

    // Back to the study list, as copies, only while it has a window.
    fake->calls.clear();
    theApp.NotifyStudyRead(QStringLiteral("1.2.3"));
    EXPECT_TRUE(theApp.RequestWorklistStudyByIndex(4));
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->calls, QStringList({"mark 1.2.3 1", "request c28 4"}));
}

namespace {

// The settings sheet as a script: how it ends, and what it changed meanwhile.
class ScriptedSheet : public PresetSheet {
public:
    bool ok = false, resetAll = false, restart = false;
    std::function<void()> whileOpen;
    void RunModal(QWidget *) override
    {
        if (whileOpen)
            whileOpen();
    }
    bool EndedWithOk() const override { return ok; }
    bool ResetAllRequested() const override { return resetAll; }
    bool NeedsRestart() const override { return restart; }
};

} // namespace

TEST_F(AppFixture, CloseIsRefusedWhileStudiesLoadOrThePresetsAreOpen)
{
    setScreens(1);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    _APP_BUSY_STATE_ *busy = theGlobal().GetBusyState();
    EXPECT_FALSE(theApp.CanClose(nullptr));
    EXPECT_TRUE(theApp.CanClose(fake->studyList));
    busy->LoadingSeries = 1;
    EXPECT_FALSE(theApp.CanClose(fake->studyList));
    busy->LoadingSeries = 0;
    busy->PresetsOpen = 1;
    EXPECT_FALSE(theApp.CanClose(fake->viewer));
    busy->PresetsOpen = 0;
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text, "Cannot close while study is loading.");
    EXPECT_EQ(boxes.calls[1].text, "Can't continue. Please close window first.");
    EXPECT_EQ(boxes.calls[1].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
}

// An information message raised while no window of the program is active (none given, the
// windows hidden) shows its notice over the study list, not over the viewer.
TEST_F(AppFixture, ANoticeWithoutAnActiveWindowShowsOverTheStudyList)
{
    setScreens(1);
    messageBoxes = true;
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    CMyNoticeMessageBox *notice = theApp.GetNoticeBox();
    ASSERT_NE(notice, nullptr);
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, 2000));
    EXPECT_EQ(platform::messageBox(QStringLiteral("Saved."), platform::MB_OK | platform::MB_ICONINFORMATION),
              platform::IDOK);
    EXPECT_EQ(notice->GetOwnerWnd(), fake->studyList);
    notice->HideNotice();
}

TEST_F(AppFixture, PresetsRestoreTheLookOnCancelAndRestartWhenAsked)
{
    setScreens(1);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    _USER_CONFIG_DATA_ &config = theConfigManager().GetUserParam()->Config;
    EXPECT_FALSE(theApp.ShowPresets(nullptr)) << "no sheet: the command is off";

    ScriptedSheet script;
    theApp.SetPresetSheetFactory([&script] {
        auto sheet = std::make_unique<ScriptedSheet>(script);
        return std::unique_ptr<PresetSheet>(std::move(sheet));
    });
    // Cancelled after trying a font and the large quick-access bar: both go back.
    const QString font = config.FontName;
    const float ratio = config.FontSizeRatio;
    script.whileOpen = [&] {
        EXPECT_FALSE(theApp.IsRedrawOn());
        EXPECT_FALSE(theApp.ShowPresets(nullptr)) << "one sheet at a time";
        config.FontName = QStringLiteral("Other");
        config.FontSizeRatio = 2.0f;
        config.UseLargeQuickAccessToolbar = 1;
    };
    fake->calls.clear();
    ASSERT_TRUE(theApp.ShowPresets(nullptr));
    EXPECT_EQ(config.FontName, font);
    EXPECT_EQ(config.FontSizeRatio, ratio);
    EXPECT_EQ(config.UseLargeQuickAccessToolbar, 0);
    EXPECT_TRUE(fake->calls.contains("large quick access 0"));
    EXPECT_TRUE(theApp.IsRedrawOn());
    EXPECT_FALSE(theApp.IsRestartRequested());

    // A change that needs a restart asks; No keeps the program running.
    script = ScriptedSheet();
    script.ok = true;
    script.restart = true;
    boxes.answers = {platform::IDNO};
    fake->calls.clear();
    ASSERT_TRUE(theApp.ShowPresets(nullptr));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text,
              "You must restart this program for the changes to take effect.\nDo you want to restart?");
    EXPECT_EQ(boxes.calls[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    EXPECT_FALSE(theApp.IsRestartRequested());
    EXPECT_FALSE(fake->calls.contains("close study list"));
    boxes.answers = {platform::IDYES};
    ASSERT_TRUE(theApp.ShowPresets(nullptr));
    EXPECT_TRUE(theApp.IsRestartRequested());
    EXPECT_TRUE(fake->calls.contains("close study list"));

    // Reset all restarts without a question.
    boxes.calls.clear();
    script.resetAll = true;
    ASSERT_TRUE(theApp.ShowPresets(nullptr));
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(theApp.IsRestartRequested());
}

TEST_F(AppFixture, RedrawOffTwiceThenOnRepaintsBothWindows)
{
    setScreens(1);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    theApp.SetRedraw(false);
    theApp.SetRedraw(false);
    EXPECT_FALSE(fake->studyList->updatesEnabled());
    EXPECT_FALSE(fake->viewer->updatesEnabled());
    theApp.SetRedraw(true);
    EXPECT_TRUE(fake->studyList->updatesEnabled());
    EXPECT_TRUE(fake->viewer->updatesEnabled());
}

TEST_F(AppFixture, ExitWritesTheLanguageFileRemovesTheWorkFoldersAndRestarts)
{
    setScreens(1);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    const QString work = theApp.GetWorkFolder();
    EXPECT_TRUE(QFileInfo(work + QStringLiteral("Cache/Viewer")).isDir());
    const QString languageFile = programFolder + QStringLiteral("Config/language_info.ini");
    QFile::remove(languageFile);
    theApp.RequestRestart();
    theApp.ExitInstance();
    EXPECT_EQ(theApp.GetTrace(),
              QStringList({"remove work folders", "save configuration", "release taskbar", "destroy notice box",
                           "destroy main viewer window", "restart"}));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("Cache")));
    EXPECT_EQ(CIni(languageFile).ReadString(QStringLiteral("Language"), QStringLiteral("Language"), QString()),
              "Test");
    ASSERT_EQ(started.size(), 5);
    EXPECT_EQ(started.mid(1), QStringList({"--program-id", "PortableViewer", "--screen", "0"}));
}

TEST_F(AppFixture, TheProgramsWindowsOpenTheCommandLineFileOnScreenZeroAndCloseTogether)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    CZavrixClinicViewerApp::Environment env
        = programEnvironment({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))});
    CZavrixClinicViewerApp theApp(nullptr, env);
    ASSERT_TRUE(theApp.InitInstance());
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
    ASSERT_NE(windows->StudyListWindow(), nullptr);
    EXPECT_TRUE(windows->MainViewerWindow()->isVisible());
    EXPECT_TRUE(windows->StudyListWindow()->isVisible());
    const CStudyManager *studies = windows->ViewerManager().GetStudyManager(0);
    ASSERT_NE(studies, nullptr);
    EXPECT_EQ(studies->GetStudyCount(), 1);
    // The study list's first search finds no DICOMDIR beside a lone file and says so; nothing
    // else may complain.
    for (const auto &call : boxes.calls)
        EXPECT_EQ(call.text, "Study not found.");

    // The screen's study viewer lies in the screen's view, inside the frame.
    EXPECT_NE(windows->MainViewerWindow()->findChild<CViewViewer *>(), nullptr);

    // Closing the main viewer window closes the study list, which ends the program.
    windows->MainViewerWindow()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows->StudyListWindow() == nullptr; }, 5000));
    theApp.ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(theApp.GetWorkFolder() + QStringLiteral("Cache")));
}

// Started on a file, the image is painted in a round of its own: the covered study list and the
// viewer's own parts beside its images (ribbon, status bar, thumbnail pane, study toolbar) paint
// after it, and the empty viewer shows no background picture meanwhile. A file that shows
// nothing holds nothing back: everything paints, and the empty screen its background picture.
TEST_F(AppFixture, AStartOnAFilePaintsTheImageBeforeTheCoveredStudyList)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    struct Paints : QObject {
        std::shared_ptr<int> list = std::make_shared<int>(0);
        std::shared_ptr<int> parts = std::make_shared<int>(0);
        QList<QPointer<QWidget>> watched;
        QSet<QWidget *> painted;
        bool eventFilter(QObject *target, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(target);
            if (event->type() != QEvent::Paint || !widget)
                return false;
            if (widget->window()->inherits("CMainFrameWorklist"))
                ++*list;
            for (const QPointer<QWidget> &part : watched)
                if (part && (part == widget || part->isAncestorOf(widget))) {
                    ++*parts;
                    painted.insert(part);
                }
            return false;
        }
    };
    const QString notDicom = m_data.path() + QStringLiteral("/notes.dcm");
    {
        QFile file(notDicom);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    for (const bool image : {true, false}) {
        SCOPED_TRACE(image ? "an image" : "a file that shows nothing");
        Paints paints;
        qApp->installEventFilter(&paints);
        // What the study list and the viewer's parts had painted when the round that showed the
        // image was over; the handler outlives this test when no image comes.
        auto atImage = std::make_shared<std::pair<int, int>>(-1, -1);
        CUIInstanceBase::AddFirstImagePaintedHandler([atImage, list = paints.list, parts = paints.parts] {
            QTimer::singleShot(0, [atImage, list, parts] { *atImage = {*list, *parts}; });
        });
        CZavrixClinicViewerApp theApp(
            nullptr, programEnvironment({image ? testdata::pydicomFile(QStringLiteral("CT_small.dcm")) : notDicom}));
        ASSERT_TRUE(theApp.InitInstance());
        auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
        ASSERT_NE(windows, nullptr);
        const QList<QWidget *> parts = windows->ViewerPartsBesideImages();
        // Ribbon, status bar, thumbnail pane and study toolbar of the one screen.
        ASSERT_EQ(parts.size(), 4);
        for (QWidget *part : parts)
            paints.watched.append(part);
        if (image) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return atImage->first >= 0; }, 30000));
            EXPECT_EQ(atImage->first, 0);
            EXPECT_EQ(atImage->second, 0);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return *paints.list > 0; }, 10000));
        EXPECT_TRUE(theApp.GetWindows()->StudyListWindow()->updatesEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.painted.size() == parts.size(); }, 10000))
            << paints.painted.size() << " of the viewer's parts painted";
        for (QWidget *part : parts)
            EXPECT_TRUE(part->updatesEnabled()) << part->metaObject()->className();
        if (!image) {
            // The empty screen shows its background picture, not a plain fill.
            auto *main = qobject_cast<CMainFrameViewer *>(windows->MainViewerWindow());
            ASSERT_NE(main, nullptr);
            QWidget *screen = main->GetSubFrame(0)->GetStudyViewerManager();
            ASSERT_NE(screen, nullptr);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    const QImage shown = screen->grab().toImage();
                    QSet<QRgb> colours;
                    for (int y = 0; y < shown.height() && colours.size() < 64; y += 7)
                        for (int x = 0; x < shown.width() && colours.size() < 64; x += 7)
                            colours.insert(shown.pixel(x, y));
                    return colours.size() >= 64;
                },
                5000));
        }
        // The viewer, showing what the program was started on, stays in front.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == theApp.GetWindows()->MainViewerWindow(); }, 2000));
        qApp->removeEventFilter(&paints);
        theApp.GetWindows()->MainViewerWindow()->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return theApp.GetWindows()->StudyListWindow() == nullptr; }, 5000));
        theApp.ExitInstance();
    }
}

// Started on a path, the study list (and the viewer's parts beside its images) waited
// for the first image without a time limit: while the opening went on, they stood unpainted.
// Fixture: a start on a file whose opening never ends and shows no image. The study list is
// held at first, and paints once the hold's backstop has passed.
TEST_F(AppFixture, AStartWhoseOpeningNeverEndsPaintsTheHeldStudyListAfterTheBackstop)
{
    setScreens(1);
    const QString stalled = m_data.path() + QStringLiteral("/stalled.dcm");
    {
        QFile file(stalled);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Paints : QObject {
        QPointer<QWidget> watched;
        int count = 0;
        bool eventFilter(QObject *target, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(target);
            if (event->type() == QEvent::Paint && widget && watched && widget->window() == watched)
                ++count;
            return false;
        }
    } paints;
    openingForever = true;
    CZavrixClinicViewerApp &theApp = makeApp({stalled});
    ASSERT_TRUE(theApp.InitInstance());
    QWidget *list = fake->StudyListWindow();
    ASSERT_NE(list, nullptr);
    paints.watched = list;
    qApp->installEventFilter(&paints);
    // Held while the opening goes on: asked to paint, it does not.
    list->update();
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->updatesEnabled());
    EXPECT_EQ(paints.count, 0);
    // The opening never ends; the backstop lets the list paint all the same.
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 20000));
    EXPECT_TRUE(list->updatesEnabled());
    EXPECT_TRUE(fake->IsOpeningFiles());
    qApp->removeEventFilter(&paints);
}

// On SIGTERM the viewer's close handler asked for the study list while the list was
// being destroyed, and a SIGTERM with a message box open once freed memory twice. The program's
// own windows on a lone file; the end comes by the study list's Exit, and by SIGTERM while a
// message box of the program waits for an answer. The viewer goes first, then the study list,
// and nothing is left to reach the other.
TEST_F(AppFixture, ExitAndSigtermTakeTheViewerDownBeforeTheStudyList)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM with a message box open" : "Exit");
        CZavrixClinicViewerApp::Environment env = ctSmallProgramEnvironment();
        env.installMessageBoxes = bySignal;
        CZavrixClinicViewerApp theApp(nullptr, env);
        ASSERT_TRUE(theApp.InitInstance());
        auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
        ASSERT_NE(windows, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
        QPointer<QWidget> viewer = windows->MainViewerWindow();
        QPointer<QWidget> list = windows->StudyListWindow();
        ASSERT_TRUE(viewer && list);
        QStringList gone;
        QObject::connect(viewer, &QObject::destroyed, [&] {
            gone << QStringLiteral("viewer");
            // The viewer's last steps find the study list whole, or not at all.
            if (QWidget *still = windows->StudyListWindow()) {
                EXPECT_TRUE(qobject_cast<QMainWindow *>(still));
            }
        });
        QObject::connect(list, &QObject::destroyed, [&] { gone << QStringLiteral("study list"); });

        bool boxReturned = !bySignal;
        if (bySignal) {
            QTimer::singleShot(0, viewer, [&] {
                // The signal arrives while the box's own loop runs.
                QTimer::singleShot(50, [] { std::raise(SIGTERM); });
                platform::messageBox(QStringLiteral("Waiting"), platform::MB_OK | platform::MB_ICONWARNING, viewer);
                boxReturned = true;
            });
        } else {
            windows->StudyListCommand(CStudyListRibbonBuilder::kExitId);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list && !viewer && boxReturned; }, 5000));
        EXPECT_EQ(gone, QStringList({"viewer", "study list"}));
        EXPECT_EQ(windows->StudyListWindow(), nullptr);
        EXPECT_EQ(windows->MainViewerWindow(), nullptr);
        theApp.ExitInstance();
    }
}

// The work folder was "<temp>/Zavri.PV-<user>/", taken as found; another local user
// who made it first, open to all, with "Cache" linked to the victim's documents had them
// deleted when the victim quit. Fixture: that folder planted where the program makes its work
// folder, the documents in a scratch folder. The program refuses the planted folder, keeps its
// lock in a folder of its own and touches nothing outside; a clean start makes both private.
TEST_F(AppFixture, ThePlantedWorkFolderIsRefusedAndNothingOutsideIsTouched)
{
    setScreens(1);
    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    QFile letter(documents.filePath(QStringLiteral("letter.odt")));
    ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
    letter.close();
    const QString planted = m_temp.path() + QStringLiteral("/Zavri.PV");
    ASSERT_TRUE(QDir().mkpath(planted));
    ::chmod(QFile::encodeName(planted).constData(), 0777);
    ASSERT_TRUE(QFile::link(documents.path(), planted + QStringLiteral("/Cache")));

    singleInstance = true;
    {
        CZavrixClinicViewerApp &theApp = makeApp();
        ASSERT_TRUE(theApp.InitInstance());
        EXPECT_TRUE(fake->ViewerManager().GetCacheFolder().isEmpty());
        theApp.ExitInstance();
        app.reset();
    }
    EXPECT_TRUE(QFileInfo::exists(letter.fileName()));

    // Without the link the same folder becomes the program's, private, with the lock in it.
    ASSERT_TRUE(QFile::remove(planted + QStringLiteral("/Cache")));
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    EXPECT_EQ(fake->ViewerManager().GetCacheFolder(), planted + QStringLiteral("/Cache/"));
    struct stat info { };
    ASSERT_EQ(::lstat(QFile::encodeName(planted).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_TRUE(QFileInfo::exists(planted + u'/' + SingleInstanceGuard::instanceName() + QStringLiteral(".lock")));
    theApp.ExitInstance();
    EXPECT_TRUE(QFileInfo::exists(letter.fileName()));
}

// A failed review save returned 0 into a caller that ignored it, so with a review
// path that is a folder (or a read-only program folder) the session's measurements vanished at
// the end. Fixture: the program folder's "review_study.ini" made a folder; CT_small.dcm open.
// The user is told once, with the path, and offered the data folder: No leaves it at that (a
// second failure is not told again), Yes saves the records there.
namespace {

// A review file path made a folder: no save can write it.
// The program folder's review file, which the system lets the user write, fails every save as it
// is made, as a full disk does: a file the system refuses from the start (a folder in its place,
// read-only) sends the saves to the data folder at once, where this is about a save that fails.
// Taken back by unblockReviewFile(), and at the fixture's end.
void blockReviewFile(const QString &path)
{
    atomicfile::setFaultForTesting(atomicfile::Fault::DiskFullHalfway, path);
}

void unblockReviewFile()
{
    atomicfile::setFaultForTesting(atomicfile::Fault::None);
}

// The annotation records a review table holds, every study's, every image's.
int annotationCount(_REVIEW_STUDY_TABLE_ &table)
{
    const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    int count = 0;
    for (const auto &[key, study] : table.studies())
        for (const auto &[imageKey, image] : study->Images)
            count += int(image->Annotation.count(u';'));
    return count;
}

} // namespace

namespace {

CAnnoContainer *firstImageAnnotations(const CMyViewerManager &viewerManager)
{
    const CStudyManager *studies = viewerManager.GetStudyManager(0);
    if (!studies || studies->GetStudyCount() == 0 || studies->GetStudyAt(0)->GetSeriesCount() == 0)
        return nullptr;
    CInstance *image = studies->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceAt(0);
    return image ? dynamic_cast<CAnnoContainer *>(image->GetAnnoContainer()) : nullptr;
}

int distanceCount(const CAnnoContainer &container)
{
    int count = 0;
    for (int i = 0; i < container.GetAnnotationCount(); ++i)
        count += container.GetAnnotation(i)->GetType() == CAnno::AnnoDist ? 1 : 0;
    return count;
}

// A finished distance as the tool leaves it: its two ends, its label's centre and the label box's
// three other corners (a record of fewer points is refused when read back).
void addDistance(CAnnoContainer &container)
{
    auto distance = CAnnoTypeRegistry::Create(CAnno::AnnoDist, AnnoListKind::Annotation);
    ASSERT_NE(distance, nullptr);
    distance->CopyPoints({QPoint(10, 10), QPoint(60, 40), QPoint(35, 25), QPoint(75, 25), QPoint(35, 15),
                          QPoint(75, 15)});
    container.AddAnnotation(std::move(distance));
}
} // namespace

TEST_F(AppFixture, AFailedReviewSaveIsToldOnceWithItsPathAndOffersTheDataFolder)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    const QString blocked = programFolder + QStringLiteral("review_study.ini");
    const QString own = m_data.path() + QStringLiteral("/review_study.ini");
    for (const int answer : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(answer == platform::IDYES ? "Yes" : "No");
        unblockReviewFile();
        // Answered from the start: the study's first save, when it first shows, may come first.
        boxes.calls.clear();
        boxes.answers = {answer};
        CZavrixClinicViewerApp::Environment env = ctSmallProgramEnvironment();
        CZavrixClinicViewerApp theApp(nullptr, env);
        ASSERT_TRUE(theApp.InitInstance());
        auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
        ASSERT_NE(windows, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
        // Blocked once the viewer runs: a save that fails as it is made.
        blockReviewFile(blocked);
        CViewerReviewRecords &records = windows->Viewer().MainWindow()->ReviewRecords();
        // A measurement the saves carry: the box is about what the user measured.
        CAnnoContainer *annotations = firstImageAnnotations(windows->ViewerManager());
        ASSERT_NE(annotations, nullptr);
        addDistance(*annotations);
        records.Save({windows->ViewerManager().GetStudyManager(0)->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceAt(0)});
        records.SaveNow();
        records.SaveNow();
        // The saves run on the worker: their failures are told from the event loop, and a save
        // that Yes moves to the data folder runs on the worker too.
        QCoreApplication::processEvents();
        records.WaitForSaves();
        std::vector<platform::ScriptedMessageBoxService::Call> told;
        for (const auto &call : boxes.calls)
            if (call.text.contains(QStringLiteral("could not be saved")))
                told.push_back(call);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].text.contains(blocked)) << told[0].text.toStdString();
        EXPECT_TRUE(told[0].text.contains(m_data.path())) << "the data folder is offered";
        EXPECT_EQ(told[0].type, platform::MB_YESNO | platform::MB_ICONWARNING);
        EXPECT_EQ(QFileInfo(own).isFile(), answer == platform::IDYES);
        theApp.ExitInstance();
        _REVIEW_STUDY_TABLE_ beside;
        EXPECT_TRUE(readReviewStudyFile(blocked, beside));
        EXPECT_EQ(annotationCount(beside), 0) << "no save reached the failing file";
    }
}


// After the user answered the failed-save box, later failures of the run showed no box: a
// measurement made afterwards looked saved and was not. A failure is told again once it carries
// a change made since the last box, while the same measurements tried again at each pause are
// not told over and over. Fixture: CT_small, the review file's saves failing as a full disk fails
// them.
TEST_F(AppFixture, AFailureThatCarriesANewChangeIsToldAgain)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    boxes.answers = {platform::IDNO, platform::IDNO, platform::IDNO};
    CZavrixClinicViewerApp theApp(nullptr, ctSmallProgramEnvironment());
    ASSERT_TRUE(theApp.InitInstance());
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
    // Blocked once the viewer runs: a save that fails as it is made.
    blockReviewFile(programFolder + QStringLiteral("review_study.ini"));
    CViewerReviewRecords &records = windows->Viewer().MainWindow()->ReviewRecords();
    const auto told = [&] {
        return std::count_if(boxes.calls.begin(), boxes.calls.end(),
                             [](const auto &call) { return call.text.contains(QStringLiteral("could not be saved")); });
    };
    CAnnoContainer *annotations = firstImageAnnotations(windows->ViewerManager());
    ASSERT_NE(annotations, nullptr);
    const auto saveOnce = [&] {
        records.SaveNow();
        QCoreApplication::processEvents();
        records.WaitForSaves();
        QCoreApplication::processEvents();
    };
    addDistance(*annotations);
    records.Save({windows->ViewerManager().GetStudyManager(0)->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceAt(0)});
    saveOnce();
    ASSERT_EQ(told(), 1);
    // The same measurements again, as at each pause: nothing new to tell.
    saveOnce();
    EXPECT_EQ(told(), 1);
    // A distance placed after the answer is not saved either: said again.
    addDistance(*annotations);
    records.Save({windows->ViewerManager().GetStudyManager(0)->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceAt(0)});
    saveOnce();
    EXPECT_EQ(told(), 2);
    theApp.ExitInstance();
}

// While the disk stayed full, the failed-save box came back after every zoom or pan: the change
// that decided it counted how the image is viewed. It comes back for a new measurement only, and
// meanwhile the status bar says that the measurements are not saved, until a save succeeds.
// Fixture: CT_small, the review file's saves failing as a full disk fails them (then no more);
// boxes answered No.
TEST_F(AppFixture, AZoomOrPanBringsNoFailedSaveBoxBackAndTheStatusBarSaysNotSavedUntilSaved)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    const QString blocked = programFolder + QStringLiteral("review_study.ini");
    boxes.answers = {platform::IDNO, platform::IDNO, platform::IDNO, platform::IDNO};
    CZavrixClinicViewerApp theApp(nullptr, ctSmallProgramEnvironment());
    ASSERT_TRUE(theApp.InitInstance());
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
    // Blocked once the viewer runs: a save that fails as it is made.
    blockReviewFile(blocked);
    CMainFrameViewer *main = windows->Viewer().MainWindow();
    CViewerReviewRecords &records = main->ReviewRecords();
    CInstance *image = windows->ViewerManager().GetStudyManager(0)->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceAt(0);
    auto *cell = dynamic_cast<CUIInstanceBase *>(image->GetImageView());
    ASSERT_NE(cell, nullptr);
    const auto told = [&] {
        return std::count_if(boxes.calls.begin(), boxes.calls.end(),
                             [](const auto &call) { return call.text.contains(QStringLiteral("could not be saved")); });
    };
    const auto mark = [&] {
        const CMyRibbonBaseElement *pane = main->GetSubFrame(0)->GetStatusBar()->FindElement(ProgramWindows::kNotSavedPaneId);
        return pane ? pane->GetText() : QString();
    };
    const auto save = [&] {
        records.Save({image});
        QCoreApplication::processEvents();
        records.WaitForSaves();
        QCoreApplication::processEvents();
    };
    EXPECT_TRUE(mark().isEmpty());
    addDistance(*firstImageAnnotations(windows->ViewerManager()));
    save();
    ASSERT_EQ(told(), 1);
    EXPECT_TRUE(mark().contains(QStringLiteral("could not be saved"))) << "a mark stays after the box";
    cell->SetZoom(2.0);
    save();
    cell->SetPan(7, -5);
    save();
    EXPECT_EQ(told(), 1) << "zoomed and panned, nothing new measured";
    EXPECT_FALSE(mark().isEmpty());
    addDistance(*firstImageAnnotations(windows->ViewerManager()));
    save();
    EXPECT_EQ(told(), 2) << "a new measurement is not saved either";
    unblockReviewFile();
    save();
    EXPECT_TRUE(QFileInfo(blocked).isFile());
    EXPECT_TRUE(mark().isEmpty()) << "saved: the mark goes";
    EXPECT_EQ(told(), 2);
    theApp.ExitInstance();
}

// The failed-save box appears a moment after the mouse is released, so the Escape a user
// pressed to leave the Distance tool answered it No before it was seen. The box takes no key in
// its first moments; a click on its Yes still answers it. Fixture: CT_small, a folder where the
// review file would be, the program's own boxes (no script).
TEST_F(AppFixture, AFailedSaveBoxTakesNoKeyPressedAsItAppears)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    CZavrixClinicViewerApp theApp(nullptr, ctSmallProgramEnvironment());
    ASSERT_TRUE(theApp.InitInstance());
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
    // Blocked once the viewer runs: a save that fails as it is made.
    blockReviewFile(programFolder + QStringLiteral("review_study.ini"));
    platform::QtMessageBoxService real;
    platform::MessageBoxService::install(&real);
    bool stayedAfterEscape = false;
    bool answered = false;
    QTimer look;
    QElapsedTimer shown;
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (!shown.isValid()) {
            shown.start();
            // Pressed as the box comes up.
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        if (shown.elapsed() < 800)
            return;
        stayedAfterEscape = true;
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            if (button->text().contains(QStringLiteral("Yes"))) {
                answered = true;
                button->click();
                return;
            }
    });
    look.start(20);
    CViewerReviewRecords &records = windows->Viewer().MainWindow()->ReviewRecords();
    addDistance(*firstImageAnnotations(windows->ViewerManager()));
    records.Save({windows->ViewerManager().GetStudyManager(0)->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceAt(0)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, testdata::kPatienceMs));
    look.stop();
    records.WaitForSaves();
    QCoreApplication::processEvents();
    platform::MessageBoxService::install(&boxes);
    EXPECT_TRUE(stayedAfterEscape) << "the box stayed up through the Escape";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(m_data.path() + QStringLiteral("/review_study.ini")).isFile(); },
                                testdata::kPatienceMs))
        << "Yes took the saves to the data folder";
    theApp.ExitInstance();
}

namespace {

// Holds the show of the first modal window for a while before its window goes to the window
// system, as a window manager that maps it late does (one busy, or animating).
class MapsModalWindowsLate : public QObject {
public:
    explicit MapsModalWindowsLate(int lateMs)
        : m_lateMs(lateMs)
    {
        qApp->installEventFilter(this);
    }
    ~MapsModalWindowsLate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()
            && static_cast<QWidget *>(watched)->isModal())
            QThread::msleep(m_lateMs);
        return false;
    }

private:
    int m_lateMs;
};

} // namespace

// Under a window manager the failed-save box came on the screen a while after its show, and the
// half second in which it took no key was counted from the show: an Escape pressed the moment the
// box appeared answered it No, and the measurements were not saved. The half second is counted
// from the box on the screen. Fixture: CT_small, a folder where the review file would be, the
// program's own boxes mapped 0.7 s after their show; Escape the moment the box's window is
// exposed, then a click on Yes.
TEST_F(AppFixture, AFailedSaveBoxMappedLateTakesNoKeyPressedAsItAppears)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    CZavrixClinicViewerApp theApp(nullptr, ctSmallProgramEnvironment());
    ASSERT_TRUE(theApp.InitInstance());
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
    // Blocked once the viewer runs: a save that fails as it is made.
    blockReviewFile(programFolder + QStringLiteral("review_study.ini"));
    ToolkitMessageBoxService programBoxes;
    platform::MessageBoxService::install(&programBoxes);
    const MapsModalWindowsLate late(700);
    bool stayedAfterEscape = false;
    bool answered = false;
    QTimer look;
    QElapsedTimer seen;
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        if (!seen.isValid()) {
            seen.start();
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        if (seen.elapsed() < 800)
            return;
        stayedAfterEscape = true;
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            if (button->text().contains(QStringLiteral("Yes"))) {
                answered = true;
                button->click();
                return;
            }
    });
    look.start(10);
    CViewerReviewRecords &records = windows->Viewer().MainWindow()->ReviewRecords();
    addDistance(*firstImageAnnotations(windows->ViewerManager()));
    records.Save({windows->ViewerManager().GetStudyManager(0)->GetStudyAt(0)->GetSeriesAt(0)->GetInstanceAt(0)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered || (seen.isValid() && !QApplication::activeModalWidget()); },
                                testdata::kPatienceMs));
    look.stop();
    records.WaitForSaves();
    QCoreApplication::processEvents();
    platform::MessageBoxService::install(&boxes);
    EXPECT_TRUE(stayedAfterEscape) << "the box stayed up through the Escape";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(m_data.path() + QStringLiteral("/review_study.ini")).isFile(); },
                                testdata::kPatienceMs))
        << "Yes took the saves to the data folder";
    theApp.ExitInstance();
}

// A review file that other viewers kept saving for the whole lock wait was taken for
// one that cannot be written: the user was told the measurements could not be saved and offered
// to move every later save for good. Fixture: CT_small open and the review file's lock held by
// another holder while the viewer saves; then released.
TEST_F(AppFixture, ABusyReviewFileIsNoFailureAndTheRecordsAreSavedWhenItIsFree)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    const QString review = programFolder + QStringLiteral("review_study.ini");
    CZavrixClinicViewerApp theApp(nullptr, ctSmallProgramEnvironment());
    ASSERT_TRUE(theApp.InitInstance());
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
    CViewerReviewRecords &records = windows->Viewer().MainWindow()->ReviewRecords();
    records.SaveNow();
    CAnnoContainer *container = firstImageAnnotations(windows->ViewerManager());
    ASSERT_NE(container, nullptr);
    addDistance(*container);
    // Whether the file on disk holds the distance (the only annotation of the program's run).
    const auto saved = [&] {
        _REVIEW_STUDY_TABLE_ table;
        if (!readReviewStudyFile(review, table))
            return false;
        for (const auto &[key, study] : table.studies())
            for (const auto &[imageKey, image] : study->Images)
                if (!image->Annotation.isEmpty())
                    return true;
        return false;
    };
    boxes.calls.clear();
    setReviewFileLockWaitForTesting(100);
    {
        QLockFile other(review + QStringLiteral(".lock"));
        ASSERT_TRUE(other.tryLock(0));
        windows->Viewer().MainWindow()->CollectReviewStates(false, true);
        records.SaveNow();
        EXPECT_FALSE(saved()) << "the lock was held";
    }
    setReviewFileLockWaitForTesting(10000);
    // Saved again a little later without anyone asking, and nothing said about a failure.
    EXPECT_TRUE(QTest::qWaitFor(saved, 15000));
    EXPECT_EQ(theConfigManager().ReviewStudyFilePath(), review) << "saves stay where they were";
    for (const auto &call : boxes.calls)
        EXPECT_FALSE(call.text.contains(QStringLiteral("could not be saved"))) << call.text.toStdString();
    theApp.ExitInstance();
}

// The review file saves moved to stayed unread at the next start when the program folder could
// be written, so the measurements saved there seemed lost. Fixture: a distance on CT_small whose
// save beside the program fails as it is made (a full disk), answered Yes to the data folder; then
// starts with the program folder's file still failing, and taking saves again. Each start finds
// the distance: in the data folder while the program folder's file fails (the end's save goes on
// there, where the measurements lie, without a box), in the program folder's file once it takes
// saves again (the first save carries it there, and the data folder's file goes), and a distance
// deleted stays deleted.
TEST_F(AppFixture, ReviewRecordsSavedInTheDataFolderComeBackAtTheNextStart)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    const QString inProgram = programFolder + QStringLiteral("review_study.ini");
    const QString own = m_data.path() + QStringLiteral("/review_study.ini");
    struct Run {
        const char *name;
        bool programFileFails; // its saves fail as they are made, from the viewer's first image on
        int expectedDistances;
        bool deleteThem;
        int inProgram; // the distances in the program folder's file after the run
        int inData;    // in the data folder's, -1: no file
        int told;
    };
    const Run runs[] = {
        {"moved: the failed save answered Yes", true, 0, false, 0, 1, 1},
        {"next start, the program folder's file still failing", true, 1, false, 0, 1, 0},
        {"next start, the program folder's file takes saves again", false, 1, false, 1, -1, 0},
        {"deleted", false, 1, true, 0, -1, 0},
        {"after the delete", false, 0, false, 0, -1, 0},
    };
    const auto distancesIn = [](const QString &path) {
        _REVIEW_STUDY_TABLE_ table;
        if (!QFileInfo(path).isFile())
            return -1;
        return readReviewStudyFile(path, table) ? annotationCount(table) : -2;
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.name);
        // A start with the configuration manager and its review table new, as in a new process.
        ShutdownProcessObjects();
        InitProcessObjects();
        unblockReviewFile();
        // Answered from the start: a study new to the review table is saved when it first shows,
        // so the first failed save can come before the test's own.
        boxes.calls.clear();
        boxes.answers = {platform::IDYES};
        CZavrixClinicViewerApp::Environment env = ctSmallProgramEnvironment();
        CZavrixClinicViewerApp theApp(nullptr, env);
        ASSERT_TRUE(theApp.InitInstance());
        auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
        ASSERT_NE(windows, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
        if (run.programFileFails)
            blockReviewFile(inProgram);
        CAnnoContainer *container = firstImageAnnotations(windows->ViewerManager());
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(distanceCount(*container), run.expectedDistances);
        if (run.expectedDistances == 0 && run.programFileFails) {
            addDistance(*container);
        }
        if (run.deleteThem)
            container->DeleteAll();
        CMainFrameViewer *main = windows->Viewer().MainWindow();
        main->CollectReviewStates(false, true);
        theApp.ExitInstance();
        EXPECT_EQ(std::max(0, distancesIn(inProgram)), run.inProgram);
        EXPECT_EQ(distancesIn(own), run.inData);
        int told = 0;
        for (const auto &call : boxes.calls)
            told += call.text.contains(QStringLiteral("could not be saved")) ? 1 : 0;
        EXPECT_EQ(told, run.told);
    }
}

namespace {

// The settings sheet the program installs, answered by a timer inside its modal run.
class PresetsCommand : public AppFixture {
protected:
    // Runs `answer` on the sheet once it is shown.
    static void whenShown(std::function<void(CMyPresetPropSheet &)> answer)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *sheet = qobject_cast<CMyPresetPropSheet *>(window); sheet && sheet->isVisible()) {
                    poll->deleteLater();
                    poll->stop();
                    answer(*sheet);
                    return;
                }
        });
        poll->start(10);
    }
};

bool commandEnabled(QObject *frame, int id)
{
    platform::CommandState state;
    if (auto *viewer = qobject_cast<CSubFrameViewer *>(frame))
        viewer->updateCommand(id, state);
    else if (auto *list = qobject_cast<CMainFrameWorklist *>(frame))
        list->updateCommand(id, state);
    return state.enabled;
}

} // namespace

TEST_F(PresetsCommand, EnabledOnEveryFrameOnlyWithASheetAndOpenedOnce)
{
    setScreens(2);
    CZavrixClinicViewerApp::Environment env = programEnvironment({});
    env.singleInstance = false;
    CZavrixClinicViewerApp theApp(nullptr, env);
    ASSERT_TRUE(theApp.InitInstance());
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    std::vector<QObject *> frames = {windows->StudyList()};
    for (int screen = 0; screen < 2; ++screen)
        frames.push_back(windows->Viewer().viewerFrame(screen));
    for (QObject *frame : frames) {
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(commandEnabled(frame, 10350)) << "no sheet: disabled";
    }

    int opened = 0;
    ScriptedSheet script;
    script.whileOpen = [&] {
        ++opened;
        // A second 10350 while the sheet is open does nothing.
        for (QObject *frame : frames)
            QMetaObject::invokeMethod(frame, [frame] {
                if (auto *viewer = qobject_cast<CSubFrameViewer *>(frame))
                    viewer->onCommand(10350);
                else
                    qobject_cast<CMainFrameWorklist *>(frame)->onCommand(10350);
            });
        QCoreApplication::processEvents();
    };
    theApp.SetPresetSheetFactory([&script] { return std::unique_ptr<PresetSheet>(new ScriptedSheet(script)); });
    for (QObject *frame : frames) {
        SCOPED_TRACE(frame->metaObject()->className());
        EXPECT_TRUE(commandEnabled(frame, 10350));
        opened = 0;
        if (auto *viewer = qobject_cast<CSubFrameViewer *>(frame))
            viewer->onCommand(10350);
        else
            qobject_cast<CMainFrameWorklist *>(frame)->onCommand(10350);
        EXPECT_EQ(opened, 1);
    }
    theApp.SetPresetSheetFactory(nullptr);
    for (QObject *frame : frames)
        EXPECT_FALSE(commandEnabled(frame, 10350));
    // Closing a window would end the test's event loops for good: the exit takes them down.
    theApp.ExitInstance();
}

TEST_F(PresetsCommand, ResetThenOkResetsAndRestartsKeepingMeasurementsAndLanguage)
{
    setScreens(1);
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    theApp.SetPresetSheetFactory(MakeSettingsPresetSheetFactory(theApp));
    const QString folder = theConfigManager().GetUserParam()->ConfigFolder;
    const QString languageFile = programFolder + QStringLiteral("Config/language_info.ini");
    ASSERT_FALSE(folder.isEmpty());
    for (const char *name : {"viewer.ini", "style_info.ini", "review_study.ini"})
        CIni(folder + QLatin1String(name)).WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    const auto exists = [&](const char *name) { return QFileInfo::exists(folder + QLatin1String(name)); };

    // Reset, then Cancel: every file stays, no restart.
    boxes.answers = {platform::IDYES};
    whenShown([](CMyPresetPropSheet &sheet) {
        QTest::mouseClick(sheet.ResetButton(), Qt::LeftButton);
        QTest::mouseClick(sheet.CancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(theApp.ShowPresets(nullptr));
    EXPECT_TRUE(exists("viewer.ini") && exists("style_info.ini") && exists("review_study.ini"));
    EXPECT_FALSE(theApp.IsRestartRequested());

    // Reset, then OK: the settings go, the measurements and the language file stay, and the
    // program restarts without a further question.
    boxes.calls.clear();
    boxes.answers = {platform::IDYES};
    whenShown([](CMyPresetPropSheet &sheet) {
        QTest::mouseClick(sheet.ResetButton(), Qt::LeftButton);
        QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(theApp.ShowPresets(nullptr));
    ASSERT_EQ(boxes.calls.size(), 1u) << "only the reset question";
    EXPECT_FALSE(exists("viewer.ini"));
    EXPECT_FALSE(exists("style_info.ini"));
    EXPECT_TRUE(exists("review_study.ini"));
    EXPECT_TRUE(theApp.IsRestartRequested());
    theApp.ExitInstance();
    EXPECT_EQ(CIni(languageFile).ReadString(QStringLiteral("Language"), QStringLiteral("Language"), QString()), "Test")
        << "no language is written after a reset";
    EXPECT_EQ(started.size(), 5) << "started again";
}

TEST_F(PresetsCommand, ALanguagePickedWithOkIsWrittenAtExitAlsoWithoutRestart)
{
    setScreens(1);
    QFile::copy(programFolder + QStringLiteral("MultiLanguage/MultiLanguage_Test.ini"),
                programFolder + QStringLiteral("MultiLanguage/MultiLanguage_Korean.ini"));
    CZavrixClinicViewerApp &theApp = makeApp();
    ASSERT_TRUE(theApp.InitInstance());
    theApp.SetPresetSheetFactory(MakeSettingsPresetSheetFactory(theApp));
    boxes.answers = {platform::IDNO};
    whenShown([](CMyPresetPropSheet &sheet) {
        CMyPropertyGridCtrl *grid = sheet.GetAboutPage()->LanguageGrid();
        CMyPropertyGridProperty *row = grid->GetProperty(0)->GetSubItem(0);
        grid->EditItem(row);
        row->SetEditText(QStringLiteral("Korean"));
        grid->EndEditItem();
        QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(theApp.ShowPresets(nullptr));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text,
              "You must restart this program for the changes to take effect.\nDo you want to restart?");
    EXPECT_FALSE(theApp.IsRestartRequested());
    theApp.ExitInstance();
    EXPECT_EQ(CIni(programFolder + QStringLiteral("Config/language_info.ini"))
                  .ReadString(QStringLiteral("Language"), QStringLiteral("Language"), QString()),
              "Korean");
}

// The sheet opened by the viewer's "+" and closed by its own close box left the viewer frame
// without painting: the frame's paint pending from the "+" click came due while the sheet kept
// the frame's painting off, and nothing asked for a paint again once it was back on, so the
// sheet's picture stayed and a tab click changed the ribbon without showing it.
TEST_F(PresetsCommand, TheViewerPaintsAgainAfterTheSheetsCloseBox)
{
    ZAVRIX_REQUIRE_PYDICOM();
    setScreens(1);
    CZavrixClinicViewerApp::Environment env = ctSmallProgramEnvironment();
    CZavrixClinicViewerApp theApp(nullptr, env);
    ASSERT_TRUE(theApp.InitInstance());
    theApp.SetPresetSheetFactory(MakeSettingsPresetSheetFactory(theApp));
    auto *windows = dynamic_cast<ProgramWindows *>(theApp.GetWindows());
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs));
    auto *frame = qobject_cast<CSubFrameViewer *>(windows->Viewer().viewerFrame(0));
    ASSERT_NE(frame, nullptr);
    CMyRibbonBar *bar = frame->GetRibbonBar();
    QWidget *viewer = windows->MainViewerWindow();
    ASSERT_TRUE(bar && viewer && viewer->isVisible());
    QTest::qWait(50);

    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    bar->installEventFilter(&counter);

    int annotation = -1;
    for (int i = 0; i < bar->GetCategoryCount(); ++i)
        if (bar->GetCategory(i)->GetName() == QStringLiteral("Annotation"))
            annotation = i;
    ASSERT_GE(annotation, 0);
    CMyRibbonBaseElement *presets = bar->FindByID(10350, true, false);
    ASSERT_NE(presets, nullptr);

    bool shown = false, closeBoxFailed = false;
    whenShown([&](CMyPresetPropSheet &sheet) {
        shown = true;
        // Should the box not work, the sheet ends anyway and the test says so.
        QTimer::singleShot(5000, &sheet, [&closeBoxFailed, open = &sheet] {
            closeBoxFailed = true;
            open->done(2);
        });
        // The mouse comes onto the close box, then clicks it.
        const QPoint box = sheet.CaptionButton(2).GetRect().center();
        QMouseEvent move(QEvent::MouseMove, QPointF(box), QPointF(sheet.mapToGlobal(box)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&sheet, &move);
        QTest::mouseClick(&sheet, Qt::LeftButton, {}, box);
        counter.paints = 0;
    });
    // The "+" right of the tabs, as the first thing done in the viewer.
    QTest::mouseMove(bar, presets->GetRect().center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, presets->GetRect().center());
    ASSERT_TRUE(shown);
    ASSERT_FALSE(closeBoxFailed);
    EXPECT_TRUE(theApp.IsRedrawOn());
    EXPECT_TRUE(viewer->updatesEnabled());

    // The frame repaints by itself, and a tab click that reaches the ribbon shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000)) << "the frame painted after the sheet";
    counter.paints = 0;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->TabRect(annotation).center());
    EXPECT_EQ(bar->GetActiveCategory(), bar->GetCategory(annotation));
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000)) << "the tab click was painted";
    theApp.ExitInstance();
}
