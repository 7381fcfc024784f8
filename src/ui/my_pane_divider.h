#pragma once

// Qt
#include <QObject>
#include <QPointer>
#include <QSize>
// std
#include <optional>
#include <vector>
// Local
#include "platform/rect.h"
#include "ui/my_visual_manager.h"

class CMyDockablePane;
class QMainWindow;

// How far the divider of docked panes may move, in pixels from where it is (negative: left or
// up). step -1: the divider does not resize in steps.
struct PaneDividerRange {
    int minOffset = 0;
    int maxOffset = 0;
    int step = -1;
    bool operator==(const PaneDividerRange &) const = default;
};

// The parts of a container of panes that its size limit is built from: each side's pane limit
// and sub-container minimum, present only when that part is visible.
struct PaneContainerParts {
    std::optional<QSize> leftPaneLimit, rightPaneLimit;
    std::optional<QSize> leftContainerMin, rightContainerMin;
    bool dividerVisible = false;
    bool dividerHorizontal = false; // the panes lie above one another
    int dividerWidth = 0;
};

// The size limit of a container: without a visible divider the larger of the pane limits, or a
// visible sub-container's minimum (left first); with one, the parts side by side (or stacked)
// plus the divider.
QSize PaneContainerSizeLimit(const PaneContainerParts &parts);

// The range of the default divider of a dock area. Screen coordinates throughout:
// container = the root container's rectangle, containerMin its minimum size, limit its size
// limit, clientArea the frame's area left to the documents, divider the divider's rectangle.
PaneDividerRange PaneDividerOffsets(CMyVisualManagerWindows7Ex::Alignment alignment, const platform::Rect &container,
                                    QSize containerMin, QSize limit, const platform::Rect &clientArea,
                                    const platform::Rect &divider, int step);

// The panes docked in one area of a frame, first to last: the root container of the area's
// default divider.
class CMyPaneContainer {
public:
    explicit CMyPaneContainer(std::vector<CMyDockablePane *> panes, bool stacked, int dividerWidth);
    // The size limit of the visible panes, folded pairwise as neighbours are.
    void GetSizeLimit(QSize &limit) const;
    // The largest minimum size of the visible panes across, their sum along the area.
    QSize GetMinSize() const;
    const std::vector<CMyDockablePane *> &Panes() const { return m_panes; }

private:
    std::vector<CMyDockablePane *> m_panes;
    bool m_stacked = true;
    int m_dividerWidth = 0;
};

// The divider between a dock area and the rest of its frame, and what bounds it.
class CMyPaneDivider {
public:
    CMyPaneDivider(CMyVisualManagerWindows7Ex::Alignment alignment, const platform::Rect &screenRect, int width)
        : m_alignment(alignment)
        , m_rect(screenRect)
        , m_width(width)
    { }
    CMyVisualManagerWindows7Ex::Alignment GetCurrentAlignment() const { return m_alignment; }
    platform::Rect GetWindowRect() const { return m_rect; }
    int GetWidth() const { return m_width; }

private:
    CMyVisualManagerWindows7Ex::Alignment m_alignment;
    platform::Rect m_rect;
    int m_width = 0;
};

// Keeps the dividers of a frame's dock areas within their range: while the user drags one, the
// panes of its area take the range as their minimum and maximum size, and get their own back
// when the drag ends. Qt's docking does the rest (markers, floating, tabs). One per frame,
// owned by it.
class CMyPaneContainerManager : public QObject {
    Q_OBJECT
public:
    explicit CMyPaneContainerManager(QMainWindow *dockSite);

    // The default divider of the area the pane is docked in; nullopt for a floating pane.
    static std::optional<CMyPaneDivider> DefaultDividerOf(const CMyDockablePane *pane);
    // The area's root container.
    static CMyPaneContainer RootContainerOf(const CMyDockablePane *pane);
    // The range of the pane's default divider, from the frame's geometry now.
    PaneDividerRange GetMinMaxOffsets(const CMyDockablePane *pane) const;
    // The pane extent the range allows along the divider's axis: (lowest, highest). A limit of
    // one pixel or less (the default) sets no highest extent.
    std::pair<int, int> ExtentRange(const CMyDockablePane *pane) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CMyDockablePane *paneAtDivider(QPoint windowPos) const;
    void beginDrag(CMyDockablePane *pane);
    void endDrag();

    QPointer<QMainWindow> m_dockSite;
    struct Held {
        QPointer<CMyDockablePane> pane;
        QSize minimum, maximum;
    };
    std::vector<Held> m_held;
};
