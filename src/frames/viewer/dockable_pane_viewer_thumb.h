#pragma once

// Qt
#include <QPointer>
// std
#include <functional>
// Local
#include "ui/my_dockable_pane.h"
#include "view/layout/thumbnail_pane_sink.h"

class CMyViewerManager;
class CUIStudyViewerThumbManager;
class QComboBox;
class QLabel;
class QMainWindow;
class QToolButton;
class QVBoxLayout;
struct _PANE_PARAM_;
struct _VIEWER_FRAME_LAYOUT_;
struct _VIEWER_FRAME_PARAM_;

// The thumbnail pane of one viewer screen: the screen's thumbnail strip under a small toolbar
// for paging ("Previous Page", "Next Page", the page text), "Show All Images", "Show First Image
// on All Series" and the thumbnail layout ("Auto", "1 Layout" to "3 Layouts"). Caption
// "Thumbnail", id 20300. Its docking state lives in the screen's viewer settings
// ("VIEWER_THUMB_PANE_PARAM_%d") and its layout choice is the screen's "RefLayout".
//
// The strip itself is the screen's thumbnail manager (HostThumbnailManager), or any widget handed
// in with the actions the toolbar runs on it; without them the toolbar does nothing. The strip
// asks the pane for toolbar refreshes and its context menu through ThumbnailPaneSink.
// User-interface thread only.
class CDockablePaneViewerThumb : public CMyDockablePane, public ThumbnailPaneSink {
    Q_OBJECT
public:
    // What the toolbar asks of the screen's thumbnail manager.
    struct Actions {
        std::function<void()> previousPage;
        std::function<void()> nextPage;
        std::function<void()> showAllImages;
        std::function<void()> showFirstImageOfAllSeries;
        std::function<void(int layout)> setLayout;
        std::function<int()> layout;
        std::function<QString()> pageText; // "%d of %d"
    };

    static constexpr int kPaneId = 20300;
    static constexpr int kCmdLayout = 20305;
    static constexpr int kCmdShowAll = 20310;
    static constexpr int kCmdShowAllMenu = 20311;
    static constexpr int kCmdShowFirst = 20315;
    static constexpr int kCmdShowFirstMenu = 20316;
    static constexpr int kCmdPreviousPage = 20320;
    static constexpr int kCmdNextPage = 20325;
    static constexpr int kCmdPageText = 20330;
    static constexpr int kMenuToolbar = -101;

    explicit CDockablePaneViewerThumb(int screen = 0, QWidget *parent = nullptr);
    ~CDockablePaneViewerThumb() override;

    int GetScreenIndex() const { return m_screen; }

    // Docks (or floats) the pane in the frame as the screen's saved state says; the settings
    // record is kept (not owned) and written back by SaveState. False without a frame.
    bool CreatePane(QMainWindow *frame, _VIEWER_FRAME_PARAM_ *settings);
    // The thumbnail manager's window (owned by the pane from then on), and its actions.
    void SetThumbnailView(QWidget *view);
    QWidget *GetThumbnailView() const { return m_view; }
    void SetActions(Actions actions);
    // Makes the screen's thumbnail manager inside the pane and drives it from the toolbar; it
    // starts with the screen's saved layout. False when the viewer manager could not make it.
    bool HostThumbnailManager(CMyViewerManager *viewerManager);
    CUIStudyViewerThumbManager *GetThumbnailManager() const;

    // ThumbnailPaneSink
    void OnThumbnailToolbarRefresh() override { UpdateCommands(); }
    void OnThumbnailContextMenu(QPoint global) override { OnShowControlBarMenu(global); }

    // The saved docking state applied to the pane, and the live one written back.
    void LoadState(const _PANE_PARAM_ &state);
    void SaveState(_PANE_PARAM_ &state) const;
    // The live state into the screen's settings (ThumbPane); false without them.
    bool SaveState() override;
    // The side a saved alignment (0x1000 left, 0x2000 top, 0x4000 right, 0x8000 bottom) docks to;
    // bottom for any other value. And back.
    static Qt::DockWidgetArea AreaOfAlignment(int alignment);
    static int AlignmentOfArea(Qt::DockWidgetArea area);

    // The screen's frame layout as the saved pane state gives it: the defaults, the thumbnail size
    // the smaller side of a saved docked rectangle, the position its side (0 left, 1 top, 2 right,
    // 3 bottom; top for an unknown alignment).
    static _VIEWER_FRAME_LAYOUT_ SavedFrameLayout(const _PANE_PARAM_ &state);
    // The pane's part of a frame layout: shown or hidden as ShowThumbnail says, and when shown
    // docked on its side ThumbnailSize wide (or high).
    void ApplyFrameLayout(const _VIEWER_FRAME_LAYOUT_ &layout);

    // The toolbar: shown or hidden (the caption menu's "Toolbar"); hidden gives the strip the
    // whole pane.
    void SetToolbarVisible(bool visible);
    bool IsToolbarVisible() const { return m_toolbarVisible; }
    QWidget *GetToolbar() const { return m_toolbar; }
    // The toolbar's buttons in the large (32 pixels) or small (16) size the "UseLargeToolbar"
    // setting asks of every toolbar; the pane lays itself out again.
    void SetLargeIcons(bool large);
    bool HasLargeIcons() const { return m_largeIcons; }

    // The toolbar's and the caption menu's commands; false for other ids.
    bool OnCommand(int id);
    // The combo and the page text follow the thumbnail manager.
    void UpdateCommands();
    // The caption menu: "Toolbar", the two thumbnail commands, then "Floating" / "Docking".
    MenuSpec BuildControlBarMenu() const override;
    void OnControlBarMenuCommand(int id) override;

private:
    QToolButton *addButton(int id, const QString &text);

    int m_screen = 0;
    _VIEWER_FRAME_PARAM_ *m_settings = nullptr;
    bool m_toolbarVisible = true;
    bool m_largeIcons = false;
    Actions m_actions;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_toolbar = nullptr;
    QLabel *m_pageText = nullptr;
    QComboBox *m_layout = nullptr;
    QPointer<QWidget> m_view;
};
