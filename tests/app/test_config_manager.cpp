#include "app/config_loader.h"
#include "app/ini.h"
#include "app/my_config_manager.h"
#include "app/option_records.h"
#include "app/atomic_file.h"
#include "app/config_folders.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "app/zavrix_clinic_global.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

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

    // Nothing in either folder: the readers' built-in tables, as the settings files document
    // them, over the fresh record.
    const _USER_CONFIG_DATA_ &config = manager.GetUserParam()->Config;
    const _MISC_PARAM_ &misc = config.Misc;
    const QStringList modalities = {"DX", "CR", "DX+CR", "XA", "RF", "XA+RF", "CT", "MR", "CT+MR"};
    EXPECT_EQ(misc.ModalityList, modalities);
    EXPECT_EQ(misc.ModalityListInQR, modalities);
    EXPECT_TRUE(misc.SourceAETitleList.isEmpty());
    EXPECT_EQ(misc.UserMarks, (QStringList{"L", "R"}));
    EXPECT_TRUE(misc.RecentStudies.Studies.empty());
    EXPECT_EQ(misc.RecentStudies.ColumnWidth, (std::vector<std::uint32_t>{95, 80, 65, 105}));
    const struct {
        const char *name;
        COLORREF colour;
    } lines[] = {{"Red", 0x1814FF}, {"Yellow", 0x31FFFF}, {"Green", 0x54AF00}, {"Blue", 0xBD6F00}};
    for (const _USER_FREE_LINE_DATA_ *list : {&misc.UserFreeLines, &misc.UserCurveLines}) {
        ASSERT_EQ(list->Entries.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(list->Entries[i].Name, QLatin1String(lines[i].name));
            EXPECT_EQ(list->Entries[i].Colour, lines[i].colour);
            EXPECT_EQ(list->Entries[i].Thickness, 2);
        }
    }
    ASSERT_EQ(misc.UserClockFaces.Faces.size(), 2u);
    EXPECT_EQ(misc.UserClockFaces.Faces[0].Name, QStringLiteral("Lateral View"));
    EXPECT_EQ(misc.UserClockFaces.Faces[0].Sectors.size(), 4u);
    EXPECT_EQ(misc.UserClockFaces.Faces[1].Name, QStringLiteral("VD View"));
    ASSERT_EQ(misc.UserClockFaces.Faces[1].Sectors.size(), 6u);
    EXPECT_EQ(misc.UserClockFaces.Faces[1].Sectors[5].StartHour, 9);
    EXPECT_EQ(misc.UserClockFaces.Faces[1].Sectors[5].HourSpan, 2);
    EXPECT_EQ(misc.UserClockFaces.Faces[1].Sectors[5].Description, QStringLiteral("Right Atrium"));
    EXPECT_EQ(misc.LastSpecifiedImageHeight, 900);
    EXPECT_EQ(misc.LastOpenFolder, QStringLiteral("C:\\"));
    EXPECT_EQ(misc.RecentHighlightColor, 0xFFFFFFu);
    EXPECT_EQ(misc.RecentTextColor, 0u);
    EXPECT_EQ(misc.AlwaysOnTop, 1);

    const struct {
        const char *modality, *title;
        int width, center;
    } presets[] = {{"CT", "Brain", 80, 40},
                   {"CT", "Head/Neck", 350, 90},
                   {"CT", "Chest", 350, 40},
                   {"CT", "Lung", 1500, -600},
                   {"CT", "Abdomen/Pelvis", 350, 40},
                   {"CT", "Bone", 2500, 480},
                   {"MR", "Brain T1", 500, 250},
                   {"MR", "Brain T2", 350, 150},
                   {"MR", "Head/Neck", 500, 250},
                   {"MR", "Abdomen/Pelvis T1", 590, 180},
                   {"MR", "Abdomen/Pelvis T2", 835, 145},
                   {"MR", "Spine", 500, 250},
                   {"US", "US (Low Contrast)", 190, 80},
                   {"US", "US (Medium Contrast)", 160, 70},
                   {"US", "US (High Contrast)", 120, 60}};
    ASSERT_EQ(config.WindowLevelPresets.Presets.size(), std::size(presets));
    for (size_t i = 0; i < std::size(presets); ++i) {
        SCOPED_TRACE(presets[i].title);
        const _WINDOW_LEVEL_DATA_ &p = config.WindowLevelPresets.Presets[i];
        EXPECT_EQ(p.Modality, QLatin1String(presets[i].modality));
        EXPECT_EQ(p.Title, QLatin1String(presets[i].title));
        EXPECT_EQ(p.WindowWidth, presets[i].width);
        EXPECT_EQ(p.WindowCenter, presets[i].center);
        EXPECT_EQ(p.ShortCut, 0);
        EXPECT_EQ(p.Intensity, 0);
        EXPECT_EQ(p.Curvate, 0.0);
    }
    std::vector<int> templates;
    for (const _ANNOTATION_TEMPLATE_DATA_ &t : config.AnnotationTemplates)
        templates.push_back(t.CommandId);
    EXPECT_EQ(templates, (std::vector<int>{17001, 17011, 17021, 17201, 17202, 17211, 17212}));
    ASSERT_FALSE(config.AnnotationTemplates.empty());
    EXPECT_TRUE(config.AnnotationTemplates[0].Template.startsWith(QLatin1String("210|0|41950.440868|service|10|")));

    const char *const studyColumns[] = {"Patient Name", "Patient ID", "Patient Birth Date",
                                        "Sex", "Study Date Time", "Accession Number",
                                        "Study ID", "Study Instance UID", "Instance Count"};
    const int studyWidths[] = {150, 150, 100, 50, 150, 150, 150, 150, 100};
    for (int column = 0; column < 9; ++column) {
        EXPECT_EQ(config.Worklist.DirHeader[0][0][column].Title, QLatin1String(studyColumns[column]));
        EXPECT_EQ(config.Worklist.DirHeader[0][0][column].Width, studyWidths[column]);
    }
    EXPECT_EQ(config.Worklist.DirHeader[0][1][4].Title, QStringLiteral("Series Instance UID"));
    EXPECT_EQ(config.Worklist.DirHeader[0][2][3].Title, QStringLiteral("Transfer Syntax UID"));
    EXPECT_TRUE(config.Worklist.DirHeader[0][0][9].Title.isEmpty());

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
    // Without a folder the user files' names would resolve against the current directory:
    // run from a folder that holds every one of them, they must all survive.
    QTemporaryDir dir;
    for (const QString &name : CMyConfigManager::UserConfigFileNames())
        touch(dir.filePath(name));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    CMyConfigManager manager;
    manager.ResetAll();
    QDir::setCurrent(previous);
    for (const QString &name : CMyConfigManager::UserConfigFileNames())
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
}

