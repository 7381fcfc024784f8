#pragma once

// Local
#include "view/layout/ui_study_base_manager.h"

class ThumbnailPaneSink;

// The last raw mouse button event as the viewer window saw it; only the button word is read.
struct ThumbRawMouseState {
    static constexpr unsigned short kLeftButtonDown = 0x0001;
    static constexpr unsigned short kLeftButtonUp = 0x0002;
    unsigned short buttonFlags = 0;
    unsigned short buttonData = 0;
};

// The thumbnail strip of one screen: the second copy of the screen's study windows, made by the
// viewer manager beside the study viewer manager and filled by the same model calls. It shows
// the active study only (one study cell), its images as small grouped cells
// (CUIStudyViewerThumb), in a grid chosen by the thumbnail layout: 0 "Auto" (64-pixel cells
// across), 1..3 cells across the short side of the pane.
//
// The pane that hosts it implements ThumbnailPaneSink (toolbar refresh, context menu); the
// manager follows its parent's size. While a thumbnail is pressed the manager's raw mouse word
// says the left button is held, which turns moves into a sweep selection. User-interface thread.
class CUIStudyViewerThumbManager : public CUIStudyBaseManager {
    Q_OBJECT
public:
    static constexpr int kControlId = 20340;

    explicit CUIStudyViewerThumbManager(QWidget *parent = nullptr);
    ~CUIStudyViewerThumbManager() override;

    bool Create(QWidget *parent) override;
    bool CreateToolbar(bool) override { return true; }
    CUIStudyBase *CreateStudyWindow() override;
    bool UpdateToolbar() override;
    int ActivateStudyCell(StudyCellWindow *cell, bool focus) override;

    // Stores the layout (anything outside 0..3 becomes 3), lays the active study's thumbnails
    // out again and selects the current thumbnail again. True.
    bool SetThumbnailLayout(int layout);
    int GetThumbnailLayout() const { return m_nThumbnailLayout; }
    // False for null; otherwise copies the record.
    bool SetRawMouseState(const ThumbRawMouseState *state);
    const ThumbRawMouseState *GetRawMouseState() const { return &m_rawMouse; }
    bool IsLeftButtonHeld() const { return (m_rawMouse.buttonFlags & ThumbRawMouseState::kLeftButtonDown) != 0; }
    // Whether first-of-group thumbnails show their expand button.
    bool ShowsExpandButtons() const { return m_status.m_bSideFlag4 != 0; }

    ThumbnailPaneSink *GetPaneSink() const;
    void RefreshPane();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_nThumbnailLayout = 0;
    ThumbRawMouseState m_rawMouse;
};
