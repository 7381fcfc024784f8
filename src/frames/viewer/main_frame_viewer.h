#pragma once

// Qt
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>
// std
#include <array>
#include <functional>
#include <memory>
#include <vector>
// Local
#include "dicom/my_dicom_header_info_dlg.h"
#include "dicom/my_dicom_structured_report_dlg.h"
#include "app/monitor_info.h"
#include "frames/viewer/viewer_review_records.h"
#include "ui/menu_spec.h"
#include "ui/my_main_wnd.h"

class CAnnoContainer;
class CInstance;
class CMyViewerManager;
class CSubFrameViewer;
class CUIInstanceBase;
class DisplayLayoutHost;
class WidgetLayoutFrame;
struct _USER_PARAM_;

// The one top-level window of the viewer: it lies over the viewer monitors and holds one frame
// (CSubFrameViewer) per screen 0 to 3, shows its own caption only with one screen, and is the
// hub the frames and cells reach: the active screen, the cell of the last context menu, the
// annotation clipboard, the dialogs opened for studies, the keys and mouse buttons of the whole
// viewer (ViewerInputFilter), the command guard while original images load and the magnifier.
//
// Frames are registered without gaps from screen 0; the window shows and places them through
// the display layout manager (GetLayoutHost). The viewer manager and the configuration outlive
// the window. User-interface thread only.
class CMainFrameViewer : public CMyMainWnd {
    Q_OBJECT
public:
    CMainFrameViewer(CMyViewerManager *viewerManager, _USER_PARAM_ *configuration, QWidget *parent = nullptr);
    ~CMainFrameViewer() override;

    // --- frames and screens ---
    int GetSubFrameCount() const;
    CSubFrameViewer *GetSubFrame(int screen) const;
    CSubFrameViewer *GetActiveSubFrame() const { return GetSubFrame(m_activeScreen); }
    int GetActiveScreen() const { return m_activeScreen; }
    // False for a null frame or a screen outside 0 to 3. The frame becomes a child of the window.
    bool RegisterSubFrame(CSubFrameViewer *frame, int screen);
    CMyViewerManager *GetViewerManager() const { return m_viewerManager; }
    _USER_PARAM_ *GetConfiguration() const { return m_config; }
    // The images' records in the review file, kept for every screen.
    CViewerReviewRecords &ReviewRecords() { return m_reviewRecords; }
    // What the display layout manager places the frames through.
    DisplayLayoutHost *GetLayoutHost() const;
    // The monitors the active screen follows (left to right, as the screens are numbered).
    void SetMonitorList(const MonitorList *monitors) { m_monitors = monitors; }
    // Where the layout commands of the frames go, and the code in force; unset: refused, 0.
    void SetScreenLayoutHandlers(std::function<bool(int code, int screen)> apply, std::function<int()> current);
    bool ApplyScreenLayout(int code, int screen);
    int GetScreenLayoutCode() const;

    // --- window ---
    // "Zavrix Viewer", "<name> Viewer" with the name of the first text file in the "#Custom"
    // folder below programFolder (searched with its sub-folders), "Zavrix Portable Viewer" for the
    // portable edition.
    static QString BuildWindowTitle(const QString &programFolder, bool portable);
    // Shown (with every frame), restored when minimised, raised and activated.
    void BringToFront(bool send);
    // The window became active or inactive: the caption colour; an activation over the active
    // frame gives the keyboard back to its current image.
    void HandleActivate(bool active);
    bool DrawFrameBorder(platform::Graphics &g) const override;
    // The setting that the study list is the main window: closing then only retires the viewer.
    void SetStudyListIsMainWindow(bool studyListIsMain) { m_studyListIsMain = studyListIsMain; }
    // Asked before closing; false refuses (it tells the user why itself). Unset: allowed.
    void SetCloseCheck(std::function<bool()> canClose) { m_canClose = std::move(canClose); }
    // Retiring leaves the program running with the viewer hidden and its studies closed.
    bool IsRetired() const { return m_retired; }

    // --- dialogs opened for studies (not owned beyond closing them) ---
    enum class DialogKind { Header, Report, WindowLevel };
    void RegisterDialog(DialogKind kind, QWidget *dialog);
    int GetDialogCount(DialogKind kind) const;
    void CloseAllDialogs();
    // The DICOM Tag Information dialogs of up to ten images (a message beyond), each offset by
    // a caption height; an image already shown brings its dialog forward.
    bool OpenTagInformation(const std::vector<CInstance *> &instances);
    // The structured-report viewer of a non-image object of kind 2, centred over `centreOn`;
    // other kinds are refused with a message.
    bool OpenNonImageObject(const CInstance *instance, QWidget *centreOn);

    // --- per-screen operations of loading and closing ---
    void RecordStudyCounts();
    int GetStudyCountBeforeLoad(int screen) const;
    void SetViewerMode(int screen = -1);
    void ResetToolOnAllScreens();
    void EnableFrameBars(bool enable);
    void SetStudyViewersEnabled(bool enable);
    void RefreshActiveStudies();
    // Repeats an orientation, invert or reset taken on `screen` on the same images open on the
    // other screens.
    void MirrorImageOperation(int screen, int operation);