// Every default of the option records of the study-list, stitch, miscellaneous and e-mail
// settings, as literal values: the settings pages start from them.
TEST(ConfigManager, OptionRecordsStartFromTheirDocumentedDefaults)
{
    const _STUDY_LIST_OPTIONS_ studyList;
    const _STITCH_OPTIONS_ stitch;
    const _MISC_OPTIONS_ misc;
    const _EMAIL_CONFIG_ email;
    const _EMAIL_SERVER_INFO_ server;
    const struct {
        const char *name;
        qint64 value, expected;
    } numbers[] = {
        {"printed colour", studyList.PrintedColor, 0xFFFFFFFF},
        {"read (*) colour", studyList.ReadStarColor, 0xFFFFFFFF},
        {"read colour", studyList.ReadColor, 0xFFFFFFFF},
        {"unread colour", studyList.UnreadColor, 0xFFFFFFFF},
        {"verified colour", studyList.VerifiedColor, 0xFFFFFFFF},
        {"unverified colour", studyList.UnverifiedColor, 0x4B1EDC},
        {"automatic refresh", studyList.AutoRefresh, 0},
        {"refresh interval", studyList.RefreshInterval, 3},
        {"search-period index", studyList.SearchPeriodIndex, 0},
        {"stitch method", stitch.Method, 0},
        {"stitch height", stitch.Height, 512},
        {"stitch percentage", stitch.Percentage, 20},
        {"stitch minimum height", stitch.MinHeight, 512},
        {"stitch maximum height", stitch.MaxHeight, 65535},
        {"stitch minimum percentage", stitch.MinPercentage, 20},
        {"stitch maximum percentage", stitch.MaxPercentage, 90},
        {"stitch mini-view", stitch.UseMiniView, 1},
        {"clear after stitching", stitch.ClearAfterStitching, 1},
        {"confirm when an image exists", stitch.ConfirmIfImageExists, 0},
        {"auto close", misc.AutoClose, 0},
        {"duration", misc.Duration, 5},
        {"minimum duration", misc.MinDuration, 1},
        {"maximum duration", misc.MaxDuration, 15},
        {"show user list", misc.ShowUserList, 0},
        {"sign-out index", misc.SignOutIndex, 0},
        {"mail servers", qint64(email.Servers.size()), 0},
        {"selected mail server", email.SelectedServer, 0},
        {"mail port of a new server", server.Port, 587},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(n.value, n.expected) << n.name;
    for (int word : email.Reserved)
        EXPECT_EQ(word, 0);
    EXPECT_EQ(studyList.SearchPeriods, (QStringList{"All", "1 Year", "6 Months", "3 Months"}));
    EXPECT_EQ(stitch.MethodNames,
              (QStringList{"Keep Stitched Height", "Resize by Fixed Pixel", "Resize by Percentage"}));
    EXPECT_EQ(misc.SignOutMinutes,
              (std::vector<std::uint32_t>{0, 1, 2, 3, 5, 10, 15, 20, 25, 30, 45, 60, 120, 180, 240, 300}));
    EXPECT_EQ(misc.SignOutTexts, (QStringList{"Never", "1 Minute", "2 Minutes", "3 Minutes", "5 Minutes",
                                              "10 Minutes", "15 Minutes", "20 Minutes", "25 Minutes",
                                              "30 Minutes", "45 Minutes", "1 Hour", "2 Hours", "3 Hours",
                                              "4 Hours", "5 Hours"}));
    EXPECT_EQ(email.ExportFormats, (QStringList{"DICOM File (*.dcm)", "Windows Bitmap (*.bmp)", "JPEG (*.jpg)",
                                                "TIFF (*.tif)", "Raw (*.raw)"}));
    EXPECT_EQ(email.Compressions,
              (QStringList{"Keep Transfer Syntax", "Uncompress", "DICOM JPEG 2000 Lossless",
                           "DICOM JPEG 2000 Lossy (Maximum)", "DICOM JPEG 2000 Lossy (High)",
                           "DICOM JPEG 2000 Lossy (Medium)", "DICOM JPEG Lossless", "DICOM JPEG Lossy (Maximum)",
                           "DICOM JPEG Lossy (High)", "DICOM JPEG Lossy (Medium)"}));
    EXPECT_TRUE(server.Alias.isEmpty() && server.HostName.isEmpty() && server.UserID.isEmpty()
                && server.Password.isEmpty());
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

TEST(ConfigManager, ReviewRecordsSavedByOneManagerComeBackInTheNext)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Config"));
    touch(dir.filePath("Config/review_study.ini"), "[1]\nStudyStatus=shipped\n");

    {
        CMyConfigManager manager;
        manager.SetBaseFolder(dir.path());
        ASSERT_TRUE(manager.Load());
        ASSERT_TRUE(manager.LoadUserOverrides());
        _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
        _REVIEW_STUDY_INFO_ study;
        study.StudyKey = 42;
        study.StudyStatus = QStringLiteral("1|0|2");
        _REVIEW_IMAGE_INFO_ image;
        image.InstanceKey = 3;
        image.StudyKey = 42;
        AddReviewImageInfo(&study, &image);
        ASSERT_TRUE(AddReviewStudyInfo(&table, &study));
        ASSERT_EQ(manager.SaveReviewStudyStatus(), 1);
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("review_study.ini"))) << "saves go to the base folder";

    CMyConfigManager next;
    next.SetBaseFolder(dir.path());
    ASSERT_TRUE(next.Load());
    ASSERT_TRUE(next.LoadUserOverrides());
    _REVIEW_STUDY_TABLE_ &table = next.GetUserParam()->Config.ReviewStudyTable;
    const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 42);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->StudyStatus, QStringLiteral("1|0|2"));
    EXPECT_EQ(study->Images.size(), 1u);
    EXPECT_NE(FindReviewStudyInfo(&table, 1), nullptr) << "records read at start are saved along";
}

namespace {

constexpr char kReviewChildVariable[] = "ZAVRIX_REVIEW_FOLDERS_CHILD";

// A review file's text with one study holding one image record.
QByteArray reviewText(qint32 studyKey, const QString &status)
{
    _REVIEW_STUDY_TABLE_ table;
    _REVIEW_STUDY_INFO_ study;
    study.StudyKey = studyKey;
    study.StudyStatus = status;
    _REVIEW_IMAGE_INFO_ image;
    image.InstanceKey = 1;
    image.StudyKey = studyKey;
    image.Annotation = QStringLiteral("1|1|distance of study %1;").arg(studyKey);
    AddReviewImageInfo(&study, &image);
    AddReviewStudyInfo(&table, &study);
    return writeReviewStudyText(table);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString studyKeys(_REVIEW_STUDY_TABLE_ &table)
{
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    QStringList keys;
    for (const auto &[key, study] : table.studies())
        keys << QString::number(key);
    return keys.join(u',');
}

// The second of two users of one program folder may not write its review file, where the first
// may: a file made read-only stands for that refusal in tests run as one user (root writes any
// file another user could not). Set before each user's start: where saves go is asked at each.
void programFileWritableFor(const QString &file, int user)
{
    const QFile::Permissions read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(file, user == 2 ? read : read | QFile::WriteOwner));
}

void addStudy(_REVIEW_STUDY_TABLE_ &table, qint32 key)
{
    _REVIEW_STUDY_INFO_ study;
    study.StudyKey = key;
    study.StudyStatus = QStringLiteral("1|0|2");
    ASSERT_TRUE(AddReviewStudyInfo(&table, &study));
}

} // namespace

// The start of another user, run by ProgramFolderTheUserCannotWriteHidesNoMeasurement: the
// folders as start-up settles them, then a save.
TEST(ConfigManager, ReviewFoldersChild)
{
    const QStringList folders = qEnvironmentVariable(kReviewChildVariable).split(u';');
    if (folders.size() != 2)
        GTEST_SKIP() << "run by ProgramFolderTheUserCannotWriteHidesNoMeasurement";
    const QString program = folders[0], data = folders[1];
    const QString base = ChooseBaseFolder(program, data);
    CMyConfigManager manager;
    manager.SetBaseFolder(base);
    manager.SetUserDataFolder(data);
    manager.SetProgramFolder(program);
    manager.SetUserName(QStringLiteral("PortableViewer"));
    ASSERT_TRUE(manager.Load());
    ASSERT_TRUE(manager.LoadUserOverrides());
    _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
    printf("base=%s\nread=%s\n", qPrintable(base), qPrintable(studyKeys(table)));
    addStudy(table, 43);
    QString error, path;
    const int saved = manager.SaveReviewStudyStatus(&error, nullptr, &path);
    printf("saved=%d to=%s %s\n", saved, qPrintable(path), qPrintable(error));
    printf("refusal=%s\n", qPrintable(manager.ProgramReviewFileRefusal()));
}

