/*
 * Moves window state between live Qt frames and the configuration records in memory; nothing here
 * writes a file. Each operation first maps its frame pointer to a record, the study list by
 * identity and the viewer frames by screen index, and a frame that matches neither is refused.
 * Saving runs from the ribbon and panes through the docking bytes to the placement, which is
 * normalised by the window_placement helpers before it is stored. Loading applies only the ribbon
 * and docking part; the placement and the custom icon come in through a separate call.
 */
#include "application/window_state_storage.h"

#include <QDockWidget>
#include <QIcon>
#include <QFileInfo>
#include <QImageReader>
#include <QMainWindow>
#include <QPixmap>

#include <algorithm>
#include <vector>

#include "app/desktop_geometry.h"
#include "app/user_param.h"
#include "application/window_placement.h"
#include "ui/my_dockable_pane.h"
#include "ui/ribbon/my_ribbon_bar.h"

namespace {

// Icon sizes tried, largest first for the big icon and smallest first for the small one.
constexpr int kIconSizes[] = {256, 128, 64, 48, 32, 24, 16};
// The desktop's placement flag for a minimised frame that comes back maximised.
constexpr int kRestoreToMaximized = 2;
// Bounds each index used on ViewerFrames, whatever screen count the frames object reports.
constexpr int kMaxViewerFrames = 4;

platform::Rect toRect(const DesktopRect &r)
{
    return platform::Rect(r.Left, r.Top, r.Right, r.Bottom);
}

// The image of `size` x `size` pixels, else the largest (big) or smallest (small) of all.
QImage pickIcon(const std::vector<QImage> &images, bool big)
{
    // Only an exact square matches, and the first one in the list wins. The pointer refers into
    // `images`, so it holds only while that vector is unchanged.
    const auto sizeAt = [&](int size) -> const QImage * {
        for (const QImage &image : images)
            if (image.width() == size && image.height() == size)
                return &image;
        return nullptr;
    };
    // A listed size wins over a larger unlisted one: from 512, 256 and 16 the big icon is 256 and
    // the small one 16. With only 40 and 20 no listed size matches, and the area comparison below
    // gives 40 and 20.
    if (big) {
        for (const int size : kIconSizes)
            if (const QImage *image = sizeAt(size))
                return *image;
    } else {
        for (auto size = std::rbegin(kIconSizes); size != std::rend(kIconSizes); ++size)
            if (const QImage *image = sizeAt(*size))
                return *image;
    }
    // Widened before multiplying, so that large dimensions cannot overflow an int.
    const auto byArea = [](const QImage &a, const QImage &b) {
        return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
    };
    // Dereferences the result directly, so `images` must not be empty; ApplyCustomIcon returns
    // before calling when nothing was read.
    return big ? *std::max_element(images.begin(), images.end(), byArea)
               : *std::min_element(images.begin(), images.end(), byArea);
}

} // namespace

WindowStateStorage::WindowStateStorage(_USER_CONFIG_DATA_ &config, FrameWindows &frames)
    : m_config(config)
    , m_frames(frames)
{ }

bool WindowStateStorage::LoadState(QMainWindow *frame)
{
    if (!frame)
        return false;
    // The ribbon reads its entry through its frame (the frame kind picks the entry).
    CMyRibbonBar *ribbon = placementOf(frame) ? frame->findChild<CMyRibbonBar *>() : nullptr;
    if (ribbon)
        ribbon->LoadState();
    // Only this step decides the result: false also covers a frame with nothing stored yet, and
    // the floating panes are enabled either way.
    const bool loaded = LoadFrameDockingLayout(frame);
    EnableFloatingPaneFrames(frame);
    return loaded;
}

bool WindowStateStorage::SaveState(QMainWindow *frame)
{
    // Tested before anything is saved, so a frame without records leaves the ribbon and pane
    // entries untouched too.
    if (!frame || !placementOf(frame))
        return false;
    if (CMyRibbonBar *ribbon = frame->findChild<CMyRibbonBar *>())
        ribbon->SaveState();
    const QList<CMyDockablePane *> panes = frame->findChildren<CMyDockablePane *>();
    for (CMyDockablePane *pane : panes)
        pane->SaveState();
    // Its result is not passed on: if Qt returns no bytes, the earlier layout stays and the
    // placement is still stored.
    SaveFrameDockingLayout(frame);
    StoreFramePlacement(frame);
    return true;
}

