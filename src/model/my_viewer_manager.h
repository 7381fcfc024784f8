#pragma once

// std
#include <functional>
#include <list>
#include <memory>
#include <vector>
// Qt
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
// Local
#include "model/screen_window.h"
#include "model/study_info.h"
#include "model/view_state_info.h"
#include "platform/dicom/dicom_data_set.h"

class CInstance;
class CMyDicomDS;
class CStudy;
class CStudyManager;
class QObject;
class QWidget;
class StudyCellWindow;
struct _INSTANCE_ATTRIBUTE_INFO_;
struct _USER_PARAM_;

// Ties the open-study model to the viewer screens: the program's work folders, per screen 0..3
// its study manager and its manager windows (made by the factory the layout windows register),
// the file readers the loading worker calls, the lists the study list hands over, and a few
// requests forwarded to a screen's study viewer manager.
//
// Screens are found by their number, never by their place in a list; -1 and numbers past 3 are
// refused. The windows belong to this object until a parent deletes them first, which it
// notices. Windows go before the study manager of their screen.
//
// Threads: the file readers may run on the loading worker; they read and decode there and hand
// every change of the open-study tree and every window call to the user-interface thread
// (model/user_interface_thread.h). Everything else runs on the user-interface thread.
class CMyViewerManager {
public:
    // Makes the manager window of a screen: the study viewer manager, or the thumbnail manager
    // when thumbnail is true. Null when that kind does not exist.
    using ScreenWindowFactory = std::function<std::unique_ptr<ScreenWindow>(bool thumbnail)>;
    static void SetScreenWindowFactory(ScreenWindowFactory factory);

    // configuration: the record the screens take their settings from and give their layout
    // back to; it must outlive this object. Null: a record of defaults owned here.
    explicit CMyViewerManager(_USER_PARAM_ *configuration = nullptr);
    virtual ~CMyViewerManager();
    CMyViewerManager(const CMyViewerManager &) = delete;
    CMyViewerManager &operator=(const CMyViewerManager &) = delete;

    // --- work folders (paths end with '/') ---
    // Creates <base>Cache/ and its Viewer, Temp, Rtow, Export and DcmQR folders and empties
    // them (DcmQR keeps its sub-folders): 1, or 0 at the first folder that cannot be made.
    // Every level from <base> down is made private (0700); one that is a link or another
    // user's is refused. The folder holding <base> must be this user's.
    int CreateWorkFolders(const QString &base);
    QString GetCacheFolder() const { return m_cacheFolder; }
    QString GetViewerFolder() const { return m_viewerFolder; }
    QString GetTempFolder() const { return m_tempFolder; }
    QString GetRtowFolder() const { return m_rtowFolder; }
    QString GetExportFolder() const { return m_exportFolder; }
    QString GetQueryFolder() const { return m_queryFolder; }
    // Removes the cache folder with everything below it, never following a link and never
    // outside <base>.
    void RemoveWorkFolders();

    // --- screens ---
    // 0 for a screen outside 0..3 or one that has a study manager already.
    int CreateStudyManager(int screen);
    // The screen's study viewer manager as a child of parent, with the configuration's
    // settings; screen 0 first takes the pending settings into the shared texts. 0 for a screen
    // outside 0..3, a null parent, one that exists already or a window that cannot be made.
    int CreateStudyViewerManager(int screen, QWidget *parent);
    int CreateStudyViewerThumbManager(int screen, QWidget *parent);
    CStudyManager *GetStudyManager(int screen) const;
    // The live window of the screen, else null.
    ScreenWindow *GetStudyViewerManager(int screen) const;
    ScreenWindow *GetStudyViewerThumbManager(int screen) const;
    StudyCellWindow *GetActiveStudyViewer(int screen) const;
    CStudy *GetActiveStudy(int screen) const;
    // Thumbnail window, then the study viewer manager (its grid and switches go back into the
    // configuration first), then the study manager. 1.
    int CloseScreen(int screen);
    void DestroyScreens();
    // Gives each study viewer manager its screen's study-toolbar record, and wires each study
    // manager to the windows of its screen both ways. 0 when a window refused, or when a study
    // manager found no window of its screen.
    int ConnectScreens();
    int IsStudyLoaded(const QString &studyInstanceUid) const;