// One start of a user, for trying two users by hand (run by nothing else): the folders as
// start-up settles them, the records of study 9's image 1 as the start shows them, then the
// edits of ZAVRIX_REVIEW_USER_EDITS ("add R", "del R", "move R NEW", one a line) and a save.
TEST(ConfigManager, ReviewUserStartChild)
{
    const QStringList folders = qEnvironmentVariable("ZAVRIX_REVIEW_USER_FOLDERS").split(u';');
    if (folders.size() != 2)
        GTEST_SKIP() << "for trying two users by hand";
    const QString program = folders[0], data = folders[1];
    CMyConfigManager manager;
    manager.SetBaseFolder(ChooseBaseFolder(program, data));
    manager.SetUserDataFolder(data);
    manager.SetProgramFolder(program);
    manager.SetUserName(QStringLiteral("PortableViewer"));
    ASSERT_TRUE(manager.Load());
    ASSERT_TRUE(manager.LoadUserOverrides());
    _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
    {
        const auto held = table.lock();
        _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 9);
        if (!study) {
            _REVIEW_STUDY_INFO_ fresh;
            fresh.StudyKey = 9;
            AddReviewStudyInfo(&table, &fresh);
            study = FindReviewStudyInfo(&table, 9);
        }
        if (!study->Images.count(1)) {
            _REVIEW_IMAGE_INFO_ image;
            image.InstanceKey = 1;
            image.StudyKey = 9;
            AddReviewImageInfo(study, &image);
        }
        QString &annotation = study->Images.at(1)->Annotation;
        QStringList records = annotation.split(u';', Qt::SkipEmptyParts);
        printf("shown: %s\n", qPrintable(records.join(QStringLiteral("  "))));
        for (const QString &line : qEnvironmentVariable("ZAVRIX_REVIEW_USER_EDITS").split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(u' ');
            if (words[0] == QStringLiteral("add"))
                records << words[1];
            else if (words[0] == QStringLiteral("del"))
                records.removeOne(words[1]);
            else if (words[0] == QStringLiteral("move") && records.contains(words[1]))
                records.replace(records.indexOf(words[1]), words[2]);
        }
        annotation = records.isEmpty() ? QString() : records.join(u';') + u';';
    }
    QString error;
    printf("saved=%d to=%s %s\n", manager.SaveReviewStudyStatus(&error), qPrintable(manager.ReviewStudyFilePath()),
           qPrintable(error));
}

// A program folder its user cannot write (a medium, a system-wide install): start-up takes the
// data folder as its base, and the measurements saved beside the program while it could be
// written still show, with those of the data folder; a save goes to the data folder and leaves
// the program folder's file as it was. Run as another user: root writes into any folder.
TEST(ConfigManager, ProgramFolderTheUserCannotWriteHidesNoMeasurement)
{
    // Handing the data folder to another user (chown) and running as that user (setpriv) are
    // root's alone; a developer's own account cannot stand for both users.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the test gives a folder to another user and runs as that user";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString program = root.filePath(QStringLiteral("program/"));
    const QString data = root.filePath(QStringLiteral("data/"));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("Config")));
    ASSERT_TRUE(QDir().mkpath(data));
    touch(program + QStringLiteral("review_study.ini"), reviewText(7, QStringLiteral("beside the program")));
    touch(data + QStringLiteral("review_study.ini"), reviewText(8, QStringLiteral("in the data folder")));
    const QByteArray programFile = fileBytes(program + QStringLiteral("review_study.ini"));
    const auto run = [&](const QStringList &asUser) {
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(root.path(), readOnly);
        QFile::setPermissions(program, readOnly);
        QFile::setPermissions(program + QStringLiteral("Config"), readOnly);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kReviewChildVariable), program + u';' + data);
        env.insert(QStringLiteral("HOME"), data);
        child.setProcessEnvironment(env);
        child.start(asUser.first(), asUser.mid(1) + QStringList {QCoreApplication::applicationFilePath(),
                                                                  QStringLiteral("--gtest_filter=ConfigManager.ReviewFoldersChild")});
        const bool ended = child.waitForFinished(120000);
        QFile::setPermissions(program, readOnly | QFile::WriteOwner);
        return ended ? QString::fromUtf8(child.readAllStandardOutput()) : QString();
    };
    // Another user, who may write the data folder only.
    ASSERT_EQ(::chown(QFile::encodeName(data).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chown(QFile::encodeName(data + QStringLiteral("review_study.ini")).constData(), 65534, 65534), 0);
    const QString out = run({QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups")});
    ASSERT_TRUE(out.contains(QStringLiteral("base=") + data)) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("read=7,8\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("saved=1 to=") + data + QStringLiteral("review_study.ini"))) << qPrintable(out);

    EXPECT_EQ(fileBytes(program + QStringLiteral("review_study.ini")), programFile);
    const QByteArray saved = fileBytes(data + QStringLiteral("review_study.ini"));
    for (const char *record : {"[8]", "in the data folder", "[43]"})
        EXPECT_TRUE(saved.contains(record)) << record << "\n" << saved.constData();
    // The program folder's records are read again at each start, beneath the user's own: the
    // data folder's file takes none of them.
    EXPECT_FALSE(saved.contains("[7]")) << saved.constData();
    const QString again = run({QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                               QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")});
    EXPECT_TRUE(again.contains(QStringLiteral("read=7,8,43\n"))) << qPrintable(again);
}

// Two users of one program folder: the first saves beside the program, the second, who cannot
// write there, in a data folder of their own. The second's first save copied every record of the
// program folder's file into the data folder's, whose records a start shows over the program
// folder's: from then on the first user's later edits never reached the second (a record the
// first replaced came back for the second). The data folder holds the images its user changed,
// and every other image shows the program folder's record as it stands at each start.
TEST(ConfigManager, TheDataFolderHoldsOnlyWhatItsUserChanged)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString program = root.filePath(QStringLiteral("program/"));
    const QString data = root.filePath(QStringLiteral("data/"));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("Config")));
    ASSERT_TRUE(QDir().mkpath(data));
    _REVIEW_STUDY_TABLE_ shipped;
    for (const qint32 key : {7, 9}) {
        _REVIEW_STUDY_INFO_ study;
        study.StudyKey = key;
        study.StudyStatus = QStringLiteral("1|0|2");
        _REVIEW_IMAGE_INFO_ image;
        image.InstanceKey = 1;
        image.StudyKey = key;
        image.Annotation = key == 7 ? QStringLiteral("x;") : QStringLiteral("y;");
        AddReviewImageInfo(&study, &image);
        AddReviewStudyInfo(&shipped, &study);
    }
    touch(program + QStringLiteral("review_study.ini"), writeReviewStudyText(shipped));
    // As start-up settles the folders of each: the first user's base is the program folder; the
    // second's is the data folder, with the program folder's file read too.
    const auto start = [&](CMyConfigManager &manager, bool second) {
        programFileWritableFor(program + QStringLiteral("review_study.ini"), second ? 2 : 1);
        manager.SetBaseFolder(second ? data : program);
        manager.SetUserDataFolder(second ? data : root.filePath(QStringLiteral("first/")));
        manager.SetProgramFolder(program);
        manager.SetUserName(QStringLiteral("PortableViewer"));
        ASSERT_TRUE(manager.Load());
        ASSERT_TRUE(manager.LoadUserOverrides());
    };
    const auto annotation = [](CMyConfigManager &manager, qint32 key) -> QString & {
        _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
        return FindReviewStudyInfo(&table, key)->Images.at(1)->Annotation;
    };
    {
        CMyConfigManager second;
        start(second, true);
        annotation(second, 9) = QStringLiteral("y;w;");
        ASSERT_EQ(second.SaveReviewStudyStatus(), 1);
        ASSERT_EQ(second.ReviewStudyFilePath(), data + QStringLiteral("review_study.ini"));
    }
    const QByteArray saved = fileBytes(data + QStringLiteral("review_study.ini"));
    EXPECT_TRUE(saved.contains("[9]") && saved.contains("y;w;")) << saved.constData();
    EXPECT_FALSE(saved.contains("[7]")) << saved.constData();
    {
        CMyConfigManager first;
        start(first, false);
        annotation(first, 7) = QStringLiteral("z;");
        ASSERT_EQ(first.SaveReviewStudyStatus(), 1);
        ASSERT_EQ(first.ReviewStudyFilePath(), program + QStringLiteral("review_study.ini"));
    }
    CMyConfigManager second;
    start(second, true);
    EXPECT_EQ(annotation(second, 7), QStringLiteral("z;")) << "the first user's edit reaches the second";
    EXPECT_EQ(annotation(second, 9), QStringLiteral("y;w;")) << "the second user's own record stands";
}

// Two users of one program folder, the second unable to write it and saving in a data folder of
// their own: the data folder's file shadowed whole images, so once the second user changed an
// image in any way, the first user's later adds, moves and deletions of that image never reached
// the second. Each record the second user added, moved or deleted stands; every other record of
// the image follows the program folder's file as it stands at each start; a record both changed
// shows the second user's; the study's status follows the program folder unless the second user
// changed it. Each row: the users' starts in turn, each changing study 9's image and saving, then
// what the second user's next start shows.
TEST(ConfigManager, TheDataFolderHoldsTheSecondUsersChangesRecordByRecord)
{
    // Records with an identity (type, creation time, creator), as every measurement has: a move
    // keeps it.
    const auto record = [](char name, int x) {
        return QStringLiteral("1|%1.000001|U|%2|").arg(int(name)).arg(x);
    };
    const QString a = record('a', 10), b = record('b', 10), c = record('c', 10);
    const QString a1 = record('a', 11), a2 = record('a', 12), b1 = record('b', 11), c2 = record('c', 12);
    const QString w = record('w', 10), v = record('v', 10);
    using Edit = std::function<void(QStringList &records, QString &status)>;
    const auto replace = [](const QString &from, const QString &to) -> Edit {
        return [=](QStringList &records, QString &) { records.replace(records.indexOf(from), to); };
    };
    const auto add = [](const QString &one) -> Edit { return [=](QStringList &records, QString &) { records << one; }; };
    const auto remove = [](const QString &one) -> Edit {
        return [=](QStringList &records, QString &) { records.removeOne(one); };
    };
    const auto status = [](const QString &to) -> Edit { return [=](QStringList &, QString &s) { s = to; }; };
    const Edit nothing = [](QStringList &, QString &) {};
    struct Step {
        int user;
        Edit edit;
    };
    struct Row {
        const char *name;
        std::vector<Step> steps;
        QStringList shown;
        QString statusShown;
    };
    const std::vector<Row> rows = {
        {"user 1's new record reaches user 2", {{2, remove(c)}, {1, add(w)}}, {a, b, w}, "1|0|2"},
        {"user 1's deletion reaches user 2", {{2, replace(a, a2)}, {1, remove(b)}}, {a2, c}, "1|0|2"},
        {"user 1's move reaches user 2", {{2, add(v)}, {1, replace(b, b1)}}, {a, b1, c, v}, "1|0|2"},
        {"the issue's probe: user 2 moves, user 1 adds and deletes",
         {{2, replace(a, a2)}, {1, add(w)}, {1, remove(b)}},
         {a2, c, w},
         "1|0|2"},
        {"a record both moved shows user 2's", {{2, replace(a, a2)}, {1, replace(a, a1)}}, {a2, b, c}, "1|0|2"},
        {"user 2's deletion stands though user 1 moved it", {{2, remove(a)}, {1, replace(a, a1)}}, {b, c}, "1|0|2"},
        {"user 1's changes reach user 2 at every start",
         {{2, replace(c, c2)}, {1, add(w)}, {2, nothing}, {1, remove(b)}, {2, add(v)}, {1, remove(w)}},
         {a, c2, v},
         "1|0|2"},
        {"the status follows the program folder", {{2, remove(c)}, {1, status("1|1|2")}}, {a, b}, "1|1|2"},
        {"the status user 2 changed stands, field by field",
         {{2, status("3|0|2")}, {1, status("1|1|2")}},
         {a, b, c},
         "3|1|2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString program = root.filePath(QStringLiteral("program/"));
        const QString data = root.filePath(QStringLiteral("data/"));
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("Config")));
        ASSERT_TRUE(QDir().mkpath(data));
        {
            _REVIEW_STUDY_TABLE_ shipped;
            _REVIEW_STUDY_INFO_ study;
            study.StudyKey = 9;
            study.StudyStatus = QStringLiteral("1|0|2");
            _REVIEW_IMAGE_INFO_ image;
            image.InstanceKey = 1;
            image.StudyKey = 9;
            image.Annotation = a + u';' + b + u';' + c + u';';
            AddReviewImageInfo(&study, &image);
            AddReviewStudyInfo(&shipped, &study);
            touch(program + QStringLiteral("review_study.ini"), writeReviewStudyText(shipped));
        }
        // As start-up settles the folders of each: the first user's base is the program folder;
        // the second's is the data folder, with the program folder's file read too.
        const auto start = [&](CMyConfigManager &manager, int user) {
            programFileWritableFor(program + QStringLiteral("review_study.ini"), user);
            manager.SetBaseFolder(user == 2 ? data : program);
            manager.SetUserDataFolder(user == 2 ? data : root.filePath(QStringLiteral("first/")));
            manager.SetProgramFolder(program);
            manager.SetUserName(QStringLiteral("PortableViewer"));
            ASSERT_TRUE(manager.Load());
            ASSERT_TRUE(manager.LoadUserOverrides());
        };
        const auto shown = [](CMyConfigManager &manager, QString *statusNow) {
            _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
            const auto held = table.lock();
            _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 9);
            if (!study || !study->Images.count(1))
                return QStringList();
            *statusNow = study->StudyStatus;
            QStringList records = study->Images.at(1)->Annotation.split(u';', Qt::SkipEmptyParts);
            return records;
        };
        for (const Step &step : row.steps) {
            CMyConfigManager manager;
            start(manager, step.user);
            QString statusNow;
            QStringList records = shown(manager, &statusNow);
            step.edit(records, statusNow);
            {
                _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
                const auto held = table.lock();
                _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 9);
                ASSERT_NE(study, nullptr);
                study->StudyStatus = statusNow;
                study->Images.at(1)->Annotation = records.isEmpty() ? QString() : records.join(u';') + u';';
            }
            ASSERT_EQ(manager.SaveReviewStudyStatus(), 1);
            ASSERT_EQ(manager.ReviewStudyFilePath(),
                      (step.user == 2 ? data : program) + QStringLiteral("review_study.ini"));
        }
        CMyConfigManager second;
        start(second, 2);
        QString statusNow;
        QStringList records = shown(second, &statusNow);
        QStringList expected = row.shown;
        records.sort();
        expected.sort();
        EXPECT_EQ(records, expected);
        EXPECT_EQ(statusNow, row.statusShown);
    }
}

