#pragma once

// Qt
#include <QObject>
// std
#include <functional>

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
    // Whether the "Presets" sheet exists to be shown.
    virtual bool HasPresets() const { return true; }
    // Whether the viewer is loading preview images.
    virtual bool IsPreviewLoading() const { return false; }
};

// A host made of functions, for a program that wires the study list to its windows without a
// class of its own: each request calls the function given (a missing one does nothing, the
// close check then allows). The open request is run after the study list's handler has
// returned, on the user-interface thread.
class StudyListRelayHost : public StudyListHost {
public:
    explicit StudyListRelayHost(CMyViewerManager &viewer)
        : m_viewer(viewer)
    { }

    std::function<void()> openPendingFiles;
    std::function<void()> showViewerWindow;
    std::function<bool()> canClose;
    std::function<void()> closeAllStudies;
    std::function<void(QWidget *)> showPresets;
    std::function<bool()> presetsAvailable; // unset: showPresets decides
    std::function<bool()> previewLoading;

    CMyViewerManager &ViewerManager() override { return m_viewer; }
    void RequestOpenPendingFiles() override;
    void ShowViewerWindow() override
    {
        if (showViewerWindow)
            showViewerWindow();
    }
    bool CanClose() override { return !canClose || canClose(); }
    void CloseAllStudies() override
    {
        if (closeAllStudies)
            closeAllStudies();
    }
    void ShowPresets(QWidget *owner) override
    {
        if (showPresets)
            showPresets(owner);
    }
    bool HasPresets() const override { return showPresets && (!presetsAvailable || presetsAvailable()); }
    bool IsPreviewLoading() const override { return previewLoading && previewLoading(); }

private:
    CMyViewerManager &m_viewer;
    QObject m_context; // drops a queued request when the host goes first
};