void WindowStateStorage::OnClosingMainFrame(QMainWindow *)
{
    for (int screen = 0; screen < std::min(m_frames.screenCount(), kMaxViewerFrames); ++screen)
        if (QMainWindow *viewer = m_frames.viewerFrame(screen))
            SaveState(viewer);
    if (QMainWindow *studyList = m_frames.studyListFrame())
        SaveState(studyList);
}

bool WindowStateStorage::ReloadWindowPlacement(QMainWindow *frame)
{
    if (!frame)
        return false;
    ApplyCustomIcon(frame);
    if (frame == m_frames.studyListFrame()) {
        const _WINDOW_PLACEMENT_PARAM_ &placement = m_config.Worklist.Placement;
        if (IsStudyListPlacementApplied(placement)) {
            // Both states are cleared first so that the rectangle is set on a normal window.
            // Maximising afterwards leaves that rectangle as the one the frame returns to.
            frame->setWindowState(frame->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
            // Without a usable rectangle the frame keeps its current geometry, and the maximised
            // state below is still applied.
            if (const auto rect = VisibleRestoredRect(StoredNormalRect(placement), CurrentDesktopGeometry()))
                frame->setGeometry(rect->toQRect());
            if (placement.ShowCmd == show_command::Maximized)
                frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
        }
        // True means the frame is known, even when its stored placement was not applied.
        return true;
    }
    return viewerScreenOf(frame) >= 0;
}

bool WindowStateStorage::StoreFrameWindowPlacement(QWidget *frame, const platform::Rect &restored,
                                                   const platform::Rect &workArea, int flags, int showCmd)
{
    if (!frame)
        return false;
    const platform::Rect windowRect = platform::Rect::fromQRect(frame->geometry());
    if (frame == m_frames.studyListFrame()) {
        _WINDOW_PLACEMENT_PARAM_ &placement = m_config.Worklist.Placement;
        // The rectangle is worked out from the old record as an argument, before StorePlacement
        // overwrites that same record.
        StorePlacement(placement, PlacementRectToStore(placement, restored, showCmd, windowRect), workArea, flags,
                       showCmd);
        return true;
    }
    const int screen = viewerScreenOf(frame);
    // Must come before the array access below, since an unknown frame gives -1.
    if (screen < 0)
        return false;
    QWidget *outer = m_frames.mainViewerWindow();
    // Done before the outer window's geometry and maximised state are read further down.
    if (outer && outer->isMinimized())
        m_frames.bringMainViewerToFront();
    _WINDOW_PLACEMENT_PARAM_ &placement = m_config.ViewerFrames[screen].Placement;
    StorePlacement(placement, PlacementRectToStore(placement, restored, showCmd, windowRect), workArea, flags, showCmd);
    // With two or more screens ViewerSuperFrame keeps what it held before.
    if (m_frames.screenCount() == 1 && screen == 0 && outer) {
        const platform::Rect rect = OuterViewerRectToStore(platform::Rect::fromQRect(outer->geometry()),
                                                           m_config.MinTrackSize.Width, m_config.MinTrackSize.Height);
        StoreOuterViewerPlacement(m_config.ViewerSuperFrame, rect, outer->isMaximized());
    }
    return true;
}

bool WindowStateStorage::ApplyCustomIcon(QWidget *frame)
{
    // A reader of a missing file would load every image format plug-in looking for it.
    const QString path = QStringLiteral("#Custom/Viewer.ico");
    if (!QFileInfo::exists(path))
        return false;
    QImageReader reader(path);
    std::vector<QImage> images;
    // Qt reports 0 when a format cannot tell its image count, so at least one read is tried.
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        // A failed jump is tolerated for image 0, as some formats cannot jump at all. Later it
        // ends the loop: failing at index 2 keeps images 0 and 1.
        if (!reader.jumpToImage(i) && i > 0)
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            images.push_back(image);
    }
    if (images.empty())
        return false;
    // Reached only once an image has been read, so an unreadable file leaves the background as it
    // was.
    m_frames.switchOffEmptyViewerBackground();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(pickIcon(images, true)));
    icon.addPixmap(QPixmap::fromImage(pickIcon(images, false)));
    if (frame)
        frame->setWindowIcon(icon);
    // Done even when `frame` is null.
    if (QWidget *outer = m_frames.mainViewerWindow())
        outer->setWindowIcon(icon);
    return true;
}

