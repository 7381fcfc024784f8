#pragma once

// Qt
#include <QPointer>
// std
#include <memory>
#include <optional>
#include <utility>
// Local
#include "view/layout/ui_instance_viewer.h"

class CUIStudyViewerManager;
class ExpansiveWindow;

// The cell of the real-size window: one image alone, at one screen pixel per image pixel
// (double-click options 1 and 2) or fitted (3 and 4). It never shows the double-clicked cell's
// instance itself: it shows a private copy (record, pixels, annotations, colour map and
// filters; orientation counted afresh from state 1), which the user pans, zooms, windows,
// turns, filters, calibrates and annotates. CommitToSource writes every change back to the
// source instance and its cell: the turns replayed, the invert, the colour map, the filters,
// the window (into the source cell only), the annotations and shutters, the calibration.
//
// The source instance belongs to the model; the window that hosts this cell makes sure it
// still lives whenever it asks for a commit (see ForgetSource). No cine toolbar, no corner
// texts: only the window and zoom lines, the orientation labels and the calibration note.
// User-interface thread only.
class CUIExpansiveViewer : public CUIInstanceViewer {
    Q_OBJECT
public:
    explicit CUIExpansiveViewer(QWidget *parent = nullptr);
    ~CUIExpansiveViewer() override;

    void SetManager(CUIStudyViewerManager *manager);
    CUIStudyViewerManager *GetManager() const { return m_manager.data(); }
    // The window that hosts the cell, through its parent; null without one.
    ExpansiveWindow *GetHostWindow() const;

    // The window the copy starts with (the source cell's); used by the next AttachInstance
    // only. The source's pixel data, which other cells share, never takes it.
    void SetStartingWindow(float low, float high) { m_startWindow = std::make_pair(low, high); }
    // Commits a previous copy, then shows a copy of instance: 1 on success; 0 for no image or
    // one whose pixels cannot be drawn (the cell then holds no copy). 1 at once when instance
    // is already the source.
    int AttachInstance(CInstance *instance) override;
    // Writes the copy back to the source and deletes the copy; false without both.
    bool CommitToSource();
    // Writes the copy back to the source and goes on showing it, counted from the source as it
    // now stands (a measurement made here is the source's at once, as in a cell); false without
    // both.
    bool WriteBackToSource();
    // Commits, hides the host window when it is visible and frees the picture; returns this
    // cell then, else null (no parent, or a hidden parent: the source stays, attaching it
    // again does nothing).
    CUIExpansiveViewer *CloseView();
    // Drops the copy without writing anything back: the source has gone.
    void ForgetSource();
    CInstance *GetSourceInstance() const { return m_source; }
    CInstance *GetWorkingCopy() const { return m_copy.get(); }
    bool IsFittedSizeMode() const;
    bool IsRealSizeMode() const;
    bool HasSpecifiedImageHeight() const;
    int GetInteractionMode() const { return m_status.interactionMode; }
    // The source cell's zoom when the copy was made.
    double GetSourceZoom() const { return m_sourceZoom; }

    // --- layout and painting ---
    int RecalcLayout() override;
    int LayoutCell(_IMAGE_PIXEL_INFO_ geometry) override;
    int CalcImageRect(_IMAGE_PIXEL_INFO_ geometry) override;
    int Paint(QImage &target) override;
    void DrawCalibrationNote(platform::Graphics &g) override;
    // The window centre, width and zoom lines, right-aligned at the bottom of the image area.
    void DrawWindowZoomText(platform::Graphics &g);
    // The three lines DrawWindowZoomText draws (empty without a copy).
    QStringList WindowZoomLines() const;
    QString FormatCellText(const QString &text) const override;
    bool SetFrameToolBar(int flag) override;
    void DrawCellFrame(platform::Graphics &) override { }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The temporary mode of a right drag: pan, zoom or window by "MouseEventRightButtonClick".
    int rightDragMode() const;
    void onRightDrag(unsigned flags, QPoint point);
    void onRightRelease(unsigned flags, QPoint point);
    void releasePicture();
    // What CommitToSource and WriteBackToSource share: every change of the copy onto the source;
    // the source's cell (null without one), not repainted yet.
    CUIInstanceBase *writeBack();

    QPointer<CUIStudyViewerManager> m_manager;
    CInstance *m_source = nullptr;
    std::unique_ptr<CInstance> m_copy;
    bool m_doubleClickPending = false;
    double m_sourceZoom = 1.0;
    std::optional<std::pair<float, float>> m_startWindow;
    bool m_rightDragStarted = false;
};
