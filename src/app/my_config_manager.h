#pragma once

#include "app/user_param.h"

#include <QString>
#include <QStringList>

#include <mutex>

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

    // The user's own data folder, where saves of the review file move when they failed in the
    // base folder and the user chose so. Set before Load; empty (the default) for none.
    void SetUserDataFolder(const QString &folder) { UserDataFolder = folder; }
    // The program's folder, where a writable program folder's base keeps the review file. Set
    // before Load; empty (the default) when it is the base folder or not to be read.
    void SetProgramFolder(const QString &folder) { ProgramFolder = folder; }

    // Reads the shipped files of "<base>/Config/", then the language file. The review table
    // holds the records of every place a run of the program saves them: the data folder's
    // file, the base folder's (else the shipped one), the program folder's; where two hold
    // a record of one key, the first named wins. Saves go to the data folder when it holds a
    // file (a save there means the base folder could not take one) or the base folder's file
    // cannot be written, else to the base folder. The review files are read on a thread of their
    // own; the table's users wait for them (_REVIEW_STUDY_TABLE_::ReadInBackground).
    bool Load();
    // Re-reads the user copies of "<base>/"; from then on the record's folder is the base folder.
    bool LoadUserOverrides();
    // At exit: writes the language file and the frames' window state (the user copies of
    // worklist.ini and viewer.ini in the base folder) unless ResetAll ran.
    bool Save();
    // Deletes the user copies of the settings files, suppresses the exit save and resets the
    // record. The review file holds the user's measurements, not settings: it stays.
    void ResetAll();

    // Writes the current user's review table into review_study.ini of the current user's folder
    // (or of the folder SetReviewSaveFolder named), atomically and together with what other
    // processes saved there (saveReviewStudyFile). 1 when the file holds the table, 0 when
    // nothing was done (no built-in user name) or the file could not be read or written: the
    // previous file then stays as it was and `error` says why (empty when nothing was done).
    // `busy`: 0 because other processes kept the file's lock for the whole wait; the table keeps
    // its changes for the next save. `path`: the file this save wrote or tried (the folder may
    // change while it runs). `lockWaitMs`: how long other processes' saves are waited for (a
    // negative value: the usual ten seconds). Any thread.
    int SaveReviewStudyStatus(QString *error = nullptr, bool *busy = nullptr, QString *path = nullptr,
                              int lockWaitMs = -1);
    // The file SaveReviewStudyStatus writes. Any thread.
    QString ReviewStudyFilePath();
    // Why the review file the program's folder names (the program folder's, else the base
    // folder's) cannot be written, so that saves keep the measurements in the data folder; empty
    // when it can.
    QString ProgramReviewFileRefusal() const;
    // From now on the review table is saved in `folder` (made when missing): the user's own data
    // folder, chosen after a save in the program's folder failed. Empty: the user's folder again.
    // Any thread; a save under way keeps the path it took.
    void SetReviewSaveFolder(const QString &folder);

    // The user-copy names ResetAll deletes, in order.
    static const QStringList &UserConfigFileNames();
    QString LanguageInfoPath() const;

    // The file readers; a reader that fails makes its pass fail.
    bool ReadConfigFiles(_USER_PARAM_ *param);
    bool ReadUserConfigFiles(_USER_PARAM_ *param);

private:
    bool ReadLanguageInfo();
    void ReadReviewFiles();
    bool WriteLanguageInfo();
    QString reviewSaveFolder() const;
    QString reviewFileIn(const QString &saveFolder);
    // A review file in the user's own data folder, where it lies over the base folder's.
    bool isInUserDataFolder(const QString &reviewFile) const;

    _USER_PARAM_ *CurrentUser = nullptr;
    _USER_PARAM_ BuiltInUser;
    int Loaded = 0;
    int NoSave = 0;
    QString BaseFolder;
    // Saves read it on their worker while the interface thread moves them: under the mutex.
    mutable std::mutex ReviewSaveFolderMutex;
    QString ReviewSaveFolder;
    QString UserDataFolder;
    QString ProgramFolder;
};
