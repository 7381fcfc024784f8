#pragma once

// std
#include <memory>
#include <vector>
// Qt
#include <QList>

class CInstance;
class CSeries;
class CStudyManager;
class StudyCellWindow;
class _INSTANCE_PIXEL_DATA_;
struct _INSTANCE_ATTRIBUTE_INFO_;
struct KSERIESInfo;

// One open study of one screen: its series in creation order (or the order ReorderSeries
// set), a copy of the record it was made from, its manager and its two study cells.
//
// Threads: AddInstance may run on the loading worker (see CSeries::AddInstance); every other
// operation runs on the user-interface thread.
class CStudy
{
public:
    // record may be null.
    CStudy(int screenIndex, CStudyManager *manager, const _INSTANCE_ATTRIBUTE_INFO_ *record);
    virtual ~CStudy();
    CStudy(const CStudy &) = delete;
    CStudy &operator=(const CStudy &) = delete;

    int GetScreenIndex() const { return m_screenIndex; }
    void LockCells();
    void UnlockCells();
    void SetCellsRedraw(bool on);
    _INSTANCE_ATTRIBUTE_INFO_ *GetAttributeInfo() const { return m_record.get(); }
    CStudyManager *GetManager() const { return m_manager; }

    int AttachCell(StudyCellWindow *cell);
    int SetStudyViewer(StudyCellWindow *cell);
    int SetStudyViewerThumb(StudyCellWindow *cell);
    void DetachStudyViewer() { m_viewer = nullptr; }
    void DetachStudyViewerThumb() { m_thumb = nullptr; }
    StudyCellWindow *GetStudyViewer() const { return m_viewer; }
    StudyCellWindow *GetStudyViewerThumb() const { return m_thumb; }

    // 1 added or already present; 0 refused or failed, with any series made for it undone.
    // Out of memory and exceptions from a cell are thrown on after the undo.
    int AddInstance(_INSTANCE_ATTRIBUTE_INFO_ *record);
    int IsValid() const { return 1; }
    // Removes and deletes a series with its cells (remove 1), then asks the manager to
    // remove the study when no series is left (the study is deleted then). series null:
    // removes the study itself. 1; 0 when the manager refused.
    int RemoveSeries(CSeries *series, int remove);
    int RegisterInstanceCells(CSeries *series, CInstance *instance);
    // The same series in a new order: 1; 0 (nothing changed) for another count or study.
    int ReorderSeries(const std::vector<CSeries *> &order);
    int MatchesInstanceCount(const QList<CInstance *> *list) const;
    void RefreshViewerCell();
    void RefreshThumbCell();

    // Forwarded to both study cells.
    int SetLoadRequestMode(int flag);
    void SetViewMode(int mode);
    int BeginMarkMode(int mode);
    int EndMarkMode();
    int SetSeriesOption(int value);
    int SortSeriesCells(int order);
    // SetActive on both study cells; 1.
    int SetActiveAll(bool active);

    void SelectAllSeries(int selected);
    void ResetAllImages();
    CSeries *FindSeriesByUidText(const KSERIESInfo &series) const;
    CSeries *FindSeries(const _INSTANCE_ATTRIBUTE_INFO_ &record) const;
    int CollectRecordsByStudyNumber(int number, std::vector<_INSTANCE_ATTRIBUTE_INFO_ *> *records) const;
    // instance: already taken out of its series by the caller. Non-zero on success.
    int MoveInstanceToNewSeries(CInstance *instance);
    // Puts the one separated instance of the series back into its linked series and
    // deletes the series. 0 (nothing changed) without both series cells.
    int MoveInstanceBackToLinkedSeries(CSeries *series);

    int GetSeriesCount() const { return static_cast<int>(m_series.size()); }
    CSeries *GetSeriesAt(int index) const;
    const std::vector<CSeries *> &GetSeriesList() const { return m_series; }
    int GetInstanceCount() const;
    int CollectAllInstances(std::vector<CInstance *> *instances) const;
    int CountSelectedImages() const;
    void ClearLoadRequests();
    // The study's viewer window moved off its manager's page: every image and frame whose
    // pixels are not in use gives up its load request, so that the loader serves the studies
    // on screen first.
    void OnOffPage();
    void SetLoadRequest(int flag);
    int IsShown() const { return m_shown; }
    void SetShown(int shown) { m_shown = shown; }
    int CellCountsMatch() const;
    int AllOthersGenerated(const CInstance *instance) const;
    int HasForeignStudyKey() const;
    int HasScoutToSeparate() const;
    int HasSeparatedScout() const;
    int SeparateScoutImages();
    int RejoinScoutImages();

    std::shared_ptr<_INSTANCE_PIXEL_DATA_> AcquirePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record);
    int ReleasePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record);

private:
    void removeSeriesCells(CSeries *series);
    void undoNewSeries(CSeries *series);

    int m_screenIndex = 0;
    std::vector<CSeries *> m_series; // owned
    std::unique_ptr<_INSTANCE_ATTRIBUTE_INFO_> m_record;
    CStudyManager *m_manager = nullptr;
    StudyCellWindow *m_viewer = nullptr;
    StudyCellWindow *m_thumb = nullptr;
    int m_shown = 0;
};