// What the viewer tells the user once when the measurements go to the data folder without the
// user choosing it: why the file the program's folder names cannot be written. Nothing to tell
// where it can.
TEST(ConfigManager, TheProgramFoldersReviewFileSaysWhyItCannotBeWritten)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    const QString file = program.filePath(QStringLiteral("review_study.ini"));
    CMyConfigManager manager;
    manager.SetBaseFolder(program.path());
    EXPECT_EQ(manager.ProgramReviewFileRefusal(), QString()) << "no file yet, in a folder that can be written";
    touch(file, reviewText(5, QStringLiteral("shared")));
    EXPECT_EQ(manager.ProgramReviewFileRefusal(), QString());
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_TRUE(manager.ProgramReviewFileRefusal().contains(QStringLiteral("read-only")))
        << qPrintable(manager.ProgramReviewFileRefusal());
    ASSERT_TRUE(QFile::remove(file));
    const QString fifo = program.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", QFile::encodeName(file).constData()), 0);
    EXPECT_TRUE(manager.ProgramReviewFileRefusal().contains(QStringLiteral("not a regular file")))
        << qPrintable(manager.ProgramReviewFileRefusal());
}

// A review file its user made read-only in a folder that can be written is never replaced: the
// records go to the data folder, and the file keeps its bytes and its inode.
TEST(ConfigManager, ReadOnlyReviewFileIsNeverReplaced)
{
    QTemporaryDir base, data;
    QDir(base.path()).mkdir(QStringLiteral("Config"));
    const QString file = base.filePath(QStringLiteral("review_study.ini"));
    touch(file, reviewText(5, QStringLiteral("kept read-only")));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fileBytes(file);
    const auto inode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t inodeBefore = inode(file);

    // Written straight, the file is refused whatever the caller's rights.
    {
        _REVIEW_STUDY_TABLE_ table;
        addStudy(table, 6);
        QString error;
        EXPECT_FALSE(saveReviewStudyFile(file, table, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("read-only"))) << qPrintable(error);
    }
    CMyConfigManager manager;
    manager.SetBaseFolder(base.path());
    manager.SetUserDataFolder(data.path());
    manager.SetUserName(QStringLiteral("PortableViewer"));
    ASSERT_TRUE(manager.Load());
    ASSERT_TRUE(manager.LoadUserOverrides());
    _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
    EXPECT_EQ(studyKeys(table), QStringLiteral("5"));
    addStudy(table, 43);
    ASSERT_EQ(manager.SaveReviewStudyStatus(), 1);
    EXPECT_EQ(manager.ReviewStudyFilePath(), data.filePath(QStringLiteral("review_study.ini")));
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(inode(file), inodeBefore);
    const QByteArray saved = fileBytes(data.filePath(QStringLiteral("review_study.ini")));
    EXPECT_TRUE(saved.contains("[43]")) << saved.constData();
    // The read-only file is read again at each start, beneath the data folder's.
    EXPECT_FALSE(saved.contains("[5]")) << saved.constData();
    CMyConfigManager next;
    next.SetBaseFolder(base.path());
    next.SetUserDataFolder(data.path());
    ASSERT_TRUE(next.Load());
    ASSERT_TRUE(next.LoadUserOverrides());
    EXPECT_EQ(studyKeys(next.GetUserParam()->Config.ReviewStudyTable), QStringLiteral("5,43"));
}

