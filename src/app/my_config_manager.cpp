#include "app/my_config_manager.h"

#include "app/review_study_file.h"

#include "app/atomic_file.h"
#include "app/config_loader.h"
#include "app/config_readers.h"
#include "app/ini.h"
#include "app/path_utils.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

CMyConfigManager::CMyConfigManager()
{
    BuiltInUser.Reset();
}

_USER_PARAM_ *CMyConfigManager::GetUserParam()
{
    if (!CurrentUser)
        CurrentUser = &BuiltInUser;
    return CurrentUser;
}

int CMyConfigManager::SetUserName(const QString &name)
{
    BuiltInUser.UserName = name;
    return 1;
}

void CMyConfigManager::SetBaseFolder(const QString &folder)
{
    BaseFolder = folder.endsWith(u'/') ? folder : folder + u'/';
}

QString CMyConfigManager::LanguageInfoPath() const
{
    return BaseFolder + QStringLiteral("Config/language_info.ini");
}

bool CMyConfigManager::Load()
{
    if (BaseFolder.isEmpty())
        return false;
    BuiltInUser.ConfigFolder = BaseFolder + QStringLiteral("Config/");
    SetReviewSaveFolder(QString());
    // First, so that the records come in while the settings are read.
    ReadReviewFiles();
    // Thousands of keys read from a few files: each file is looked at on disk once.
    const platform::Profile::ReadBurst burst;
    if (!::ReadConfigFiles(&BuiltInUser, false))
        return false;
    CurrentUser = &BuiltInUser;
    ReadLanguageInfo();
    Loaded = 1;
    return true;
}

bool CMyConfigManager::ReadLanguageInfo()
{
    if (!CurrentUser)
        return false;
    const CIni ini(LanguageInfoPath());
    _USER_CONFIG_DATA_ &config = CurrentUser->Config;
    config.Language = ini.ReadString(QStringLiteral("Language"), QStringLiteral("Language"), QStringLiteral("English"));
    config.MiscOptions.ShowUserList = ini.ReadBool(QStringLiteral("UserAccount"), QStringLiteral("ShowUserList"),
                                                   config.MiscOptions.ShowUserList != 0)
                                          ? 1
                                          : 0;
    return true;
}

namespace {

bool sameFile(const QString &a, const QString &b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

bool CMyConfigManager::isInUserDataFolder(const QString &reviewFile) const
{
    if (UserDataFolder.isEmpty() || sameFile(UserDataFolder, BaseFolder))
        return false;
    return sameFile(QFileInfo(reviewFile).absolutePath(), UserDataFolder);
}

void CMyConfigManager::ReadReviewFiles()
{
    const auto fileIn = [](const QString &folder) {
        return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kReviewStudyFileName));
    };
    const auto same = sameFile;
    const QString baseFile = fileIn(BaseFolder);
    const QString dataFile = fileIn(UserDataFolder);
    const QString programFile = fileIn(ProgramFolder);
    // Nothing but a save the base folder could not take puts a review file in the data folder
    // beside another base: its records are the newer, and saves go on there.
    const bool dataFirst = !dataFile.isEmpty() && !same(dataFile, baseFile)
        && (QFileInfo::exists(dataFile) || !isReviewFileWritable(baseFile));
    if (dataFirst)
        SetReviewSaveFolder(UserDataFolder);
    // A program folder that is not the base (one the user cannot write) still holds the
    // records saved while it could be written, or brought along with it.
    const bool programToo = !programFile.isEmpty() && !same(programFile, baseFile)
        && (dataFile.isEmpty() || !same(programFile, dataFile));
    // Years of records take a while to read: the start goes on meanwhile, and whatever needs
    // the records (the first image's own among them) waits for them.
    BuiltInUser.Config.ReviewStudyTable.ReadInBackground(
        [=, baseFolder = BaseFolder, configFolder = BuiltInUser.ConfigFolder](_REVIEW_STUDY_TABLE_ &table) {
            // A save killed before its rename left its temporary, as large as the file, beside
            // it; whichever saves next would remove it, but that may be long. Only while no
            // other process saves the file: a save's temporary is not locked yet in the instant
            // between its creation and its lock, and would be taken for a dead one.
            for (const QString &file : {baseFile, dataFile, programFile})
                if (!file.isEmpty())
                    removeStaleReviewTemporaries(file);
            const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            if (dataFirst) {
                table.RemoveAll();
                table.SetFileBase(QString());
                // One that cannot be read (logged by the reader) leaves its records out, and
                // saves refuse to write over it.
                readReviewStudyFile(dataFile, table);
                // What this user changed there goes onto the program folder's records as they
                // stand now, record by record.
                readReviewChangeBases(dataFile, table);
                addReviewStudyFile(reviewStudyFileToLoad(baseFolder, configFolder), table);
            } else {
                ReadConfigReviewFile(configFolder, table);
                // The base folder is not the program folder's (one its user cannot write): what
                // is saved in it is this user's change of the program folder's records.
                if (programToo && !baseFile.isEmpty())
                    readReviewChangeBases(baseFile, table);
            }
            if (programToo)
                addReviewStudyFile(programFile, table);
        });
}

bool CMyConfigManager::LoadUserOverrides()
{
    if (BaseFolder.isEmpty() || !Loaded)
        return false;
    BuiltInUser.ConfigFolder = BaseFolder;
    const platform::Profile::ReadBurst burst;
    if (!ReadUserConfigFiles(&BuiltInUser))
        return false;
    CurrentUser = &BuiltInUser;
    return true;
}

QString CMyConfigManager::reviewFileIn(const QString &saveFolder)
{
    const QString folder = saveFolder.isEmpty() ? GetUserParam()->ConfigFolder : saveFolder;
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kReviewStudyFileName));
}

