#include "app/config_loader.h"
#include "app/ini.h"
#include "app/my_config_manager.h"
#include "app/zavrix_clinic_global.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString &path, const QByteArray &bytes = "[x]\nk=v\n")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ConfigManager, GetUserParamIsNeverNullAndStaysTheSameRecord)
{
    CMyConfigManager manager;
    _USER_PARAM_ *before = manager.GetUserParam();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(*before, _USER_PARAM_());

    EXPECT_FALSE(manager.Load()) << "no base folder";
    EXPECT_FALSE(manager.LoadUserOverrides());
    EXPECT_FALSE(manager.Save());
    EXPECT_FALSE(manager.IsLoaded());

    QTemporaryDir dir;
    manager.SetBaseFolder(dir.path());
    EXPECT_FALSE(manager.LoadUserOverrides()) << "not before a successful load";
    EXPECT_TRUE(before->ConfigFolder.isEmpty());
    ASSERT_TRUE(manager.Load());
    EXPECT_EQ(manager.GetUserParam(), before);
}

TEST(ConfigManager, BaseFolderGetsOneFinalSeparator)
{
    const struct {
        const char *given, *stored;
    } cases[] = {{"/data/pv", "/data/pv/"}, {"/data/pv/", "/data/pv/"}, {"", "/"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.given);
        CMyConfigManager manager;
        manager.SetBaseFolder(QLatin1String(k.given));
        EXPECT_EQ(manager.GetBaseFolder(), QLatin1String(k.stored));
    }
}

// Members whose keys default to the member's own value come out of an empty folder exactly as
// constructed. (Members that a reader fills from its own literal defaults, such as the built-in
// layouts, marks and column tables, are the readers' business and not compared here.)
TEST(ConfigManager, ARecordLoadedFromAnEmptyFolderEqualsAFreshOne)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Config"));
    CMyConfigManager manager;
    manager.SetBaseFolder(dir.path());
    ASSERT_TRUE(manager.Load());
    EXPECT_EQ(manager.GetUserParam()->ConfigFolder, dir.path() + QStringLiteral("/Config/"));
    ASSERT_TRUE(manager.LoadUserOverrides());
    EXPECT_EQ(manager.GetUserParam()->ConfigFolder, dir.path() + QStringLiteral("/"));

    // The manager runs both passes over the right folders: the same record as the passes
    // themselves give, which for an empty folder is the fresh record plus the readers' built-in
    // tables and screen-derived placements.
    _USER_PARAM_ expected;
    expected.ConfigFolder = dir.path() + QStringLiteral("/Config/");
    ASSERT_EQ(::ReadConfigFiles(&expected), 1);
    expected.ConfigFolder = dir.path() + QStringLiteral("/");
    ASSERT_EQ(::ReadUserConfigFiles(&expected), 1);
    EXPECT_EQ(*manager.GetUserParam(), expected);


    const _USER_CONFIG_DATA_ &loaded = manager.GetUserParam()->Config;
    const _USER_CONFIG_DATA_ fresh;
    _STYLE_INFO_ loadedStyle = loaded.StyleInfo;
    loadedStyle.KeepingAnnotationTools = fresh.StyleInfo.KeepingAnnotationTools;
    const struct {
        const char *member;
        bool same;
    } members[] = {
        {"MinTrackSize", loaded.MinTrackSize == fresh.MinTrackSize},
        {"FontSizeRatio", loaded.FontSizeRatio == fresh.FontSizeRatio},
        {"FontName", loaded.FontName == fresh.FontName},
        {"UseLargeToolbar", loaded.UseLargeToolbar == fresh.UseLargeToolbar},
        {"UseLargeQuickAccessToolbar", loaded.UseLargeQuickAccessToolbar == fresh.UseLargeQuickAccessToolbar},
        {"UseLargeRibbonIcon", loaded.UseLargeRibbonIcon == fresh.UseLargeRibbonIcon},
        {"EnableTooltips", loaded.EnableTooltips == fresh.EnableTooltips},
        {"Language", loaded.Language == fresh.Language},
        {"DateFormat", loaded.DateFormat == fresh.DateFormat},
        {"TimeFormat", loaded.TimeFormat == fresh.TimeFormat},
        {"HangingProtocolList", loaded.HangingProtocolList == fresh.HangingProtocolList},
        {"ReportFrame", loaded.ReportFrame == fresh.ReportFrame},
        {"PrintFrame", loaded.PrintFrame == fresh.PrintFrame},
        {"AutoStitch", loaded.AutoStitch == fresh.AutoStitch},
        {"PrinterConfigSet", loaded.PrinterConfigSet == fresh.PrinterConfigSet},
        {"PrintScpList", loaded.PrintScpList == fresh.PrintScpList},
        {"SelectedPrintScp", loaded.SelectedPrintScp == fresh.SelectedPrintScp},
        {"FilmPrintableAreas", loaded.FilmPrintableAreas == fresh.FilmPrintableAreas},
        {"StorageScpList", loaded.StorageScpList == fresh.StorageScpList},
        {"QueryRetrieveScpList", loaded.QueryRetrieveScpList == fresh.QueryRetrieveScpList},
        {"PresentationContexts", loaded.PresentationContexts == fresh.PresentationContexts},
        {"DicomOptions", loaded.DicomOptions == fresh.DicomOptions},
        {"DefaultViewOptions", loaded.DefaultViewOptions == fresh.DefaultViewOptions},
        {"AnnoDefaultData", loaded.AnnoDefaultData == fresh.AnnoDefaultData},
        {"StyleInfo", loadedStyle == fresh.StyleInfo},
        {"StitchOptions", loaded.StitchOptions == fresh.StitchOptions},
        {"MiscOptions", loaded.MiscOptions == fresh.MiscOptions},
        {"EmailOptions", loaded.EmailOptions == fresh.EmailOptions},
    };
    for (const auto &m : members)
        EXPECT_TRUE(m.same) << m.member;
}