// Saves moved to the data folder when the program folder's file was made read-only while the
// program ran: the data folder's file takes the image the user changed, not every record read at
// the start, which the next start reads again beneath it.
TEST(ConfigManager, SavesMovedToTheDataFolderWriteWhatTheUserChanged)
{
    QTemporaryDir base, data;
    QDir(base.path()).mkdir(QStringLiteral("Config"));
    const QString file = base.filePath(QStringLiteral("review_study.ini"));
    touch(file, reviewText(5, QStringLiteral("five")) + reviewText(6, QStringLiteral("six")));
    CMyConfigManager manager;
    manager.SetBaseFolder(base.path());
    manager.SetUserDataFolder(data.path());
    manager.SetUserName(QStringLiteral("PortableViewer"));
    ASSERT_TRUE(manager.Load());
    ASSERT_TRUE(manager.LoadUserOverrides());
    _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
    ASSERT_EQ(studyKeys(table), QStringLiteral("5,6"));
    {
        const auto held = table.lock();
        FindReviewStudyInfo(&table, 6)->Images.at(1)->Annotation = QStringLiteral("changed;");
    }
    // Made read-only while the program runs: the next save goes to the data folder at once, where
    // it is asked of the system then (a save that remembered the program folder failed instead).
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(manager.ReviewStudyFilePath(), data.filePath(QStringLiteral("review_study.ini")));
    // What a save there that failed would name as lost: the study changed, and no other.
    {
        _REVIEW_STUDY_TABLE_ copy(table);
        copy.PutBaseBeneath();
        std::vector<qint32> named;
        for (const ReviewStudyToSave &study :
             reviewStudiesToSave(copy, data.filePath(QStringLiteral("review_study.ini"))))
            named.push_back(study.key);
        EXPECT_EQ(named, std::vector<qint32>({6}));
    }
    ASSERT_EQ(manager.SaveReviewStudyStatus(), 1);
    const QByteArray saved = fileBytes(data.filePath(QStringLiteral("review_study.ini")));
    EXPECT_TRUE(saved.contains("[6]") && saved.contains("changed;")) << saved.constData();
    EXPECT_FALSE(saved.contains("[5]")) << saved.constData();

    CMyConfigManager next;
    next.SetBaseFolder(base.path());
    next.SetUserDataFolder(data.path());
    ASSERT_TRUE(next.Load());
    ASSERT_TRUE(next.LoadUserOverrides());
    _REVIEW_STUDY_TABLE_ &back = next.GetUserParam()->Config.ReviewStudyTable;
    EXPECT_EQ(studyKeys(back), QStringLiteral("5,6"));
    EXPECT_EQ(FindReviewStudyInfo(&back, 6)->Images.at(1)->Annotation, QStringLiteral("changed;"));
}

// A save killed before its rename left its temporary (as large as the review file, 50 MB for
// years of records) beside the file until some later save happened to remove it. The start
// removes the review file's own temporaries whose writer is gone, in each folder saves go to,
// and nothing else: a temporary a live save holds locked, a file of another name and a temporary
// of another file stay. Fixture: a base and a data folder, each holding the files of one kind.
TEST(ConfigManager, TheStartRemovesTheTemporariesKilledSavesLeftAndNothingElse)
{
    QTemporaryDir base, data;
    QDir(base.path()).mkdir(QStringLiteral("Config"));
    touch(base.filePath(QStringLiteral("review_study.ini")), "[5]\nStudyStatus=s\n");
    const QStringList stale = {base.filePath(QStringLiteral(".review_study.ini.k9Lm2Q")),
                               data.filePath(QStringLiteral(".review_study.ini.Zx81aB"))};
    const QString live = base.filePath(QStringLiteral(".review_study.ini.Ab3xYz"));
    const QStringList others = {base.filePath(QStringLiteral(".review_study.ini.bak")),
                                base.filePath(QStringLiteral("review_study.ini.Ab3xYz")),
                                base.filePath(QStringLiteral(".other.ini.Ab3xYz")),
                                data.filePath(QStringLiteral(".review_study.ini.toolong1"))};
    for (const QString &path : stale + others + QStringList {live})
        touch(path, "[1]\nStudyStatus=half written");
    // A save at work holds the lock on its temporary until it renames it.
    QFile writer(live);
    ASSERT_TRUE(writer.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(writer.handle(), LOCK_EX | LOCK_NB), 0);

    CMyConfigManager manager;
    manager.SetBaseFolder(base.path());
    manager.SetUserDataFolder(data.path());
    ASSERT_TRUE(manager.Load());
    ASSERT_TRUE(manager.LoadUserOverrides());
    EXPECT_NE(FindReviewStudyInfo(&manager.GetUserParam()->Config.ReviewStudyTable, 5), nullptr);
    for (const QString &path : stale)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(live));
    for (const QString &path : others)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

// A save makes its temporary and locks it an instant later: a start in that instant took the
// temporary for a dead save's and removed it under the live save. The start removes temporaries
// only while it holds the review file's lock, which every save takes first: while another
// process saves, even an unlocked temporary stays.
TEST(ConfigManager, TheStartRemovesNoTemporaryWhileAnotherProcessSaves)
{
    QTemporaryDir base, data;
    QDir(base.path()).mkdir(QStringLiteral("Config"));
    const QString file = base.filePath(QStringLiteral("review_study.ini"));
    touch(file, "[5]\nStudyStatus=s\n");
    const QString justMade = base.filePath(QStringLiteral(".review_study.ini.Qw3rTy"));
    touch(justMade, "");
    QLockFile saving(file + QStringLiteral(".lock"));
    ASSERT_TRUE(saving.tryLock(0));
    CMyConfigManager manager;
    manager.SetBaseFolder(base.path());
    manager.SetUserDataFolder(data.path());
    ASSERT_TRUE(manager.Load());
    ASSERT_TRUE(manager.LoadUserOverrides());
    EXPECT_NE(FindReviewStudyInfo(&manager.GetUserParam()->Config.ReviewStudyTable, 5), nullptr);
    EXPECT_TRUE(QFile::exists(justMade));
}

namespace {

// A record of the image the two-user tests share (study 9, image 1): an annotation with an
// identity (type, creation time, creator) that a move keeps, named by its last field.
QString namedRecord(char name)
{
    return QStringLiteral("1|%1.000001|U|%2|").arg(int(name)).arg(QLatin1Char(name));
}

// The names of an annotation list's records, sorted.
QString recordNames(const QString &annotation)
{
    QStringList names;
    for (const QString &record : annotation.split(u';', Qt::SkipEmptyParts))
        names << record.section(u'|', 3, 3);
    names.sort();
    return names.join(u' ');
}

// A program folder whose review file holds study 9 with image 1's records `names`.
void layOutProgramFile(const QString &program, const char *names)
{
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("Config")));
    _REVIEW_STUDY_TABLE_ table;
    _REVIEW_STUDY_INFO_ study;
    study.StudyKey = 9;
    study.StudyStatus = QStringLiteral("1|0|2");
    _REVIEW_IMAGE_INFO_ image;
    image.InstanceKey = 1;
    image.StudyKey = 9;
    for (const char *name = names; *name; ++name)
        image.Annotation += namedRecord(*name) + u';';
    AddReviewImageInfo(&study, &image);
    AddReviewStudyInfo(&table, &study);
    touch(program + QStringLiteral("review_study.ini"), writeReviewStudyText(table));
}

