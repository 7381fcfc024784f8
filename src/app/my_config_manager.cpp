#include "app/my_config_manager.h"

#include "app/review_study_file.h"

#include "app/atomic_file.h"
#include "app/config_loader.h"
#include "app/config_readers.h"
#include "app/ini.h"
#include "app/path_utils.h"
#include "app/review_study_table.h"
#include "platform/profile.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcReviewFile)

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

QString CMyConfigManager::programFolder() const
{
    return ProgramFolder.isEmpty() ? BaseFolder : ProgramFolder;
}

QString CMyConfigManager::programReviewFile() const
{
    const QString folder = programFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kReviewStudyFileName));
}

QString CMyConfigManager::dataReviewFile() const
{
    if (UserDataFolder.isEmpty())
        return QString();
    const QString file = QDir(UserDataFolder).filePath(QLatin1String(kReviewStudyFileName));
    const auto clean = [](const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); };
    // The data folder is the program's own (a start that could write nowhere else): one file.
    return clean(file) == clean(programReviewFile()) ? QString() : file;
}

void CMyConfigManager::ReadReviewFiles()
{
    const QString programFile = programReviewFile();
    const QString dataFile = dataReviewFile();
    // The program folder's records, and over them this user's changes where the data folder
    // holds a file (saved while the program folder's could not be written) or will (it cannot be
    // written now). Read before the settings: the system's answer is the one of this moment.
    const bool dataOnTop = !dataFile.isEmpty()
        && (platform::fileKind(dataFile) != platform::FileKind::Missing || !isReviewFileWritable(programFile));
    // Years of records take a while to read: the start goes on meanwhile, and whatever needs
    // the records (the first image's own among them) waits for them.
    BuiltInUser.Config.ReviewStudyTable.ReadInBackground(
        [=, programFolder = programFolder(), configFolder = BuiltInUser.ConfigFolder](_REVIEW_STUDY_TABLE_ &table) {
            // A save killed before its rename left its temporary, as large as the file, beside
            // it; whichever saves next would remove it, but that may be long. Only while no
            // other process saves the file: a save's temporary is not locked yet in the instant
            // between its creation and its lock, and would be taken for a dead one.
            for (const QString &file : {programFile, dataFile})
                if (!file.isEmpty())
                    removeStaleReviewTemporaries(file);
            // The program folder's file, else the one shipped in "Config".
            const QString programRecords = reviewStudyFileToLoad(programFolder, configFolder);
            const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            if (!dataOnTop) {
                // One that cannot be read (logged by the reader) leaves its records out, and
                // saves refuse to write over it.
                readReviewStudyFile(programRecords, table);
                return;
            }
            readChangesOverRecords(dataFile, programRecords, table);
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

QString CMyConfigManager::ProgramReviewFileRefusal() const
{
    const QString file = programReviewFile();
    return file.isEmpty() ? QString() : reviewFileRefusal(file);
}

QString CMyConfigManager::ReviewStudyFilePath()
{
    const QString programFile = programReviewFile();
    const QString dataFile = dataReviewFile();
    return dataFile.isEmpty() || isReviewFileWritable(programFile) ? programFile : dataFile;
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
    const QString programFile = programReviewFile();
    if (programFile.isEmpty())
        return 0;
    const QString dataFile = dataReviewFile();
    // Taken once: the interface thread may answer a failed save meanwhile, which holds for the
    // saves that start after the answer.
    QString chosen;
    {
        const std::lock_guard<std::mutex> lock(ReviewSaveFolderMutex);
        if (!ReviewSaveFolder.isEmpty())
            chosen = QDir(ReviewSaveFolder).filePath(QLatin1String(kReviewStudyFileName));
    }
    _REVIEW_STUDY_TABLE_ &table = GetUserParam()->Config.ReviewStudyTable;
    QString why;
    bool waited = false;
    const auto done = [&](const QString &path, bool saved) {
        if (savedPath)
            *savedPath = path;
        if (error)
            *error = saved ? QString() : why;
        if (busy)
            *busy = waited;
        return saved ? 1 : 0;
    };
    // Saves in the user's own data folder hold that user's changes of the program folder's records,
    // each with the record it was changed from: what the table held of the file saves went to
    // until now lies beneath, read again at each start.
    const auto saveInDataFolder = [&](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            if (table.ChangesFile != path) {
                if (!table.FileBasePath.isEmpty() && table.FileBasePath != path)
                    table.PutBaseBeneath();
                table.ChangesFile = path;
            }
        }
        return saveReviewStudyFile(path, table, lockWaitMs, &why, &waited);
    };
    // Asked of the system at each save, never kept from an earlier one: the program folder's
    // file whenever this user may write it (it then takes the changes the data folder holds),
    // the data folder only while the system refuses it.
    if (dataFile.isEmpty() || isReviewFileWritable(programFile)) {
        if (saveReviewStudyFile(programFile, table, lockWaitMs, &why, &waited))
            return done(programFile, true);
        // A save the program folder's file fails though the system lets it be written (a full
        // disk, another program's save that outlasts the wait) goes on where the user chose after
        // such a failure; one that is no wait goes on where this user's measurements lie already
        // (the data folder's file holds some: nothing of them is lost). Else it is told, and
        // another program's save is waited for by the next save.
        QString goOn = chosen;
        if (goOn.isEmpty() && !waited) {
            const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            goOn = table.ChangesFile;
        }
        if (goOn.isEmpty())
            return done(programFile, false);
        qCInfo(lcReviewFile) << "the measurements go on in the data folder:" << programFile << why;
        return done(goOn, saveInDataFolder(goOn));
    }
    return done(dataFile, saveInDataFolder(dataFile));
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
