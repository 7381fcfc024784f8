#pragma once

// Qt
#include <QPointer>
#include <QString>
#include <QWidget>
// std
#include <vector>
// Local
#include "model/cell_host.h"
#include "platform/rect.h"
#include "view/cell/cell_owners.h"
#include "view/cell/ui_instance_display_status.h"

class CInstance;
class CSeries;
class CUIInstanceBase;
class CUIStudyBase;
class LayoutProgress;
struct _ANNO_DEFAULT_DATA_;
struct _DEFAULT_VIEW_OPTIONS_;
struct _IMAGE_INTERPOLATION_SET_;
struct _STYLE_INFO_;
struct _USER_CLOCK_FACE_DATA_;

namespace platform {
class Graphics;
} // namespace platform

// Display status of a series window. baseWord is the screen index, copied from the study
// window; kindCode is the viewer kind, or the thumbnail kind in thumbnail study windows.
struct CUISeriesDisplayStatus : CUIDisplayStatusBase {
    platform::Rect m_rcClient;
    int32_t m_nSeriesPosition = -1; // position in the study window's series list
    int32_t m_bActiveSeries = 0;
    int32_t m_nImageSortOrder = -1; // -1 append, 0/1 instance number up/down, 2/3 acquisition up/down
    int32_t m_nToolId = 0;
    int32_t m_bShowImageInfo = 1;
    int32_t m_bShowAnnotations = 1; // 0: the images' annotations are locked against editing
    int32_t m_bShowScaleBar = 1;
    int32_t m_bShowGuide = 0;
    int32_t m_nCellOption = 0;       // copied into each new cell (the thumbnail flag)
    int32_t m_nViewerCellOption = 0; // copied into each new viewer cell (large toolbar icons)
};

// The window that stands for one series inside a study window. It owns the image cells of the
// series in display order (their objects are its children; the study window places them and
// holds the windows of the cells on its page; this window itself is never shown in the image
// mode), creates a cell when the model adds an image
// (the cell comes from the study window's factory, CUIStudyBase::CreateImageCell), removes one
// and selects its neighbour, keeps the series' image order and hands the study's settings to
// every cell.
//
// The cell list is the vector GetImageCells gives the model, which moves entries between
// series windows when it separates or rejoins scout images; entries are CUIInstanceBase cells.
// User-interface thread only. A removed cell lets go of its instance at once and is deleted
// later (it may be removed from inside its own event handler).
class CUISeriesBase : public QWidget, public SeriesCellWindow, public CellSeriesOwner {
    Q_OBJECT
public:
    explicit CUISeriesBase(QWidget *parent = nullptr);
    ~CUISeriesBase() override;

    // Stores the study window and becomes its (hidden, empty) child. True.
    virtual bool Create(CUIStudyBase *study);
    CUIStudyBase *GetStudyWindow() const { return m_pParentStudy.data(); }
    void Redraw(bool noUpdate);
    bool DrawBackground(platform::Graphics &g);

    // Cells refusing the tool: every cell drops its tool and the answer is false.
    virtual bool SetTool(int toolId, const QString &parameter);
    virtual bool ResetTool();
    // The study window selects the cell (flags: mouse key flags or a kind code).
    virtual bool SelectCell(unsigned flags, CUIInstanceBase *cell);
    // The study window's propagation of a cell property; 0 without a study window.
    virtual int PropagateFromCell(int code, CUIInstanceBase *cell);
    virtual bool ApplyFromCell(int code, CUIInstanceBase *source, bool selectedOnly);
    // progress may be null.
    virtual bool ApplyFromCellWithProgress(int code, CUIInstanceBase *source, bool selectedOnly,
                                           LayoutProgress *progress);
    // The AND of the cells' results; true without cells.
    virtual bool ApplyImageOperation(int operation, bool selectedOnly);
    // Operation 3 (reset all) reaches every cell even with selectedOnly. Ends at the first
    // failure or stop request.
    virtual bool ApplyImageOperationWithProgress(int operation, bool selectedOnly, LayoutProgress *progress);
    // Selected only: cells of the active study that are selected; otherwise the focused cell
    // of the active study, when this series is the active one. A cell showing another frame
    // first gives that frame its own instance's annotations.
    virtual bool CollectInstances(std::vector<CInstance *> &out, bool selectedOnly);
    virtual bool CollectCells(std::vector<CUIInstanceBase *> &out, bool selectedOnly);

    CUIInstanceBase *GetFirstCell() const;
    CUIInstanceBase *GetFirstSelectedCell() const;
    CUIInstanceBase *GetLastCell() const;
    CUIInstanceBase *GetFocusedCell() const;
    int GetCellCount() const { return int(m_cells.size()); }
    // A negative index reads entry 0; null at or past the end.
    CUIInstanceBase *GetCellAt(int index) const;
    int IndexOfCell(const CUIInstanceBase *cell) const;