constexpr char kStepChildVariable[] = "ZAVRIX_REVIEW_STEP_CHILD";

// One start of user 1 (saves beside the program) or user 2 (saves in a data folder of their own
// where the program folder's file refuses them), as a process of its own: what it shows of study 9's
// image 1, its edits ("+x" adds record x, "-x" deletes it), and a save that may be stopped.
struct UserStart {
    int user = 1;
    QString edits;
    QString stop; // "", "taken", "halfway", "before-rename", "written", "disk-full"
    int writableAs = 0; // the program folder's file as for this user (0: the user's own)
};

struct StartSeen {
    QString shown;
    QString saved;
    QString error;
    bool killed = false;
};

StartSeen runUserStart(const QString &root, const UserStart &start)
{
    const QString program = root + QStringLiteral("/program/");
    programFileWritableFor(program + QStringLiteral("review_study.ini"), start.writableAs ? start.writableAs : start.user);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kStepChildVariable),
               QStringList {root, QString::number(start.user), start.edits, start.stop}.join(u';'));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ConfigManager.ReviewUserStepChild")});
    StartSeen seen;
    if (!child.waitForFinished(60000))
        return seen;
    seen.killed = child.exitStatus() == QProcess::CrashExit;
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("shown:")))
            seen.shown = line.mid(6).trimmed();
        else if (line.startsWith(QStringLiteral("saved=")))
            seen.saved = line.mid(6).trimmed();
        else if (line.startsWith(QStringLiteral("error=")))
            seen.error = line.mid(6).trimmed();
    }
    return seen;
}

} // namespace

// The other half of AKilledOrFailedSaveNeverPairsRecordsWithAnotherSavesBases and its kin: does
// nothing unless one of them started it.
TEST(ConfigManager, ReviewUserStepChild)
{
    const QStringList args = qEnvironmentVariable(kStepChildVariable).split(u';');
    if (args.size() != 4)
        GTEST_SKIP() << "run by the tests of two users' starts";
    const QString root = args[0];
    const int user = args[1].toInt();
    const QString program = root + QStringLiteral("/program/");
    const QString data = root + (user == 2 ? QStringLiteral("/data/") : QStringLiteral("/first/"));
    CMyConfigManager manager;
    // As start-up settles the folders of each: the first user's base is the program folder; the
    // second's, who may not write it, the data folder.
    manager.SetBaseFolder(user == 2 ? data : program);
    manager.SetUserDataFolder(data);
    manager.SetProgramFolder(program);
    manager.SetUserName(QStringLiteral("PortableViewer"));
    ASSERT_TRUE(manager.Load());
    ASSERT_TRUE(manager.LoadUserOverrides());
    _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
    {
        const auto held = table.lock();
        _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 9);
        ASSERT_NE(study, nullptr);
        QString &annotation = study->Images.at(1)->Annotation;
        printf("shown: %s\n", qPrintable(recordNames(annotation)));
        fflush(stdout); // a save stopped by a kill leaves no buffer behind
        for (const QString &edit : args[2].split(u',', Qt::SkipEmptyParts)) {
            const QString record = namedRecord(edit.at(1).toLatin1()) + u';';
            if (edit.startsWith(u'+'))
                annotation += record;
            else
                annotation.remove(record);
        }
    }
    const QString stop = args[3];
    if (stop == u"halfway")
        atomicfile::setFaultForTesting(atomicfile::Fault::KillWhileWriting);
    else if (stop == u"before-rename")
        atomicfile::setFaultForTesting(atomicfile::Fault::KillBeforeRename);
    else if (stop == u"disk-full")
        atomicfile::setFaultForTesting(atomicfile::Fault::DiskFullHalfway);
    setReviewSaveStepsForTesting([stop](ReviewSaveStep step) {
        if ((stop == u"taken" && step == ReviewSaveStep::ChangesTaken)
            || (stop == u"written" && step == ReviewSaveStep::FileWritten))
            ::raise(SIGKILL);
    });
    QString error;
    const int saved = manager.SaveReviewStudyStatus(&error);
    printf("saved=%d\nerror=%s\n", saved, qPrintable(error));
    fflush(stdout);
}

// User 2 may not write the program folder's file and saves in a data folder of their own, each
// record there with the program folder's record it was changed from (its base). The bases went
// into a file of their own, written after the records: a save killed between the two writes, or
// whose second write failed (while it said it had saved), left records paired with bases of
// another save, or with none. User 1 then deleted z and added y, and user 2's next start showed z
// and not y, for good. A save writes the records and their bases in one replace, and fails and
// says so where it cannot write them all. Each row: user 2's save of a new record m, stopped at one
// of its steps (the first save in the data folder, or one over bases an earlier save wrote), then
// user 1's deletion and addition, then what user 2's next start shows.
TEST(ConfigManager, AKilledOrFailedSaveNeverPairsRecordsWithAnotherSavesBases)
{
    const struct
    {
        const char *stop;
        bool written; // m reached the file
    } stops[] = {
        {"taken", false},         // its changes taken, nothing written
        {"halfway", false},       // killed with half the file written
        {"before-rename", false}, // killed with the file written, before it replaced the old one
        {"written", true},        // killed once the file replaced the old one
        {"disk-full", false},     // its write fails
        {"", true},               // the bases' own file cannot be written: a folder in its place
    };
    for (const bool first : {true, false}) {
        for (const auto &stop : stops) {
            SCOPED_TRACE(std::string(first ? "user 2's first save, " : "over an earlier save's bases, ")
                         + (*stop.stop ? stop.stop : "the bases' own file cannot be written"));
            QTemporaryDir root;
            ASSERT_TRUE(root.isValid());
            layOutProgramFile(root.filePath(QStringLiteral("program/")), "ab");
            ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("data"))));
            if (!*stop.stop) {
                ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("data/review_study_base.ini/kept"))));
            }
            if (!first) {
                ASSERT_EQ(runUserStart(root.path(), {2, QStringLiteral("+v"), {}}).saved, QStringLiteral("1"));
            }
            ASSERT_EQ(runUserStart(root.path(), {1, QStringLiteral("+z"), {}}).saved, QStringLiteral("1"));
            const StartSeen stopped = runUserStart(root.path(), {2, QStringLiteral("+m"), QLatin1String(stop.stop)});
            EXPECT_EQ(stopped.shown.toStdString(), first ? "a b z" : "a b v z");
            if (QLatin1String(stop.stop) == QLatin1String("disk-full")) {
                EXPECT_EQ(stopped.saved, QStringLiteral("0")) << "a save that could not write all it needs";
                EXPECT_FALSE(stopped.error.isEmpty());
            } else if (!*stop.stop) {
                EXPECT_EQ(stopped.saved, QStringLiteral("1"));
            } else {
                EXPECT_TRUE(stopped.killed);
            }
            ASSERT_EQ(runUserStart(root.path(), {1, QStringLiteral("-z,+y"), {}}).saved, QStringLiteral("1"));
            const QString shown = runUserStart(root.path(), {2, {}, {}}).shown;
            const QString expected = QStringLiteral("a b") + (stop.written ? QStringLiteral(" m") : QString())
                + (first ? QString() : QStringLiteral(" v")) + QStringLiteral(" y");
            EXPECT_EQ(shown.toStdString(), expected.toStdString()) << "user 1 deleted z and added y";
        }
    }
}

namespace {

// The start of the one user of a program folder they may write, with a data folder of their own,
// as start-up settles the folders.
void startOwnUser(CMyConfigManager &manager, const QString &program, const QString &data)
{
    manager.SetBaseFolder(program);
    manager.SetUserDataFolder(data);
    manager.SetProgramFolder(program);
    manager.SetUserName(QStringLiteral("PortableViewer"));
    ASSERT_TRUE(manager.Load());
    ASSERT_TRUE(manager.LoadUserOverrides());
}

QString &imageAnnotation(CMyConfigManager &manager)
{
    _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
    return FindReviewStudyInfo(&table, 9)->Images.at(1)->Annotation;
}

QString namesInFile(const QString &path)
{
    _REVIEW_STUDY_TABLE_ table;
    if (!readReviewStudyFile(path, table))
        return QStringLiteral("(unreadable)");
    const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 9);
    return study && study->Images.count(1) ? recordNames(study->Images.at(1)->Annotation) : QString();
}

} // namespace