TEST(ConfigManager, LanguageFileIsReadAtLoadAndWrittenAtExit)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Config"));
    touch(dir.filePath("Config/language_info.ini"), "[Language]\nLanguage=German\n[UserAccount]\nShowUserList=yes\n");

    CMyConfigManager manager;
    manager.SetBaseFolder(dir.path());
    ASSERT_TRUE(manager.Load());
    EXPECT_EQ(manager.GetUserParam()->Config.Language, QStringLiteral("German"));
    EXPECT_EQ(manager.GetUserParam()->Config.MiscOptions.ShowUserList, 1);

    manager.GetUserParam()->Config.Language = QStringLiteral("French");
    ASSERT_TRUE(manager.Save());
    const CIni ini(manager.LanguageInfoPath());
    EXPECT_EQ(ini.ReadString("Language", "Language"), QStringLiteral("French"));
    EXPECT_EQ(ini.ReadString("UserAccount", "ShowUserList"), QStringLiteral("1"));
    QStringList sections, keys;
    ini.ReadSectionNames(&sections);
    EXPECT_EQ(sections, (QStringList{"Language", "UserAccount"}));
}

TEST(ConfigManager, MissingLanguageFileKeepsTheDefaults)
{
    QTemporaryDir dir;
    CMyConfigManager manager;
    manager.GetUserParam()->Config.MiscOptions.ShowUserList = 1;
    manager.SetBaseFolder(dir.path());
    ASSERT_TRUE(manager.Load());
    EXPECT_EQ(manager.GetUserParam()->Config.Language, QStringLiteral("English"));
    EXPECT_EQ(manager.GetUserParam()->Config.MiscOptions.ShowUserList, 1);
}

