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

    // The user's own data folder, where the measurements go while the program folder's review
    // file cannot be written. Set before Load; empty (the default) for none.
    void SetUserDataFolder(const QString &folder) { UserDataFolder = folder; }
    // The program's folder, whose review file every user of the program shares. Set before
    // Load; empty (the default): the base folder is.
    void SetProgramFolder(const QString &folder) { ProgramFolder = folder; }

    // Reads the shipped files of "<base>/Config/", then the language file. The review table
    // holds the program folder's records (its file, else the one shipped in "Config") and, over
    // them, this user's changes where the data folder holds a file or the program folder's cannot
    // be written now: each record the user added, moved or deleted there stands, every other
    // follows the program folder's file as it stands (_REVIEW_STUDY_TABLE_::ChangesFile). The
    // review files are read on a thread of their own; the table's users wait for them
    // (_REVIEW_STUDY_TABLE_::ReadInBackground).
    bool Load();
    // Re-reads the user copies of "<base>/"; from then on the record's folder is the base folder.
    bool LoadUserOverrides();
    // At exit: writes the language file and the frames' window state (the user copies of
    // worklist.ini and viewer.ini in the base folder) unless ResetAll ran.
    bool Save();
    // Deletes the user copies of the settings files, suppresses the exit save and resets the
    // record. The review file holds the user's measurements, not settings: it stays.
    void ResetAll();

    // Writes the current user's review table into a review file, atomically and together with
    // what other processes saved there (saveReviewStudyFile). Where is asked of the system at each
    // save, never kept from an earlier one: the program folder's "review_study.ini" whenever this
    // user may write it (through any link, by owner, group or mode: isReviewFileWritable), and
    // this user's changes that the data folder holds then go into it record by record, after which
    // the data folder holds nothing of them; the data folder's file only while the program
    // folder's cannot be written, each record there with the record it was changed from, in the
    // same write. A save of the program folder's file that fails though the system lets it be
    // written goes on in the data folder where the user chose so (SetReviewSaveFolder), or, when
    // it failed otherwise than by waiting for another program's save (a full disk), where the data
    // folder holds this user's measurements already; else it fails and says why.
    // 1 when the file holds the table, 0 when nothing was done (no built-in user name)
    // or the file could not be read or written: the previous file then stays as it was and `error`
    // says why (empty when nothing was done). `busy`: 0 because other processes kept the file's
    // lock for the whole wait; the table keeps its changes for the next save. `path`: the file this
    // save wrote or tried. `lockWaitMs`: how long other processes' saves are waited for (a
    // negative value: the usual ten seconds). Any thread.
    int SaveReviewStudyStatus(QString *error = nullptr, bool *busy = nullptr, QString *path = nullptr,
                              int lockWaitMs = -1);
    // The file a save would write now (asked now, as SaveReviewStudyStatus asks). Any thread.
    QString ReviewStudyFilePath();
    // Why the program folder's review file cannot be written now, so that saves keep the
    // measurements in the data folder; empty when it can. Asked of the system at each call.
    QString ProgramReviewFileRefusal() const;
    // The user chose to keep the measurements in `folder` (their own data folder) after a save of
    // the program folder's file failed though the system lets it be written (a full disk, another
    // program that holds it): from the next save on, a save of that file that fails goes on there
    // at once. Saves still go to the program folder's file whenever it can be written. Empty: no
    // such choice. Any thread; a save under way keeps what it took.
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
    QString programFolder() const;
    // The program folder's review file, and the one of the user's data folder (empty where there
    // is none, or it is the program folder's).
    QString programReviewFile() const;
    QString dataReviewFile() const;

    _USER_PARAM_ *CurrentUser = nullptr;
    _USER_PARAM_ BuiltInUser;
    int Loaded = 0;
    int NoSave = 0;
    QString BaseFolder;
    // Saves read it on their worker while the interface thread sets it: under the mutex.
    mutable std::mutex ReviewSaveFolderMutex;
    QString ReviewSaveFolder;
    QString UserDataFolder;
    QString ProgramFolder;
};