    // Stable in-place sorts: equal keys (and dates that are not valid) keep their order.
    void SortByInstanceNumber(bool ascending);
    void SortByAcquisitionTime(bool ascending);
    // 0..3 sort (see CUISeriesDisplayStatus); the order is stored whatever it is.
    void SetImageSortOrder(int order);
    void AddCell(CUIInstanceBase *cell);
    // Before the first cell whose key sorts strictly after the new one; appended otherwise.
    void InsertCellSorted(CUIInstanceBase *cell);
    // Moves cell just before or just after target, both cells of this window; the same images'
    // cells in the series' other window (viewer or thumbnail) move alike, and both study
    // windows lay themselves out again. False, nothing moved, when either cell is not here.
    bool MoveCell(CUIInstanceBase *cell, CUIInstanceBase *target, bool before);

    void SetSeries(CSeries *series) { m_pSeries = series; }
    CSeries *GetSeries() const { return m_pSeries; }
    CUISeriesDisplayStatus &GetDisplayStatus() { return m_status; }
    const CUISeriesDisplayStatus &GetDisplayStatus() const { return m_status; }
    // Writes the active-series flag into both windows of the series (viewer and thumbnail).
    void SetSeriesActive(bool active);
    // Pushes the four display switches of the status into the cells.
    void ApplyDisplaySwitches();

    // The configuration records every new cell gets; setters refuse null (false).
    bool SetViewOptions(const _DEFAULT_VIEW_OPTIONS_ *options);
    const _DEFAULT_VIEW_OPTIONS_ *GetViewOptions() const { return m_pViewOptions; }
    bool SetAnnotationDefaults(const _ANNO_DEFAULT_DATA_ *defaults);
    const _ANNO_DEFAULT_DATA_ *GetAnnotationDefaults() const { return m_pAnnotationDefaults; }
    bool SetStyleInfo(const _STYLE_INFO_ *style);
    const _STYLE_INFO_ *GetStyleInfo() const { return m_pStyleInfo; }
    bool SetInterpolation(const _IMAGE_INTERPOLATION_SET_ *interpolation);
    const _IMAGE_INTERPOLATION_SET_ *GetInterpolation() const { return m_pInterpolation; }
    bool SetClockFaceData(const _USER_CLOCK_FACE_DATA_ *clockFaces);
    const _USER_CLOCK_FACE_DATA_ *GetClockFaceData() const { return m_pClockFaceData; }

    // Lets go of every cell and of the series, and deletes itself later. The model calls the
    // window no more (IsLive is false).
    void DestroyWindow();

    // --- SeriesCellWindow (the model) ---
    bool IsLive() const override { return !m_closing; }
    bool IsThumbnail() const override { return isCellKind(m_status.kindCode, kCellKindThumbnail); }
    // Creates the cell of a new image: 1 done, 0 refused (nothing left behind); any other
    // failure is thrown on after the same clean-up.
    int AddImageCell(CInstance *instance) override;
    void RemoveImageCell(ImageCellWindow *cell) override;
    void ActivateCell(ImageCellWindow *cell) override;
    std::vector<ImageCellWindow *> &GetImageCells() override { return m_cells; }
    AnnoPropertyDefaults GetAnnotationStyle() const override;
    void SetSelected(int selected) override { m_selected = selected; }
    int IsSelected() const { return m_selected; }

    // --- CellSeriesOwner (the cells) ---
    void OnCellEvent(unsigned value, CUIInstanceBase *cell) override { SelectCell(value, cell); }
    int OnViewChange(unsigned code, CUIInstanceBase *cell) override { return PropagateFromCell(int(code), cell); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The study window lays itself out again.
    void relayoutStudy();
    bool moveCellOnly(CUIInstanceBase *cell, CUIInstanceBase *target, bool before);
    // Cells without a window (closing) are skipped by every loop.
    CUIInstanceBase *liveCellAt(size_t index) const;
    std::vector<QPointer<CUIInstanceBase>> snapshot() const;
    void disposeCell(CUIInstanceBase *cell);

    CUISeriesDisplayStatus m_status;
    QPointer<CUIStudyBase> m_pParentStudy;
    // Only image cells come in (AddCell, InsertCellSorted take nothing else): the layout walks
    // every cell of the series at each step, so the entries are turned back without a cast
    // that searches the class tree.
    static CUIInstanceBase *cellOf(ImageCellWindow *entry);
    std::vector<ImageCellWindow *> m_cells;
    CSeries *m_pSeries = nullptr;
    const _DEFAULT_VIEW_OPTIONS_ *m_pViewOptions = nullptr;
    const _ANNO_DEFAULT_DATA_ *m_pAnnotationDefaults = nullptr;
    const _STYLE_INFO_ *m_pStyleInfo = nullptr;
    const _IMAGE_INTERPOLATION_SET_ *m_pInterpolation = nullptr;
    const _USER_CLOCK_FACE_DATA_ *m_pClockFaceData = nullptr;
    int m_selected = 0;
    bool m_closing = false;
};