// Saves went to the data folder for good once it held a review file: after a run in which the
// program folder's file could not be written, every later save went there though the file could
// be written again, the shared file never took them, and nothing was said. Where a save goes is
// asked at each: the program folder's file, which then takes this user's data-folder changes
// record by record (the data folder's deletion of c and addition of d over the records they were
// made from, beside user 1's w made since) and the new record e; the data folder keeps nothing.
// Fixture: the data folder as an earlier version left it (the bases in a file of their own).
TEST(ConfigManager, AnEarlierRunsDataFolderGoesIntoTheProgramFoldersFileOnceItCanBeWritten)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString program = root.filePath(QStringLiteral("program/"));
    const QString data = root.filePath(QStringLiteral("data/"));
    layOutProgramFile(program, "abcw");
    ASSERT_TRUE(QDir().mkpath(data));
    const auto imageText = [](const char *names) {
        _REVIEW_STUDY_TABLE_ table;
        _REVIEW_STUDY_INFO_ study;
        study.StudyKey = 9;
        study.StudyStatus = QStringLiteral("1|0|2");
        _REVIEW_IMAGE_INFO_ image;
        image.InstanceKey = 1;
        image.StudyKey = 9;
        for (const char *name = names; *name; ++name)
            image.Annotation += namedRecord(*name) + u';';
        AddReviewImageInfo(&study, &image);
        AddReviewStudyInfo(&table, &study);
        return writeReviewStudyText(table);
    };
    touch(data + QStringLiteral("review_study.ini"), imageText("abd"));
    touch(data + QStringLiteral("review_study_base.ini"), imageText("abc"));
    {
        CMyConfigManager manager;
        startOwnUser(manager, program, data);
        {
            const auto held = manager.GetUserParam()->Config.ReviewStudyTable.lock();
            EXPECT_EQ(recordNames(imageAnnotation(manager)).toStdString(), "a b d w");
            imageAnnotation(manager) += namedRecord('e') + u';';
        }
        QString error, path;
        ASSERT_EQ(manager.SaveReviewStudyStatus(&error, nullptr, &path), 1) << qPrintable(error);
        EXPECT_EQ(path, program + QStringLiteral("review_study.ini"));
    }
    EXPECT_EQ(namesInFile(program + QStringLiteral("review_study.ini")).toStdString(), "a b d e w");
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("review_study.ini")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("review_study_base.ini")));
    CMyConfigManager next;
    startOwnUser(next, program, data);
    const auto held = next.GetUserParam()->Config.ReviewStudyTable.lock();
    EXPECT_EQ(recordNames(imageAnnotation(next)).toStdString(), "a b d e w");
}

// Within one run: the program folder's file made read-only sends the next save to the data folder
// (the system refuses it now), and writable again, the save after goes to the program folder's
// file with what the data folder held. A save that remembered the first answer went on in the
// data folder.
TEST(ConfigManager, WhereASaveGoesIsAskedOfTheSystemAtEachSave)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString program = root.filePath(QStringLiteral("program/"));
    const QString data = root.filePath(QStringLiteral("data/"));
    const QString programFile = program + QStringLiteral("review_study.ini");
    const QString dataFile = data + QStringLiteral("review_study.ini");
    layOutProgramFile(program, "ab");
    CMyConfigManager manager;
    startOwnUser(manager, program, data);
    const struct
    {
        const char *add;
        bool programWritable;
        QString savedTo;
        const char *inProgram;
        const char *inData;
    } steps[] = {
        {"m", false, dataFile, "a b", "a b m"},
        {"n", true, programFile, "a b m n", nullptr},
        {"o", false, dataFile, "a b m n", "a b m n o"},
        {"p", true, programFile, "a b m n o p", nullptr},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.add);
        programFileWritableFor(programFile, step.programWritable ? 1 : 2);
        {
            const auto held = manager.GetUserParam()->Config.ReviewStudyTable.lock();
            imageAnnotation(manager) += namedRecord(*step.add) + u';';
        }
        EXPECT_EQ(manager.ReviewStudyFilePath(), step.savedTo);
        QString error, path;
        EXPECT_EQ(manager.SaveReviewStudyStatus(&error, nullptr, &path), 1) << qPrintable(error);
        EXPECT_EQ(path, step.savedTo);
        EXPECT_EQ(namesInFile(programFile).toStdString(), step.inProgram);
        EXPECT_EQ(QFile::exists(dataFile), step.inData != nullptr);
        if (step.inData) {
            EXPECT_EQ(namesInFile(dataFile).toStdString(), step.inData);
        }
    }
}

// A program folder's review file with two names (the same file linked into another program
// folder): the save replaced it under one name, and the other kept the old records without a
// word. The save leaves such a file as it is, says why it cannot write it, and keeps the
// measurements in the data folder, where the user is told they go.
TEST(ConfigManager, AReviewFileWithSeveralNamesKeepsThemAll)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString program = root.filePath(QStringLiteral("program/"));
    const QString data = root.filePath(QStringLiteral("data/"));
    const QString programFile = program + QStringLiteral("review_study.ini");
    const QString otherName = root.filePath(QStringLiteral("other.ini"));
    layOutProgramFile(program, "ab");
    ASSERT_EQ(::link(QFile::encodeName(programFile).constData(), QFile::encodeName(otherName).constData()), 0);
    const QByteArray before = fileBytes(programFile);
    CMyConfigManager manager;
    startOwnUser(manager, program, data);
    EXPECT_TRUE(manager.ProgramReviewFileRefusal().contains(QStringLiteral("hard links")))
        << qPrintable(manager.ProgramReviewFileRefusal());
    {
        const auto held = manager.GetUserParam()->Config.ReviewStudyTable.lock();
        imageAnnotation(manager) += namedRecord('m') + u';';
    }
    QString error, path;
    ASSERT_EQ(manager.SaveReviewStudyStatus(&error, nullptr, &path), 1) << qPrintable(error);
    EXPECT_EQ(path, data + QStringLiteral("review_study.ini"));
    for (const QString &name : {programFile, otherName}) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 2u) << name.toStdString();
        EXPECT_EQ(fileBytes(name), before) << name.toStdString();
    }
    EXPECT_EQ(namesInFile(path).toStdString(), "a b m");
}

// A program folder its user may not write, whose "review_study.ini" links to a file that user may
// write through its group: every save went to the data folder without a word, where the save
// needs only the folder the file really lies in (its new copy and its lock go there, and the
// rename). Where that folder is not the user's to write, the file is not written in place (a save
// killed halfway would leave it half written): the data folder, and why. Run as another user in a
// group of its own: root writes any file.
TEST(ConfigManager, ALinkedFileTheUserMayWriteThroughItsGroupTakesTheSaves)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the test runs a start as another user, in a group";
    constexpr gid_t kGroup = 4344;
    constexpr gid_t kOtherGroup = 4345; // the user is not in it
    const struct
    {
        const char *name;
        mode_t folder; // of the shared file
        mode_t file;
        gid_t fileGroup;
        bool toProgram;
        const char *why;
    } rows[] = {
        {"the file and its folder writable through the group", 02775, 0664, kGroup, true, ""},
        {"the file writable through the group in a folder that is not", 0755, 0664, kGroup, false, "cannot be written"},
        {"the file not writable through the group", 02775, 0644, kGroup, false, "read-only"},
        // Its replacement could not be given the file's group: said at once, not found by a save
        // that fails each time.
        {"the file and its folder writable by all, the file of a group the user is not in", 0777, 0666, kOtherGroup,
         false, "group"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString program = root.filePath(QStringLiteral("program/"));
        const QString data = root.filePath(QStringLiteral("data/"));
        const QString shared = root.filePath(QStringLiteral("shared/"));
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("Config")) && QDir().mkpath(data) && QDir().mkpath(shared));
        layOutProgramFile(shared, "ab");
        const QString sharedFile = shared + QStringLiteral("review_study.ini");
        ASSERT_EQ(::symlink("../shared/review_study.ini", QFile::encodeName(program + QStringLiteral("review_study.ini")).constData()), 0);
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, kGroup), 0);
        ASSERT_EQ(::chown(QFile::encodeName(sharedFile).constData(), 0, row.fileGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), row.folder), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(sharedFile).constData(), row.file), 0);
        ASSERT_EQ(::chown(QFile::encodeName(data).constData(), 65534, 65534), 0);
        for (const QString &folder : {root.path(), program, program + QStringLiteral("Config")})
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kReviewChildVariable), program + u';' + data);
        env.insert(QStringLiteral("HOME"), data);
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--groups=%1").arg(kGroup), QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=ConfigManager.ReviewFoldersChild")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        for (const QString &folder : {root.path(), program, program + QStringLiteral("Config")})
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        EXPECT_TRUE(out.contains(QStringLiteral("read=9\n"))) << qPrintable(out);
        const QString savedTo = row.toProgram ? program + QStringLiteral("review_study.ini") : data + QStringLiteral("review_study.ini");
        EXPECT_TRUE(out.contains(QStringLiteral("saved=1 to=") + savedTo)) << qPrintable(out);
        EXPECT_EQ(fileBytes(sharedFile).contains("[43]"), row.toProgram) << fileBytes(sharedFile).constData();
        EXPECT_EQ(QFile::exists(data + QStringLiteral("review_study.ini")), !row.toProgram);
        EXPECT_TRUE(QFileInfo(program + QStringLiteral("review_study.ini")).isSymLink());
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(sharedFile).constData(), &st), 0);
        EXPECT_EQ(st.st_gid, row.fileGroup) << "the shared file stays in its group";
        // Why, as that user is told.
        const QString why = out.section(QStringLiteral("refusal="), 1).section(u'\n', 0, 0);
        EXPECT_EQ(why.isEmpty(), row.toProgram) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(row.why))) << why.toStdString();
    }
}

