#pragma once

// Qt
#include <QPointer>
// Local
#include "frames/viewer/command_table.h"
#include "platform/command_target.h"
#include "ui/my_caption_wnd.h"
#include "view/layout/expansive_window.h"
#include "view/layout/ui_expansive_viewer.h"
#include "view/layout/ui_study_viewer_manager.h"

class CInstance;
class CMyToolBar;
class CSubFrameViewer;
struct MenuSpec;
struct _CUSTOM_TOOLBAR_ELEMENT_;
struct _TOOLBAR_PARAM_;
struct _USER_PARAM_;

// The real-size window of a viewer screen: a frameless top-level window with its own caption
// and toolbar that shows one image of the screen alone, at real size or fitted ("Screen Size"),
// in a CUIExpansiveViewer (a copy of the double-clicked cell's image, written back when the
// window lets the cell go). The screen's study viewer manager makes it once, hidden, through the
// factory RegisterExpansiveWindowFactory installs, and shows and hides it; the window is never
// destroyed by the user: closing it hides it.
//
// It steps from its source cell to the previous, next, first or last cell of the same study
// view, fits itself to the monitor under the cursor or goes back over its manager, takes every
// key while shown (OnViewerKey) and keeps the toolbar's "shown" word in the configuration. A
// measurement made, moved or deleted here goes into the review file as a cell's does: the copy
// is written back to the source image, which is saved (SourceWrittenBack), and so is the source
// after each write-back when the window lets it go. The source cell is held weakly: one that went
// is never written to. User-interface thread only.
class CUIExpansiveWindowManager : public CMyCaptionWnd, public ExpansiveWindow, public platform::CommandTarget {
    Q_OBJECT
public:
    enum Command : int {
        kCmdFitToScreen = 19603,
        kCmdPreviousImage = 19604,
        kCmdNextImage = 19605,
        kCmdRestoreWindow = 19606,
        kCmdRemoveCustomButton = 19701,
        kCmdSelector = 14700,
        kCmdPan = 14810,
    };
    static constexpr int kViewerId = 20110;
    static constexpr QSize kMinimumSize {640, 480};

    explicit CUIExpansiveWindowManager(QWidget *parent = nullptr);
    ~CUIExpansiveWindowManager() override;

    // A hidden top-level window over parent (its owner) with the hosted cell and the toolbar.
    bool Create(QWidget *parent, int id) override;
    void SetOwnerManager(CUIStudyViewerManager *manager);
    CUIStudyViewerManager *GetOwnerManager() const { return m_owner.data(); }
    // The viewer frame of the owner's screen, which takes the commands that belong to the frame
    // (14650): the main viewer window around it handles no commands. Null without an owner.
    CSubFrameViewer *GetOwnerFrame() const;
    void SetConfigManager(_USER_PARAM_ *config) { m_config = config; }
    _USER_PARAM_ *GetConfigManager() const { return m_config; }
    // The screen's real-size toolbar record: its "shown" word and the user's buttons, which are
    // appended. False for null.
    bool SetCustomElementRecord(_TOOLBAR_PARAM_ *record);

    // --- toolbar ---
    bool BuildToolbar(bool large);
    bool AddCustomButtons();
    bool AddCustomButton(const _CUSTOM_TOOLBAR_ELEMENT_ *element);
    bool RemoveCustomButton(unsigned id);
    void Relayout();
    CMyToolBar *GetToolBar() const;
    bool IsLargeIcons() const { return m_largeIcons; }

    // --- ExpansiveWindow ---
    QWidget *GetWindow() override { return this; }
    // Refuses a cell without an image, a non-image object and a multi-frame image (with
    // "This multiframe image cannot be displayed to real size."); on any failure while the copy
    // is made the copy is dropped and the answer is false ("Not enough memory..." for lack of
    // memory).
    bool ShowInstance(CUIInstanceViewer *cell) override;
    void ReleaseViewer(QObject *cell) override;
    CUIExpansiveViewer *GetHostedViewer() const override { return m_viewer.data(); }
    CUIInstanceViewer *GetSourceCell() const override;
    int GetSourceViewMode() const override;
    void SetMovable(bool movable) override { SetCaptionDrag(movable); }
    bool RefreshToolbar() override;
    // The hosted cell's interaction mode as of the last command or showing.
    int GetInteractionMode() const { return m_interactionMode; }
    // The text of the mark tool last selected here.
    QString GetMarkText() const { return m_markText; }
    // The image that `image` stands for in the review file: where `image` is the copy a real-size
    // window shows, its source, with every change of the copy written back to it first (the
    // window goes on showing the copy); null when that source has gone. Any other image: itself.
    static CInstance *SourceWrittenBack(const CInstance *image);

    // --- commands, keys, stepping (ui_expansive_window_commands.cpp) ---
    // Every command of the window, its menus and the frame's forwarding: tools and image
    // operations on the hosted cell, the pop-up menus, the zoom ids in the fitted modes only.
    // lParam not 0 takes a family's first entry (marks) or its default (lines, clock faces)
    // without a menu. The mode copy and the toolbar are refreshed after each; always true.
    bool RunCommand(int id, qintptr lParam);
    bool onCommand(int id) override;
    bool updateCommand(int id, platform::CommandState &state) override;
    // WM_COMMAND from the toolbar (a right release on a button: lParam = id | 517 << 16).
    qintptr onMessage(const platform::Message &message) override;
    // Every key while the window is shown (modifier keys aside): true, consumed, whatever it
    // does; false only without a hosted cell.
    bool OnViewerKey(int key, Qt::KeyboardModifiers modifiers = {});
    // 0 previous, 1 next, 2 first, 3 last cell of the source's study view; false when there is
    // none or it is the source.
    bool Step(int which);
    // The work area of the monitor under the cursor, the cursor to the window's centre.
    bool FitToScreen();
    // Back over the owner manager, the cursor to the window's centre.
    bool RestoreWindow();
    // The owner's double-click mode shows the image fitted (3, 4).
    bool IsFittedMode() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void placeAndCentreCursor(const QRect &rect);
    // The source image into the review file after its changes came back.
    void saveSource(CInstance *instance);
    // The measurements shown into the review file once the event under way is over, as a cell's
    // (through SourceWrittenBack).
    void saveShownLater();
    void refreshMode();
    void runCommand(int id, qintptr lParam);
    void userItem(int id, const viewercmd::UserItemCommand &item, qintptr lParam);
    bool selectTool(int mode, const QString &text);
    void showMenu(const MenuSpec &menu);
    CSubFrameViewer *frame() const;

    QPointer<CUIStudyViewerManager> m_owner;
    _USER_PARAM_ *m_config = nullptr;
    _TOOLBAR_PARAM_ *m_record = nullptr;
    QPointer<CMyToolBar> m_toolbar;
    bool m_largeIcons = false;
    QPointer<CUIInstanceViewer> m_source;
    QPointer<CUIExpansiveViewer> m_viewer;
    unsigned m_pendingButton = 0;
    int m_interactionMode = 9;
    QString m_markText;
};

// A user item list's current entry becomes the default style (-1).
void ResetUserItemIndex(int &selectedIndex);

// Has every study viewer manager made from now on make its real-size window.
void RegisterExpansiveWindowFactory();
