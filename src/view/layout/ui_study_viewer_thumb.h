#pragma once

// Local
#include "view/layout/ui_study_base.h"

class CUIInstanceViewerThumb;
class CUISeriesViewerThumb;
class CUIStudyViewerThumbManager;

// The thumbnail study window: the active study of the screen as small cells in the strip's
// grid (thumbgeometry::grid of the manager's thumbnail layout), paged a whole page at a time.
// The images of a series, or in the mammography view of a view type, form a group behind the
// group's first thumbnail; a collapsed group shows only that one. What groups are shown, what is
// hidden and which series has the focus comes from the linked status: the display status of the
// viewer study window of the same study, looked up through the study at each use (never kept).
//
// Mouse: a press on a thumbnail selects it (the thumbnail cell forwards it) and, while the left
// button stays down, every thumbnail the cursor passes over is added to the selection in both
// views (SweepTo). Wheel and Page step one page. Right clicks go to the pane's context menu.
// Thumbnails start no drag. User-interface thread only.
class CUIStudyViewerThumb : public CUIStudyBase {
    Q_OBJECT
public:
    static constexpr int kControlId = 20341;

    explicit CUIStudyViewerThumb(QWidget *parent = nullptr);
    ~CUIStudyViewerThumb() override;

    bool Create(QWidget *manager) override;
    CUIStudyViewerThumbManager *GetThumbManager() const;
    CUIInstanceBase *CreateImageCell() override;
    CUISeriesBase *CreateSeriesWindow() override;

    // The viewer study window of the same study and its status, or null.
    CUIStudyBase *GetLinkedViewer() const;
    const CUIStudyDisplayStatus *GetLinkedStatus() const;
    int GetLinkedViewMode() const;

    // The grid from the pane's size and the thumbnail layout, then the base cell rectangles.
    // False (nothing placed) without a grid.
    bool RecalcLayout() override;
    void BuildImageCells() override;
    // The base placement; then the thumbnails more than a page away from the shown one let
    // their reduced pictures go.
    void PlaceImageCells() override;
    void Paint(platform::Graphics &g) override;
    // The active image changed: the pane's page label and buttons follow. False when the image's
    // thumbnail was on the page already and the page did not move.
    bool RegisterImageCell(SeriesCellWindow *series, ImageCellWindow *cell) override;
    // Keeps the mode as the layout type only and lays out again.
    void SetViewMode(int mode) override;
    int GetLayoutType() const { return m_nLayoutType; }

    // forward: one page on (not past the last), else one back (not below 0); lays out again
    // after a change. True when the page changed.
    bool Page(bool forward);
    // One page step per wheel message whatever the delta; 0 does nothing.
    void WheelStep(int delta);
    // Sets the page that shows the cell (lays nothing out): true when it is shown, false for a
    // cell that is not in the shown list.
    bool ScrollToCell(CUIInstanceBase *cell) override;
    bool ExpandAllSeries();
    bool CollapseAllSeries();
    // The thumbnails shown, in order (a subset of the laid-out cells).
    const std::vector<CUIInstanceBase *> &GetShownCells() const { return m_layoutCells; }
    // The number of cells of the mammography view group of a view type (0 outside that view).
    int GetMammoGroupCount(int viewType) const;
    // The shown group of a view type is expanded (mammography view).
    bool IsMammoGroupExpanded(int viewType) const;
    bool ToggleMammoGroup(int viewType);

    // While the left button is held: the thumbnail under point (client pixels of this window)
    // is added to the selection in both views unless it is selected already.
    void SweepTo(QPoint point);
    // A thumbnail was pressed: the focus moves to its series when another series has it, then
    // it is selected as a click on it selects.
    void OnThumbPressed(CUIInstanceViewerThumb *cell, unsigned flags);
    // A right button release on the strip: the pane shows its menu.
    void OnThumbContextMenu(QPoint global);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    CUISeriesViewerThumb *thumbSeriesAt(int index) const;
    void setGroupPosition(CUIInstanceBase *cell, int position);
    static void dropPicture(CUIInstanceBase *cell);

    int m_nLayoutType = 0;
};