// A program folder's file the system lets this user write, whose saves fail as they are made (a
// full disk): the save fails and says why, until the user chooses the data folder; from then on a
// failing save goes on there, where the measurements lie, and the first save the program folder's
// file takes again carries them back into it.
TEST(ConfigManager, ASaveThatFailsAtTheWritableProgramFileGoesOnWhereTheMeasurementsLie)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString program = root.filePath(QStringLiteral("program/"));
    const QString data = root.filePath(QStringLiteral("data/"));
    const QString programFile = program + QStringLiteral("review_study.ini");
    const QString dataFile = data + QStringLiteral("review_study.ini");
    layOutProgramFile(program, "ab");
    CMyConfigManager manager;
    startOwnUser(manager, program, data);
    const struct
    {
        const char *add;
        bool full;
        bool chosen; // the user chose the data folder before this save
        int saved;
        QString savedTo;
        const char *inProgram;
        const char *inData;
    } steps[] = {
        {"m", true, false, 0, programFile, "a b", nullptr},
        {"n", true, true, 1, dataFile, "a b", "a b m n"},
        {"o", true, false, 1, dataFile, "a b", "a b m n o"},
        {"p", false, false, 1, programFile, "a b m n o p", nullptr},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.add);
        atomicfile::setFaultForTesting(step.full ? atomicfile::Fault::DiskFullHalfway : atomicfile::Fault::None,
                                       programFile);
        manager.SetReviewSaveFolder(step.chosen ? data : QString());
        {
            const auto held = manager.GetUserParam()->Config.ReviewStudyTable.lock();
            imageAnnotation(manager) += namedRecord(*step.add) + u';';
        }
        QString error, path;
        EXPECT_EQ(manager.SaveReviewStudyStatus(&error, nullptr, &path), step.saved);
        EXPECT_EQ(error.contains(QStringLiteral("No space left on device")), step.saved == 0) << qPrintable(error);
        EXPECT_EQ(path, step.savedTo);
        EXPECT_EQ(namesInFile(programFile).toStdString(), step.inProgram);
        EXPECT_EQ(QFile::exists(dataFile), step.inData != nullptr);
        if (step.inData) {
            EXPECT_EQ(namesInFile(dataFile).toStdString(), step.inData);
        }
    }
    atomicfile::setFaultForTesting(atomicfile::Fault::None);
}

// The program folder's file takes user 2's saves again: the first save carries the data folder's
// records into it and then removes the data folder's file. Stopped at any of its steps, the next
// start shows what the user saw (a record carried twice is there once), and its save finishes the
// carrying. Each row: user 2's record v saved in the data folder, user 1's z beside the program,
// user 2's save of m that carries them, stopped; then user 2's next start and save.
TEST(ConfigManager, ACarryStoppedAtAnyStepIsFinishedByTheNextSave)
{
    const struct
    {
        const char *stop;
        bool written; // m reached the program folder's file
    } stops[] = {{"taken", false}, {"halfway", false}, {"before-rename", false}, {"written", true}, {"disk-full", false}};
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.stop);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString programFile = root.filePath(QStringLiteral("program/review_study.ini"));
        const QString dataFile = root.filePath(QStringLiteral("data/review_study.ini"));
        layOutProgramFile(root.filePath(QStringLiteral("program/")), "ab");
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("data"))));
        ASSERT_EQ(runUserStart(root.path(), {2, QStringLiteral("+v"), {}}).saved, QStringLiteral("1"));
        ASSERT_EQ(runUserStart(root.path(), {1, QStringLiteral("+z"), {}}).saved, QStringLiteral("1"));
        const StartSeen stopped = runUserStart(root.path(), {2, QStringLiteral("+m"), QLatin1String(stop.stop), 1});
        EXPECT_EQ(stopped.shown.toStdString(), "a b v z");
        EXPECT_TRUE(QFile::exists(dataFile)) << "the data folder's file goes only after the carry";
        const std::string seen = stop.written ? "a b m v z" : "a b v z";
        const StartSeen next = runUserStart(root.path(), {2, {}, {}, 1});
        EXPECT_EQ(next.shown.toStdString(), seen);
        EXPECT_EQ(next.saved, QStringLiteral("1"));
        EXPECT_EQ(namesInFile(programFile).toStdString(), seen);
        EXPECT_FALSE(QFile::exists(dataFile));
    }
}

// A data folder as an earlier version left it: the records, and their bases in a file of their own
// beside them. The first start takes those bases in; the first save writes them into the data
// folder's file, beside the records they belong to, with the mark that it keeps them itself, and
// the old file goes. Should the old file come back (a save stopped before it removed it), the next
// start does not pair the records with it: user 1's deletion of z and addition of y still reach
// user 2, whose own v and m stand.
TEST(ConfigManager, AnEarlierVersionsFileOfBasesIsTakenInOnceAndNeverPairedWithALaterSave)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.filePath(QStringLiteral("data/"));
    layOutProgramFile(root.filePath(QStringLiteral("program/")), "abz");
    ASSERT_TRUE(QDir().mkpath(data));
    // As layOutProgramFile writes it: study 9's image 1 with `names`.
    const auto imageText = [&](const char *names) {
        QTemporaryDir scratch;
        layOutProgramFile(scratch.filePath(QStringLiteral("p/")), names);
        return fileBytes(scratch.filePath(QStringLiteral("p/review_study.ini")));
    };
    touch(data + QStringLiteral("review_study.ini"), imageText("abv"));
    const QByteArray earlier = imageText("ab");
    touch(data + QStringLiteral("review_study_base.ini"), earlier);

    const StartSeen first = runUserStart(root.path(), {2, QStringLiteral("+m"), {}});
    EXPECT_EQ(first.shown.toStdString(), "a b v z") << "user 1's z reaches user 2 over the earlier bases";
    ASSERT_EQ(first.saved, QStringLiteral("1"));
    const QByteArray saved = fileBytes(data + QStringLiteral("review_study.ini"));
    EXPECT_TRUE(saved.contains("\n[ChangeBases]\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("\n;base 1=")) << saved.constData();
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("review_study_base.ini")));

    touch(data + QStringLiteral("review_study_base.ini"), earlier);
    ASSERT_EQ(runUserStart(root.path(), {1, QStringLiteral("-z,+y"), {}}).saved, QStringLiteral("1"));
    EXPECT_EQ(runUserStart(root.path(), {2, {}, {}}).shown.toStdString(), "a b m v y");
}
