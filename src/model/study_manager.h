#pragma once

// std
#include <memory>
#include <vector>

class CInstance;
class CStudy;
class PixelCache;
class StudyManagerWindow;
class _INSTANCE_PIXEL_DATA_;
struct _INSTANCE_ATTRIBUTE_INFO_;
struct KSTUDYSTATEInfo;

// The open studies of one screen, the entry point of the open-study tree. The file readers
// hand it one filled record at a time (AddStudy); removal cascades up from an empty series
// (series > study > manager).
//
// Threads: AddStudy may run on the loading worker (it decodes there and hands tree changes
// and cell calls to the user-interface thread); everything else runs on the user-interface
// thread. Screens are 0..kScreenCount-1, at most one manager each.
class CStudyManager
{
public:
    static constexpr int kScreenCount = 4;

    // Null for a screen outside 0..3 or one that already has a manager.
    static std::unique_ptr<CStudyManager> Create(int screenIndex);
    // The live manager of a screen, or null.
    static CStudyManager *FindByScreen(int screenIndex);

    virtual ~CStudyManager();
    CStudyManager(const CStudyManager &) = delete;
    CStudyManager &operator=(const CStudyManager &) = delete;

    int GetScreenIndex() const { return m_screenIndex; }
    // Store the window when it is live and of the right side: 1, else 0.
    int SetStudyViewerManager(StudyManagerWindow *window);
    int SetStudyViewerThumbManager(StudyManagerWindow *window);
    // The stored window while it is live, else null.
    StudyManagerWindow *GetStudyViewerManager() const;
    StudyManagerWindow *GetStudyViewerThumbManager() const;
    // A window that goes away is forgotten (the model calls it no more).
    void DetachWindow(const StudyManagerWindow *window);
    int GetActiveFlag() const { return m_active; }
    int IsActive() const { return m_active; }
    void SetActive(int active) { m_active = active; }

    // 1 added (or already present); 0 refused or failed, with a study made for it undone.
    // Out of memory and exceptions from a cell are thrown on after the undo.
    int AddStudy(_INSTANCE_ATTRIBUTE_INFO_ *record);
    // Removes and deletes a study of this manager with its cells; remove 0, null or a
    // study of another manager change nothing. Always 1.
    int RemoveStudy(CStudy *study, int remove);
    int UpdateStudyCells(CStudy *study, unsigned int hint);
    CStudy *FindStudyByNumber(int number) const;
    CStudy *FindStudyByUidText(const KSTUDYSTATEInfo &state) const;
    CStudy *FindStudy(const _INSTANCE_ATTRIBUTE_INFO_ &record) const;
    int CollectRecordsByStudyNumber(int number, std::vector<_INSTANCE_ATTRIBUTE_INFO_ *> *records) const;
    int GetStudyCount() const { return static_cast<int>(m_studies.size()); }
    CStudy *GetStudyAt(int index) const;
    CStudy *GetFirstStudy() const { return m_studies.empty() ? nullptr : m_studies.front(); }
    CStudy *GetActiveStudy() const;
    // Makes the study the active one of the screen in both manager windows; the window of the
    // kind the code names (0xFF000001 viewer, 0xFF000002 thumbnails) also gives it the focus.
    // The viewer window's answer; 0 for null or a study of another manager.
    int SetActiveStudy(CStudy *study, unsigned int kindCode);
    // The same studies in a new order (the windows' order): 1; 0, nothing changed, for
    // anything but a permutation of this manager's studies.
    int ReorderStudies(const std::vector<CStudy *> &order);
    const std::vector<CStudy *> &GetStudyList() const { return m_studies; }
    CInstance *FindInstance(const _INSTANCE_ATTRIBUTE_INFO_ &record) const;
    // Removes every study (the screen's close-all).
    void RemoveAllStudies();

    // The shared pixel cache (process-wide unless a test installs its own).
    std::shared_ptr<_INSTANCE_PIXEL_DATA_> AcquirePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record);
    int ReleasePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record);
    static PixelCache &Cache();

private:
    explicit CStudyManager(int screenIndex);
    void removeStudyCells(CStudy *study);

    int m_screenIndex = 0;
    std::vector<CStudy *> m_studies; // owned
    int m_active = 1;
    StudyManagerWindow *m_viewerManager = nullptr;
    StudyManagerWindow *m_thumbManager = nullptr;
};