    // --- keys, mouse, command guard, magnifier (main_frame_viewer_input.cpp) ---
    // A key of the whole viewer; true when consumed.
    bool HandleKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // A mouse button went down or up anywhere in the program (global position).
    void HandleMouseButton(bool down, Qt::MouseButton button, QPoint global);
    // The active screen becomes the one whose monitor holds the cursor, or the nearest in use.
    void TrackActiveScreen();
    void ActivateUnderCursor();
    // False (after telling the user) for an image command while the active study's original
    // images are still loading.
    bool CheckOriginalImagesLoaded(int command);
    // Starts the magnifier program beside the viewer, or ends it when it runs.
    void LaunchMagnifier();
    void CloseMagnifier();
    bool IsMagnifierRunning() const;
    // The magnifier program's path; "Zavrix.Magnifier" beside the program unless set.
    void SetMagnifierProgram(const QString &path) { m_magnifierProgram = path; }
    // A pop-up list a study viewer opened; the next button press outside it hides it.
    void SetOpenPopup(QWidget *popup) { m_openPopup = popup; }
    // The program's notice pop-up (a CMyNoticeMessageBox); any button press hides it.
    void SetNoticePopup(QWidget *notice) { m_notice = notice; }

    // --- context menu and annotation clipboard (main_frame_viewer_annotations.cpp) ---
    // Null once the cell is gone: a command chosen after its cell died does nothing.
    CUIInstanceBase *GetContextCell() const { return m_contextCellWindow ? m_contextCell : nullptr; }
    // The menu a right-click on the cell gets, and the frame that shows it. 0 refused (the
    // context cell forgotten), 1 otherwise; an empty menu when the cell gets none.
    int BuildContextMenu(CUIInstanceBase *cell, unsigned kindCode, MenuSpec &menu, CSubFrameViewer **owner);
    // Builds and shows it at the cursor; the chosen command goes to the owner frame.
    int OnContextMenuRequest(CUIInstanceBase *cell, unsigned kindCode);
    bool CanPasteAnnotations() const;
    void ClearAnnotationClipboard();
    // The keyboard copy and cut over the selected images of the active frame.
    void CopySelectedAnnotations(bool cut);
    void PasteAnnotationsInto(const std::vector<CInstance *> &instances);
    const CAnnoContainer &GetAnnotationClipboard() const { return *m_clipboard; }
    int GetClipboardContainerCount() const { return int(m_clipboardContainers.size()); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class LayoutHost;
    bool deleteOrMoveOnKey(int key);
    bool pageOrEditKey(int key, Qt::KeyboardModifiers modifiers);
    void retire();
    void hideOpenPopup(QPoint global);
    void setContextCell(CUIInstanceBase *cell);

    CMyViewerManager *m_viewerManager = nullptr;
    _USER_PARAM_ *m_config = nullptr;
    int m_activeScreen = 0;
    std::array<QPointer<CSubFrameViewer>, 4> m_frames;
    std::array<std::unique_ptr<WidgetLayoutFrame>, 4> m_layoutFrames;
    std::array<bool, 4> m_studyShown {};
    std::array<int, 4> m_studiesBeforeLoad {};
    CUIInstanceBase *m_contextCell = nullptr;
    QPointer<QWidget> m_contextCellWindow; // guards m_contextCell
    CViewerReviewRecords m_reviewRecords;
    CMyDicomHeaderInfoDlg::OwnerList m_tagDialogs;
    CMyDicomStructuredReportDlg::OwnerList m_reportDialogs;
    std::unique_ptr<CAnnoContainer> m_clipboard;
    std::vector<std::unique_ptr<CAnnoContainer>> m_clipboardContainers;
    std::vector<QPointer<QWidget>> m_windowLevelDialogs;
    QPointer<QWidget> m_openPopup;
    QPointer<QWidget> m_notice;
    QPointer<QWidget> m_pressedDivider;
    QPointer<QWidget> m_releasedDivider;
    QTimer m_dividerRepaint;
    std::unique_ptr<QProcess> m_magnifier;
    QString m_magnifierProgram;
    const MonitorList *m_monitors = nullptr;
    std::function<bool(int, int)> m_applyLayout;
    std::function<int()> m_currentLayout;
    std::function<bool()> m_canClose;
    std::unique_ptr<LayoutHost> m_layoutHost;
    bool m_studyListIsMain = false;
    bool m_retired = false;
};

// Offers the program's key presses to the main viewer window and tells it of mouse buttons.
// Keys are not offered while an edit field has the focus, while a modal dialog, message box or
// file dialog is open, while studies load, or for F2. Install on the application.
class ViewerInputFilter : public QObject {
    Q_OBJECT
public:
    explicit ViewerInputFilter(CMainFrameViewer *main, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<CMainFrameViewer> m_main;
};