bool WindowStateStorage::LoadFrameDockingLayout(QMainWindow *frame)
{
    const _PANE_LAYOUT_DATA_ *block = paneLayoutOf(frame);
    if (!block || block->Data.isEmpty())
        return false;
    // A block Qt cannot read is refused whole: the frame keeps its default layout.
    return frame->restoreState(block->Data);
}

bool WindowStateStorage::SaveFrameDockingLayout(QMainWindow *frame)
{
    _PANE_LAYOUT_DATA_ *block = paneLayoutOf(frame);
    if (!block)
        return false;
    const QByteArray bytes = frame->saveState();
    // An empty result must not replace a layout stored earlier.
    if (bytes.isEmpty())
        return false;
    block->Data = bytes;
    return true;
}

void WindowStateStorage::EnableFloatingPaneFrames(QMainWindow *frame)
{
    if (!frame)
        return;
    const QList<QDockWidget *> panes = frame->findChildren<QDockWidget *>();
    // Docked panes are left as they are, even when disabled.
    for (QDockWidget *pane : panes)
        if (pane->isFloating() && !pane->isEnabled())
            pane->setEnabled(true);
}

bool WindowStateStorage::StoreFramePlacement(QWidget *frame)
{
    if (!frame)
        return false;
    const bool minimized = frame->isMinimized();
    const bool maximized = frame->windowState().testFlag(Qt::WindowMaximized);
    const int showCmd
        = minimized ? show_command::Minimized : (maximized ? show_command::Maximized : show_command::Normal);
    // Qt keeps the maximised flag while a window is minimised. Such a frame gives the Minimized
    // command with flags 2, one minimised from normal size gives flags 0.
    const int flags = minimized && maximized ? kRestoreToMaximized : 0;
    // A child frame (a viewer frame inside the outer viewer window) has no separate normal geometry.
    QRect normal = frame->isWindow() ? frame->normalGeometry() : frame->geometry();
    // Qt can have no normal geometry for a window, for instance before it is first shown; the
    // current geometry then stands in.
    if (normal.isEmpty())
        normal = frame->geometry();
    return StoreFrameWindowPlacement(frame, platform::Rect::fromQRect(normal),
                                     toRect(CurrentDesktopGeometry().WorkArea), flags, StorableShowCommand(showCmd));
}

int WindowStateStorage::viewerScreenOf(const QWidget *frame) const
{
    // A viewer frame that does not exist is null as well, so a null argument would otherwise match
    // its screen.
    if (!frame)
        return -1;
    for (int screen = 0; screen < std::min(m_frames.screenCount(), kMaxViewerFrames); ++screen)
        if (m_frames.viewerFrame(screen) == frame)
            return screen;
    return -1;
}

// The pointer refers into the configuration itself, so writing through it changes the stored
// record; the caller does not own it.
_PANE_LAYOUT_DATA_ *WindowStateStorage::paneLayoutOf(const QWidget *frame) const
{
    if (!frame)
        return nullptr;
    if (frame == m_frames.studyListFrame())
        return &m_config.Worklist.PaneLayout;
    const int screen = viewerScreenOf(frame);
    return screen < 0 ? nullptr : &m_config.ViewerFrames[screen].PaneLayout;
}

// LoadState and SaveState use this only as a test of whether the frame has records.
_WINDOW_PLACEMENT_PARAM_ *WindowStateStorage::placementOf(const QWidget *frame) const
{
    if (!frame)
        return nullptr;
    if (frame == m_frames.studyListFrame())
        return &m_config.Worklist.Placement;
    const int screen = viewerScreenOf(frame);
    return screen < 0 ? nullptr : &m_config.ViewerFrames[screen].Placement;
}
