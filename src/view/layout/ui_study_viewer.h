#pragma once

// std
#include <vector>
// Local
#include "view/layout/ui_study_base.h"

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
};
