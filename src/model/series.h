#pragma once

// std
#include <functional>
#include <memory>
#include <vector>

class CInstance;
class CStudy;
class SeriesCellWindow;
class _INSTANCE_PIXEL_DATA_;
struct _INSTANCE_ATTRIBUTE_INFO_;

// One open series of one screen: its first-frame instances in arrival order (further frames
// live in their first frame), a copy of the record it was made from, its study and its two
// series cells.
//
// Threads: AddInstance may run on the loading worker. It reads and decodes the file there
// and hands every step that reads or changes the tree or calls a cell to the user-interface
// thread, waiting for it. Everything else runs on the user-interface thread.
class CSeries
{
public:
    // record may be null.
    CSeries(int screenIndex, CStudy *study, const _INSTANCE_ATTRIBUTE_INFO_ *record);
    virtual ~CSeries();
    CSeries(const CSeries &) = delete;
    CSeries &operator=(const CSeries &) = delete;

    int GetScreenIndex() const { return m_screenIndex; }
    _INSTANCE_ATTRIBUTE_INFO_ *GetAttributeInfo() const { return m_record.get(); }
    CStudy *GetStudy() const { return m_study; }

    // A series cell attaching itself: thumbnail or viewer side by the cell's kind.
    int AttachCell(SeriesCellWindow *cell);
    int SetSeriesViewer(SeriesCellWindow *cell);
    int SetSeriesViewerThumb(SeriesCellWindow *cell);
    void DetachSeriesViewer() { m_viewer = nullptr; }
    void DetachSeriesViewerThumb() { m_thumb = nullptr; }
    SeriesCellWindow *GetSeriesViewer() const { return m_viewer; }
    SeriesCellWindow *GetSeriesViewerThumb() const { return m_thumb; }

    CInstance *FindInstanceByPixelData(const _INSTANCE_PIXEL_DATA_ *pixelData) const;
    CInstance *FindInstance(const _INSTANCE_ATTRIBUTE_INFO_ &record) const;
    CInstance *FindInstanceByPosition(const _INSTANCE_ATTRIBUTE_INFO_ &record) const;
    CInstance *FindFrameByPosition(const _INSTANCE_ATTRIBUTE_INFO_ &record) const;

    // Turns a filled record into an instance with pixels, one frame instance per further
    // frame, and its image cells. 1 added (or already present); 0 refused or failed, with
    // nothing of the call left behind. Out of memory (std::bad_alloc) and exceptions from a
    // cell are thrown on after the same undo. The caller's record is written: frame index
    // (the last frame handled), SOP Class UID and object kind; a data set this call opened
    // is closed before it returns.
    int AddInstance(_INSTANCE_ATTRIBUTE_INFO_ *record);
    // Removes and deletes the instance with its cells; the series asks its study to remove
    // it when it became empty (then the series is deleted: do not touch it afterwards).
    // 1; 0 when the study refused.
    int RemoveInstance(CInstance *instance);

    void SetCellsSelected(int selected);
    void SelectAll(int selected);
    void ResetAllImages();
    int ApplyViewState(CInstance *instance, const _INSTANCE_ATTRIBUTE_INFO_ *record);

    int GetInstanceCount() const { return static_cast<int>(m_instances.size()); }
    CInstance *GetInstanceAt(int index) const;
    const std::vector<CInstance *> &GetInstanceList() const { return m_instances; }
    int CountSelectedImages() const;
    int CountMultiFrameInstances() const;

    std::shared_ptr<_INSTANCE_PIXEL_DATA_> AcquirePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record);
    int ReleasePixelData(const _INSTANCE_ATTRIBUTE_INFO_ &record);

    // List changes without deleting or touching cells (scout separation and rejoin).
    void AppendInstance(CInstance *instance); // takes ownership
    CInstance *TakeInstance(CInstance *instance); // gives ownership back; null when absent
    std::vector<CInstance *> TakeAllInstances();

    // The loader's stop request for a screen (the progress bar's stop button), read between
    // frames on the loading worker; must be safe to call there. None: never stops.
    using StopQuery = std::function<bool(int screenIndex)>;
    static void SetStopQuery(StopQuery query);

private:
    struct Loaded;
    void firstDisplay(CInstance *instance);
    void removeCells(CInstance *instance);

    int m_screenIndex = 0;
    std::vector<CInstance *> m_instances; // owned
    std::unique_ptr<_INSTANCE_ATTRIBUTE_INFO_> m_record;
    CStudy *m_study = nullptr;
    SeriesCellWindow *m_viewer = nullptr;
    SeriesCellWindow *m_thumb = nullptr;
};
