#pragma once

#include "app/user_param.h"

#include <QString>
#include <QStringList>

// Owns the one configuration record and knows the base folder start-up chose. Shipped ini files
// lie in "<base>/Config/", user copies directly in "<base>/". Every reader of settings goes
// through GetUserParam.
class CMyConfigManager
{
public:
    CMyConfigManager();
    CMyConfigManager(const CMyConfigManager &) = delete;
    CMyConfigManager &operator=(const CMyConfigManager &) = delete;

    // Never null, also before Load.
    _USER_PARAM_ *GetUserParam();
    int SetUserName(const QString &name);
    // Stores the folder with a final '/'; an empty text gives "/".
    void SetBaseFolder(const QString &folder);
    QString GetBaseFolder() const { return BaseFolder; }
    bool IsLoaded() const { return Loaded != 0; }

    // Reads the shipped files of "<base>/Config/", then the language file.
    bool Load();
    // Re-reads the user copies of "<base>/"; from then on the record's folder is the base folder.
    bool LoadUserOverrides();
    // At exit: writes the language file unless ResetAll ran.
    bool Save();
    // Deletes the user copies of the settings files, suppresses the exit save and resets the
    // record. The review file holds the user's measurements, not settings: it stays.
    void ResetAll();

    // Rewrites review_study.ini in the current user's folder from the current user's review
    // table, atomically. 1 when the file was written, 0 when nothing was done (no built-in
    // user name, or the file could not be written: the previous file then stays as it was).
    int SaveReviewStudyStatus();

    // The user-copy names ResetAll deletes, in order.
    static const QStringList &UserConfigFileNames();
    QString LanguageInfoPath() const;

    // The file readers; a reader that fails makes its pass fail.
    bool ReadConfigFiles(_USER_PARAM_ *param);
    bool ReadUserConfigFiles(_USER_PARAM_ *param);

private:
    bool ReadLanguageInfo();
    bool WriteLanguageInfo();

    _USER_PARAM_ *CurrentUser = nullptr;
    _USER_PARAM_ BuiltInUser;
    int Loaded = 0;
    int NoSave = 0;
    QString BaseFolder;
};
