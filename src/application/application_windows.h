#pragma once

// Qt
#include <QList>
#include <QPoint>
#include <QString>
#include <QtGlobal>
// std
#include <vector>
// Local
#include "model/study_info.h"
#include "platform/rect.h"

class CMyViewerManager;
class QMainWindow;
class QWidget;
class ScreenGeometry;
struct _STYLE_INFO_;

// What the application relays to the main viewer window from the study list, with the index of
// the screen it concerns. Values only: nothing to free, nothing to leak when the window is gone.
struct ViewerHandOver {
    int id = 0;          // 0x205C, 0x205D, 0x207A, 0x207B, 0x207C or 0x207D
    int screen = 0;      // the screen the request is for
    qintptr lParam = 0;  // the study list's parameter, passed on unchanged
    int mode = 0;        // 0x207A: the study list's mode; 0x207C: its value
    quint16 lowWord = 0; // 0x207A: the two halves of lParam
    quint16 highWord = 0;
};

// The windows of the program as the application object drives them: start-up makes them in
// its order through these calls, the message filter routes input between them, and shut-down
// takes them down. The program's implementation is ProgramWindows; tests record the calls.
// User-interface thread only.
class ApplicationWindows {
public:
    virtual ~ApplicationWindows() = default;

    virtual CMyViewerManager &ViewerManager() = 0;
    virtual ScreenGeometry &Screens() = 0;

    // --- start-up, in the order it calls them ---
    // The main viewer window, made hidden over `rect` (desktop coordinates); false when it
    // cannot be made.
    virtual bool CreateMainViewerWindow(const platform::Rect &rect) = 0;
    // The frame of a viewer screen, registered with the main viewer window; null when it
    // cannot be made. Its view window is where the screen's study viewer goes.
    virtual QMainWindow *CreateViewerFrame(int screen) = 0;
    virtual QWidget *ViewerFrameViewParent(int screen) = 0;
    virtual QMainWindow *CreateStudyListFrame() = 0;
    virtual bool ApplyRibbonFont(const QString &fontName, float ratio) = 0;
    virtual bool ApplyStudyListFont(const _STYLE_INFO_ &style) = 0;
    virtual bool ConnectScreens() = 0;
    // Frames sized and placed in the main viewer window; the first screen layout applied.
    virtual bool PlaceViewerFrames() = 0;
    virtual void ShowMainViewerWindow(bool visible) = 0;
    // inFront: raised and given the focus; otherwise shown without asking for either, behind the
    // window that has the focus (the viewer showing the path the program was started on).
    virtual void ShowStudyListMaximized(bool inFront) = 0;
    virtual void ApplySettingsToFrames() = 0;
    virtual bool SetLargeToolbar(bool large) = 0;
    virtual bool SetLargeQuickAccessToolbar(bool large) = 0;
    // The first DICOMDIR search, where `location` (the command line's path, or empty) points.
    virtual int SearchDicomDir(const QString &location) = 0;
    // Opens a path (file, folder, DICOMDIR) on a screen; the number of files it queued.
    virtual int OpenPath(const QString &path, int screen) = 0;
    virtual void BringMainViewerToFront() = 0;
    // The viewer's parts beside its images (each frame's ribbon, status bar, thumbnail pane and
    // study toolbar): what a start on a path paints after the first image.
    virtual QList<QWidget *> ViewerPartsBesideImages() const { return {}; }
    // Whether files are being walked, queued, read or opened.
    virtual bool IsOpeningFiles() const { return false; }
    // While the first image of a start on a path is being made, the review file's saves wait
    // (a save rewrites the whole file on a worker beside the image's making); released, the
    // save asked for meanwhile is made. `backstopMs`: the hold ends by itself after that long.
    virtual void HoldReviewSaves(int backstopMs) { Q_UNUSED(backstopMs); }
    virtual void ReleaseReviewSaves() { }

    // --- what the message filter and the relays use ---
    virtual QWidget *StudyListWindow() const = 0;
    virtual QWidget *MainViewerWindow() const = 0;
    virtual int ViewerFrameCount() const = 0;
    // The screen the main viewer window itself counts as active.
    virtual int MainViewerActiveScreen() const = 0;
    // Whether the screen's study manager reports itself active.
    virtual bool IsScreenActive(int screen) const = 0;
    // Tab inside the study list: the next search input; false when none has the focus.
    virtual bool StudyListTab() = 0;
    // A command to the study-list frame (11010: show the viewer) or to the active viewer frame
    // (14010: show the study list).
    virtual void StudyListCommand(int id) = 0;
    virtual void ActiveViewerFrameCommand(int id) = 0;
    // A key of the whole viewer; true when the viewer took it.
    virtual bool HandleViewerKey(int key, Qt::KeyboardModifiers modifiers) = 0;
    virtual void HandleMouseButton(bool down, Qt::MouseButton button, QPoint global) = 0;
    virtual void DeliverToMainViewer(const ViewerHandOver &handOver) = 0;
    // The study list marks a study read or unread, or opens another one (0xC26 to 0xC29).
    virtual void DeliverStudyMark(const QString &studyInstanceUid, bool read) = 0;
    virtual void DeliverStudyRequest(int id, qintptr value) = 0;
    // The study list's studies as the viewer's study-switch menu offers them; null without a
    // study-list window.
    virtual const std::vector<KSTUDYInfo> *StudyListOpenStudies() const { return nullptr; }

    // --- shut-down ---
    // Every screen's studies closed without asking; the number of viewer frames.
    virtual int CloseAllScreens() = 0;
    virtual void DestroyMainViewerWindow() = 0;
    // Posts a close to the study list (the normal close path ends the program).
    virtual void CloseStudyList() = 0;
    // Ends the program whatever is open or loading (a termination signal): the loops and
    // workers stop, open dialogs and message boxes close, then the viewer frames and then the
    // study list go, each dropping its links to the others first, and the event loop ends.
    // Without windows of its own to take down, the study list's close path does it.
    virtual void ShutDown() { CloseStudyList(); }
    // The program's exit status as the end left it: 0, or 1 when the last save of the review
    // records failed (the log names each study not saved).
    virtual int EndStatus() const { return 0; }
    // Whether the viewer is loading preview images.
    virtual bool IsPreviewLoading() const { return false; }
};
