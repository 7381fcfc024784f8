#pragma once

class CMyViewerManager;
class QWidget;

// What the study list needs of the application and of the main viewer window. The study-list
// frame reaches them only through this, so that it neither knows the viewer's window nor the
// application object; the program installs one that relays to them, tests a double.
// User-interface thread only.
class StudyListHost {
public:
    virtual ~StudyListHost() = default;

    // The viewer manager whose pending-file list an opening fills.
    virtual CMyViewerManager &ViewerManager() = 0;
    // The open request (thread message 0x2067): the main viewer window opens the viewer
    // manager's pending files on the active screen. It must not open them during the call:
    // the study list's handler returns first.
    virtual void RequestOpenPendingFiles() = 0;
    // Shows the main viewer window (shown if hidden, restored if minimised) in front.
    virtual void ShowViewerWindow() = 0;
    // Whether the program may close; a refusal has shown its own message.
    virtual bool CanClose() = 0;
    // Closes the studies of every screen (the program is about to end).
    virtual void CloseAllStudies() = 0;
    // The "Presets" sheet, owned by the window given.
    virtual void ShowPresets(QWidget *owner) = 0;
    // Whether the viewer is loading preview images.
    virtual bool IsPreviewLoading() const { return false; }
};
