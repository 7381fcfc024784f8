#pragma once

// Qt
#include <QRect>
#include <QSize>
// std
#include <vector>

// The arithmetic of the ribbon's layout, free of widgets and elements: panels from their
// elements' sizes, categories from their panels' widths, tabs from their texts' widths. Rects
// are relative to the panel's top-left.
namespace ribbon_layout {

enum class Mode { Large, Intermediate, Compact };

// One element of a panel as the layout sees it: its size in each mode it has.
struct PanelItem {
    QSize large;
    QSize intermediate;
    QSize compact;
    bool hasLarge = false;
    bool hasIntermediate = true;
    bool hasCompact = false;
    Mode initial = Mode::Intermediate;
    bool visible = true;
    bool wholeHeight = false; // stands alone in a column of the full height (separators)
    QSize size(Mode mode) const;
};

struct PanelParams {
    int marginX = 4;
    int marginY = 2;
    int captionHeight = 0;  // the band under the elements with the panel's name
    int captionWidth = 0;   // the name's width: the panel is at least this wide plus the margins
    int collapsedWidth = 0; // the collapsed-panel button's width
};

struct PanelResult {
    bool collapsed = false;
    int width = 0;             // the panel's full width
    std::vector<QRect> rects;  // per item; empty for hidden items and in a collapsed panel
    std::vector<Mode> modes;   // the mode each item ended in
    QRect caption;             // empty when collapsed
};

// Lays the items out column by column in a panel of the given height, as wide as it needs up to
// maxWidth, reducing sizes (runs of three large elements, a large one before an intermediate
// one, intermediate ones to compact) until the columns fit; collapses when nothing reduces.
PanelResult LayoutPanel(const std::vector<PanelItem> &items, const PanelParams &params, int maxWidth, int height);

// The widths the panel can take, widest first, its collapsed width last (absent when the panel
// is never wider than collapsed). The layout at width w (LayoutPanel(..., w, height)) is what a
// category shows for w.
std::vector<int> PanelWidths(const std::vector<PanelItem> &items, const PanelParams &params, int height);

// The height of panels for a category: base rows of the text or small-image height plus 6, at
// least three of them or the collapsed button's height, raised to the tallest element; plus
// twice the vertical margin and 3.
int PanelHeight(int textHeight, int smallImageHeight, int collapsedHeight, int tallestElement, int marginY = 2);

// Which width (index into each panel's PanelWidths list) every panel of a category takes for the
// available width: panels give up width from the right, first down to their narrowest open
// width, then collapse from the right. scroll is set when even that does not fit.
struct CategoryChoice {
    std::vector<int> index;
    int totalWidth = 0;
    bool scroll = false;
};
CategoryChoice ChooseCategoryWidths(const std::vector<std::vector<int>> &panelWidths, int available, int gap = 0);

// Tab widths for the widths of their texts: w + 2 (w / 40) + 28 each; when they do not fit the
// available width, the wide ones share what the narrow ones leave, equally.
struct TabsResult {
    std::vector<int> widths;
    int truncationRatio = 0; // 0 ... 100
};
int FullTabWidth(int textWidth);
TabsResult TabWidths(const std::vector<int> &textWidths, int available);

// Whether a bar of this width hides all its contents.
constexpr bool IsHiddenWidth(int width)
{
    return width < 50;
}

} // namespace ribbon_layout