QString CMyConfigManager::reviewSaveFolder() const
{
    const std::lock_guard<std::mutex> lock(ReviewSaveFolderMutex);
    return ReviewSaveFolder;
}

QString CMyConfigManager::ProgramReviewFileRefusal() const
{
    const QString folder = ProgramFolder.isEmpty() ? BaseFolder : ProgramFolder;
    if (folder.isEmpty())
        return QString();
    return reviewFileRefusal(QDir(folder).filePath(QLatin1String(kReviewStudyFileName)));
}

QString CMyConfigManager::ReviewStudyFilePath()
{
    return reviewFileIn(reviewSaveFolder());
}

void CMyConfigManager::SetReviewSaveFolder(const QString &folder)
{
    const std::lock_guard<std::mutex> lock(ReviewSaveFolderMutex);
    ReviewSaveFolder = folder;
}

int CMyConfigManager::SaveReviewStudyStatus(QString *error, bool *busy, QString *savedPath, int lockWaitMs)
{
    if (BuiltInUser.UserName.isEmpty())
        return 0;
    // One copy for the whole save: the interface thread may move later saves meanwhile.
    const QString folder = reviewSaveFolder();
    const QString path = reviewFileIn(folder);
    if (savedPath)
        *savedPath = path;
    if (path.isEmpty())
        return 0;
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    _REVIEW_STUDY_TABLE_ &table = GetUserParam()->Config.ReviewStudyTable;
    // Saves moved to the user's own data folder: the next start reads the file they went to
    // until now beneath the one in the data folder, which takes only what this user changes.
    if (isInUserDataFolder(path)) {
        const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        if (!table.FileBasePath.isEmpty() && !sameFile(table.FileBasePath, path)) {
            table.PutBaseBeneath();
            table.ChangeBasePath = reviewChangeBaseFile(path);
        }
    }
    // The save replaces the file whole: deleting it first, as a plain rewrite would, loses
    // every record when the write then fails.
    return saveReviewStudyFile(path, table, lockWaitMs, error, busy) ? 1 : 0;
}

bool CMyConfigManager::Save()
{
    if (NoSave)
        return true;
    if (BaseFolder.isEmpty())
        return false;
    WriteLanguageInfo();
    if (CurrentUser) {
        const _USER_CONFIG_DATA_ &config = CurrentUser->Config;
        WriteWindowStates(BaseFolder, config, std::clamp(config.DisplayConfig.ScreenCount, 1, 4));
    }
    return true;
}

bool CMyConfigManager::WriteLanguageInfo()
{
    if (!CurrentUser)
        return false;
    const QString path = LanguageInfoPath();
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    CIni ini(path);
    ini.WriteString(QStringLiteral("Language"), QStringLiteral("Language"), CurrentUser->Config.Language);
    ini.WriteBool(QStringLiteral("UserAccount"), QStringLiteral("ShowUserList"),
                  CurrentUser->Config.MiscOptions.ShowUserList != 0);
    return true;
}

const QStringList &CMyConfigManager::UserConfigFileNames()
{
    static const QStringList names = {
        QStringLiteral("worklist.ini"),
        QStringLiteral("viewer.ini"),
        QStringLiteral("server_info.ini"),
        QStringLiteral("application.ini"),
        QStringLiteral("display_config.ini"),
        QStringLiteral("hanging_protocol_config.ini"),
        QStringLiteral("search_cond_info.ini"),
        QStringLiteral("report.ini"),
        QStringLiteral("report_builder.ini"),
        QStringLiteral("misc.ini"),
        QStringLiteral("dicom_print.ini"),
        QStringLiteral("dicom_print_misc.ini"),
        QStringLiteral("print_custom_layout.ini"),
        QStringLiteral("full_size_config.ini"),
        QStringLiteral("default_layout.ini"),
        QStringLiteral("image_interpolation.ini"),
        QStringLiteral("default_study_view_mode.ini"),
        QStringLiteral("stitch.ini"),
        QStringLiteral("dicom_store.ini"),
        QStringLiteral("dicom_qr_scp.ini"),
        QStringLiteral("dicom_qr_scu.ini"),
        QStringLiteral("dicom_local.ini"),
        QStringLiteral("dicom_options.ini"),
        QStringLiteral("display_image_info_layout.ini"),
        QStringLiteral("print_image_info_layout.ini"),
        QStringLiteral("pseudo_color_data.ini"),
        QStringLiteral("style_info.ini"),
        QStringLiteral("default_view_options.ini"),
        QStringLiteral("anno_default_data.ini"),
        QStringLiteral("stitch_options.ini"),
        QStringLiteral("misc_options.ini"),
        QStringLiteral("email_config.ini"),
        QStringLiteral("annotation_template.ini"),
        QStringLiteral("window_level_presets.ini"),
        QStringLiteral("magnifier_info.ini"),
    };
    return names;
}

void CMyConfigManager::ResetAll()
{
    // Without a folder the names would resolve against the current directory.
    if (!BuiltInUser.ConfigFolder.isEmpty())
        for (const QString &name : UserConfigFileNames())
            DeleteFileWithRetries(BuiltInUser.ConfigFolder + name); // a file that stays is read again
    NoSave = 1;
    BuiltInUser.Reset();
}

bool CMyConfigManager::ReadConfigFiles(_USER_PARAM_ *param)
{
    return ::ReadConfigFiles(param) != 0;
}

bool CMyConfigManager::ReadUserConfigFiles(_USER_PARAM_ *param)
{
    return ::ReadUserConfigFiles(param) != 0;
}
