#pragma once

// std
#include <vector>
// Qt
#include <QPointF>
#include <QPointer>
// Local
#include "view/cell/cross_line_data.h"
#include "view/layout/ui_study_base.h"

class CMyMammoViewTypeListDlg;

// The study window of a viewer screen: one per opened study, made by the screen's study viewer
// manager. It shows its title and pages a whole screen at a time, makes viewer cells
// (CUIInstanceViewer) in viewer series windows (CUISeriesViewer), and in the series view
// keeps a band of its area for the series buttons and places a series per strip of the grid.
// User-interface thread only.
class CUIStudyViewer : public CUIStudyBase {
    Q_OBJECT
public:
    static constexpr int kControlId = 19800;

    explicit CUIStudyViewer(QWidget *parent = nullptr);

    // The manager becomes the parent; the window's text is "UIStudyViewer".
    bool Create(QWidget *manager) override;
    CUIInstanceBase *CreateImageCell() override;
    CUISeriesBase *CreateSeriesWindow() override;
    // In the series view, a 32-pixel band at the top (vertical scrolling) or at the left of the
    // area; m_rcSidePanel holds it, empty in other views.
    void ReserveSidePanel(platform::Rect &area) override;
    // Appends the page-grid indexes of series strip `strip` (see studylayout::StripCellIndexes).
    virtual void GetStripCellIndexes(int strip, std::vector<int> &out) const;

    // --- cross-reference view (30): one cell per series, scout lines and the 3-D cursor ---
    // (ui_study_viewer_cross.cpp)
    void AssignCrossRefCells() override;
    void UpdateCrossRefPageText() override;
    void PlaceCrossRefCells() override;
    // The series under the screen point steps one image; the others follow its slice
    // position (when synchronised), then the lines and the reference point are recomputed.
    void StepCrossRefImage(bool next, QPoint point) override;
    // Every other series shows its image at the slice position of series s's current image;
    // a series without an image there keeps its own.
    void SyncSlicePosition(int series) override;
    void ClearSingleLines() override;
    void ClearAllLines() override;
    void ClearCurrentImageLines() override;
    void ResetReferencePoints() override;
    // Where the plane of source cuts the image of target, in target's stored pixel frame
    // (bottom-up); the reset line (series index -1) for images in one plane, an image without
    // orientation, or planes that do not cut both images. The series index is clamped to the
    // last series.
    virtual _CROSS_LINE_DATA_ ComputeCrossLine(int series, CInstance *source, CInstance *target);
    // The line of series s's current image on every shown cell of the other series.
    void UpdateCrossLinesFromSeries(int series) override;
    // The lines of every image (and frame) on every image of the other series.
    void ComputeAllCrossLines() override;
    // The lines of the other series' current images on the instance's cell (3-D cursor with
    // all lines on).
    virtual void AddCrossLinesToInstance(CInstance *instance);
    // The reference point of the source's cell projected into target: the pixel (stored frame,
    // top-down) where the point's nearest position in target's plane lies. (0, 0) when there
    // is none, the point falls outside the target image, or its distance is not below
    // bestDistance; otherwise bestDistance becomes the distance (millimetres).
    virtual QPointF ProjectReferencePoint(CInstance *source, CInstance *target, int series, double &bestDistance);
    // Every other series moves to its image nearest the reference point of series s's current
    // cell and shows the point there.
    virtual void SyncSeriesToReferencePoint(int series);
    // The reference point at the centre of the active series' first shown image.
    void InitReferencePoint() override;
    // Recomputes the lines of the remembered source series (cross-reference view only).
    void RefreshCrossReference();
    bool SelectInstance(unsigned flags, CUISeriesBase *series, CUIInstanceBase *cell) override;

    // --- CellStudyOwner: the cross-reference switches as the cells read them ---
    bool IsCrossReferenceLinesOn() const override;
    bool IsSecondCrossReferenceOn() const override;
    int GetCrossReferenceSubMode() const override;
    int GetCurrentSourceIndex() const override;
    int Get3DCursorState() const override;
    int GetCrossPointDragState() const override { return m_crossPointDrag; }
    void SetCrossPointDragState(int state) override { m_crossPointDrag = state; }
    QPoint GetCrossScreenPoint() const override;
    void SetCrossScreenPoint(QPoint point) override;
    void PropagateCrossPoint(int series) override { SyncSeriesToReferencePoint(series); }
    void UpdateCrossReferenceLines(int series) override;

    // --- mammography (60): a grid row per view type (ui_study_viewer_mammo.cpp) ---
    void AssignMammoCells() override;
    void UpdateMammoPageText() override;
    void PlaceMammoCells() override;
    // The wheel over a group's row pages the group; at its end the neighbouring group's first
    // (forward) or last (backward) image becomes the selection.
    void PageMammoGroupAt(bool next, QPoint point) override;
    void ShowPreviousMammoGroup(bool firstImage);
    void ShowNextMammoGroup(bool firstImage);
    int GetMammoViewIndex(const CInstance *instance) const override;
    // The view-type list pop-up of the mammography view, made on first use.
    CMyMammoViewTypeListDlg *GetMammoViewTypeList(bool create);

    // --- full-mouth X-ray (50), filters, scouts (ui_study_viewer_layout_modes.cpp) ---
    bool CalcFullMouthLayout() override;
    void AssignFullMouthCells() override;
    void UpdateFullMouthPageText() override;
    void PlaceFullMouthCells() override;
    void StepFullMouthImage(bool next, QPoint point) override;
    bool SetSeriesLayout(int rows, int columns) override;
    // The study's scout images apart from (split) or back in (merge) their series; true when
    // something changed.
    void SplitStudyImages() override { SplitStudyImagesChanged(); }
    void MergeStudyImages() override { MergeStudyImagesChanged(); }
    bool SplitStudyImagesChanged();
    bool MergeStudyImagesChanged();
    // Display filters: true when the filter is on afterwards.
    bool ToggleSelectedImagesOnly();
    bool ShowKeyImagesOnly();
    bool IsSelectedImagesOnly() const { return m_status.m_nFilterMode == 1; }
    bool IsKeyImagesOnly() const { return m_status.m_nFilterMode == 2; }
    // Full-mouth label queries of the cells.
    int FullMouthIndexOfCode(int code) const override;
    int FullMouthImageCount(int index) const override;

private:
    CInstance *currentInstanceOf(int series) const;
    CUIInstanceBase *currentCellOf(int series) const;
    CUIInstanceBase *cellAtScreenPoint(QPoint global) const;
    int m_crossPointDrag = 0;
    // The reference point's sync relays out, and a relayout may move a cursor point again.
    bool m_syncingReference = false;
    QPointer<CMyMammoViewTypeListDlg> m_pViewTypeList;
};