TEST(ConfigManager, ResetAllDeletesSettingsCopiesButNeverTheReviewFile)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Config"));
    const QString languageFile = dir.filePath("Config/language_info.ini");
    touch(languageFile, "[Language]\nLanguage=German\n");
    for (const QString &name : CMyConfigManager::UserConfigFileNames())
        touch(dir.filePath(name));
    touch(dir.filePath("review_study.ini"), "[STUDY_1]\nStatus=Read\n");
    touch(dir.filePath("Config/viewer.ini"));
    QFile::setPermissions(dir.filePath("misc.ini"), QFile::ReadOwner);

    CMyConfigManager manager;
    manager.SetBaseFolder(dir.path());
    manager.SetUserName(QStringLiteral("PortableViewer"));
    ASSERT_TRUE(manager.Load());
    ASSERT_TRUE(manager.LoadUserOverrides());
    _USER_PARAM_ *param = manager.GetUserParam();
    param->Config.FontSizeRatio = 1.5f;
    manager.ResetAll();

    EXPECT_EQ(CMyConfigManager::UserConfigFileNames().size(), 35);
    for (const QString &name : CMyConfigManager::UserConfigFileNames())
        EXPECT_FALSE(QFile::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("review_study.ini")));
    EXPECT_TRUE(QFile::exists(dir.filePath("Config/viewer.ini"))) << "shipped files stay";

    EXPECT_EQ(manager.GetUserParam(), param);
    // The reset leaves misc.ini's lists and the outer viewer placement as the readers made them.
    _USER_PARAM_ expected;
    expected.Config.Misc = param->Config.Misc;
    expected.Config.ViewerSuperFrame = param->Config.ViewerSuperFrame;
    expected.Config.StyleInfo.KeepingAnnotationTools = param->Config.StyleInfo.KeepingAnnotationTools; // survives a style reset
    EXPECT_EQ(*param, expected) << "UserName back to service, folder empty, settings reset";

    const QByteArray before = [&] {
        QFile file(languageFile);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    param->Config.Language = QStringLiteral("French");
    EXPECT_TRUE(manager.Save());
    QFile after(languageFile);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before) << "no exit save after a reset";
}

TEST(ConfigManager, ResetAllBeforeAnyLoadDeletesNothing)
{
    QTemporaryDir dir;
    const QString keep = QDir::current().filePath(QStringLiteral("misc.ini"));
    const bool existed = QFile::exists(keep);
    CMyConfigManager manager;
    manager.ResetAll();
    EXPECT_EQ(QFile::exists(keep), existed);
}

TEST(ZavrixClinicGlobal, ProgressBarRegistry)
{
    struct Bar : ProgressBarInterface {
        void RequestStop() override {}
        bool IsFinished() const override { return true; }
    } bar0, bar3;
    CZavrixClinicGlobal global;
    EXPECT_EQ(global.FindProgressBar(2), nullptr);
    global.SetProgressBar(&bar3, 3);
    global.SetProgressBar(&bar0, 0);
    EXPECT_EQ(global.FindProgressBar(2), &bar0);
    EXPECT_EQ(global.FindProgressBar(3), &bar3);
    EXPECT_EQ(global.SetProgressBar(&bar0, 4), 0);
    global.SetActiveProgressBar(&bar3);
    EXPECT_EQ(global.GetActiveProgressBar(), &bar3);
    global.SetActiveProgressBar(nullptr);
    EXPECT_EQ(global.GetActiveProgressBar(), nullptr);
}

TEST(ZavrixClinicGlobal, BusyStateTests)
{
    _APP_BUSY_STATE_ busy;
    EXPECT_FALSE(busy.IsLoading());
    EXPECT_TRUE(busy.IsNoModalOpen());
    for (int _APP_BUSY_STATE_::*flag : {&_APP_BUSY_STATE_::LoadingStudies, &_APP_BUSY_STATE_::LoadingSeries,
                                        &_APP_BUSY_STATE_::LoadingImages, &_APP_BUSY_STATE_::LoadingFileList,
                                        &_APP_BUSY_STATE_::LoadingOpenedFiles, &_APP_BUSY_STATE_::LoadingDroppedFiles}) {
        _APP_BUSY_STATE_ one;
        one.*flag = 1;
        EXPECT_TRUE(one.IsLoading());
        EXPECT_TRUE(one.IsNoModalOpen());
    }
    for (int _APP_BUSY_STATE_::*flag : {&_APP_BUSY_STATE_::ModalDialogOpen, &_APP_BUSY_STATE_::MessageBoxOpen,
                                        &_APP_BUSY_STATE_::PresetsOpen, &_APP_BUSY_STATE_::OpenDialogOpen}) {
        _APP_BUSY_STATE_ one;
        one.*flag = 1;
        EXPECT_FALSE(one.IsNoModalOpen());
        EXPECT_FALSE(one.IsLoading());
    }
    busy.ClosingApplication = 1;
    EXPECT_FALSE(busy.IsLoading());
}

TEST(ZavrixClinicGlobal, MemoryThresholdIs200WholeMiB)
{
    EXPECT_FALSE(CMemoryStatus::IsEnough(209715199));
    EXPECT_TRUE(CMemoryStatus::IsEnough(209715200));
    CMemoryStatus status;
    status.Refresh();
    EXPECT_EQ(status.dwLength, 64u);
    EXPECT_GT(status.ullTotalPhys, 0u);
}
