#pragma once

class CUIExpansiveViewer;
class CUIInstanceViewer;
class QObject;
class QWidget;

// The real-size window of a viewer screen as the study viewer manager and the cell it hosts
// see it. The viewer frames make it (CUIStudyViewerManager::SetExpansiveWindowFactory); the
// layout windows never include the frames. The window is a top-level child of its manager,
// which Qt deletes with the manager. User-interface thread only.
class ExpansiveWindow {
public:
    virtual ~ExpansiveWindow() = default;

    virtual QWidget *GetWindow() = 0;
    // Shows the cell's image in the window; false (the window keeps nothing of it) when the
    // image cannot be shown there.
    virtual bool ShowInstance(CUIInstanceViewer *cell) = 0;
    // The cell's showing ends (its changes written back) and the window hides; nothing when
    // the cell is not the one shown. A null cell only hides the window.
    virtual void ReleaseViewer(QObject *cell) = 0;
    virtual CUIExpansiveViewer *GetHostedViewer() const = 0;
    // The cell whose image is shown; null when none or when it has gone.
    virtual CUIInstanceViewer *GetSourceCell() const = 0;
    // The view mode of the study view that holds the source cell (0 without one).
    virtual int GetSourceViewMode() const = 0;
    // The caption drags the window.
    virtual void SetMovable(bool movable) = 0;
    virtual bool RefreshToolbar() = 0;
};