    // --- file readers: 1 read (and added when the screen has a study manager), 0 failed,
    // -1 out of memory. The caller's record gets the file's attributes once the file was read.
    int ReloadFileOnAllScreens(int screen, _INSTANCE_ATTRIBUTE_INFO_ *record, int sourceKind);
    int OpenFileOnScreen(int screen, _INSTANCE_ATTRIBUTE_INFO_ *record, int sourceKind);
    int OpenFileWithViewState(int screen, _INSTANCE_ATTRIBUTE_INFO_ *record, const KIMAGESTATEInfoEx &state,
                              int sourceKind);
    int AddInstanceToScreen(int screen, const CInstance *instance);
    // Opening a file in two halves. Reading it and filling its record is the slow half and
    // touches no screen, so a loader reads the next file while the last one joins its screen.
    struct ReadDicomFile {
        ReadDicomFile();
        ReadDicomFile(ReadDicomFile &&) noexcept;
        ReadDicomFile &operator=(ReadDicomFile &&) noexcept;
        ~ReadDicomFile();
        int result = 0; // as the readers above
        // Why the file could not be read (None when it was, or when it failed otherwise).
        platform::dicom::DicomDataSet::Failure failure = platform::dicom::DicomDataSet::Failure::None;
        std::unique_ptr<CMyDicomDS> dataSet;
        std::unique_ptr<_INSTANCE_ATTRIBUTE_INFO_> record;
    };
    // Any thread; the record preparer runs on it (with the state, when given, as the record's).
    ReadDicomFile ReadFileForScreen(const QString &path, int sourceKind, const KIMAGESTATEInfoEx *state = nullptr) const;
    // The rest of OpenFileOnScreen for a file read beforehand: the same result and record.
    int AddReadFileToScreen(int screen, ReadDicomFile &file, _INSTANCE_ATTRIBUTE_INFO_ *record);

    // --- hand-over lists ---
    // 0 for an empty list (the previous one kept). The given study records' trailing indexes
    // are reset after they were copied.
    int SetStudyList(const std::vector<KSTUDYInfoEx *> &studies);
    int SetFileList(const QStringList &files);
    int SetDcmDirImageStates(const std::list<KDcmDirImageStateInfo> *states);
    const std::vector<KSTUDYInfoEx> &GetStudyList() const { return m_studies; }
    const QStringList &GetFileList() const { return m_files; }
    const std::list<KDcmDirImageStateInfo> &GetDcmDirImageStates() const { return m_imageStates; }
    // Texts collected before screen 0 exists; they move into the shared texts then.
    QHash<QString, QString> &GetPendingSettings() { return m_pendingSettings; }
    ScreenSharedState &GetSharedState() { return m_shared; }
    void SetFlag3() { m_flags[2] = 1; }
    int GetFlag3() const { return m_flags[2]; }

    // --- the pixel cache's waiting list, by Study Instance UID ---
    int IsNotPending(const QString &studyInstanceUid) const;
    void CancelPending(const QString &studyInstanceUid);

    // --- requests to a screen's study viewer manager; the value after the arrow without one ---
    int ForwardScreenQuery105(int screen); // FocusActiveStudy -> 0
    void RefreshScreenStudies(int screen); // every study laid out again
    int CollectScreenItems(int screen, std::vector<CInstance *> *instances, int selectedOnly); // -> 0
    int SetScreenStatus(int screen, int toolId, const QString &parameter);                     // SetTool -> 0
    int GetScreenDisplayValue(int screen) const;                                               // the tool id -> 106
    int ForEachScreenStudy(int screen);                                                        // ResetTool -> 0
    int ForwardScreenQuery102(int screen, int operation);                                      // RunImageOperation -> 0

private:
    struct Window {
        int screen = -1;
        ScreenWindow *window = nullptr;
        QPointer<QObject> object; // null once a parent deleted the window
    };
    int createWindow(int screen, QWidget *parent, bool thumbnail);
    ScreenWindow *liveWindow(const std::vector<Window> &windows, int screen) const;
    void destroyWindow(Window &entry);
    // Reads the file of record into the caller's record and hands it to the screens in order.
    int readFile(const std::vector<int> &screens, _INSTANCE_ATTRIBUTE_INFO_ *record, int sourceKind,
                 const KIMAGESTATEInfoEx *state);
    int addReadFile(const std::vector<int> &screens, ReadDicomFile &file, _INSTANCE_ATTRIBUTE_INFO_ *record);
    // 1 added, 0 refused, -1 the screen has no study manager.
    int addToScreen(int screen, _INSTANCE_ATTRIBUTE_INFO_ &record);
    // The screen, then every other screen with a study manager in ascending order.
    std::vector<int> screensFrom(int screen) const;

    _USER_PARAM_ *m_config = nullptr;
    std::unique_ptr<_USER_PARAM_> m_ownConfig;
    QString m_workRoot;
    QString m_cacheFolder;
    QString m_viewerFolder;
    QString m_exportFolder;
    QString m_tempFolder;
    QString m_rtowFolder;
    QString m_queryFolder;
    QHash<QString, QString> m_pendingSettings;
    ScreenSharedState m_shared;
    std::vector<std::unique_ptr<CStudyManager>> m_studyManagers;
    std::vector<Window> m_viewerManagers;
    std::vector<Window> m_thumbManagers;
    std::vector<KSTUDYInfoEx> m_studies;
    QStringList m_files;
    std::list<KDcmDirImageStateInfo> m_imageStates;
    int m_flags[3] = {0, 0, 0};
};
