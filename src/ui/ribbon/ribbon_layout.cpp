/*
 * Turns plain sizes into ribbon geometry and keeps no state between calls. A panel is laid out by
 * trial: its items are placed in columns in their current modes, and while the result is too tall
 * or too wide, something is made smaller and everything is placed again. Repeating this with
 * falling widths gives the widths a panel can take, and the category step picks one entry from
 * each such list. Tab widths are worked out separately.
 */
#include "ui/ribbon/ribbon_layout.h"

// std
#include <algorithm>
#include <numeric>

namespace ribbon_layout {

// A mode the item lacks falls back to the intermediate size. If that was never set it is empty,
// and place() then skips the item.
QSize PanelItem::size(Mode mode) const
{
    switch (mode) {
    case Mode::Large: return hasLarge ? large : intermediate;
    case Mode::Compact: return hasCompact ? compact : intermediate;
    default: return intermediate;
    }
}

namespace {

struct Placement {
    bool fits = false;
    bool collapse = false;
    int right = 0; // right edge of the content
    std::vector<QRect> rects;
};

// Fills columns top to bottom, then left to right. With height 73, no caption and marginY 2,
// bottom is 71: three items 22 high end at 68, and a fourth would reach 90, so it opens a new
// column.
Placement place(const std::vector<PanelItem> &items, const std::vector<Mode> &modes, const PanelParams &p,
                int maxWidth, int height)
{
    Placement out;
    out.rects.assign(items.size(), QRect());
    const int bottom = height - p.captionHeight - p.marginY; // elements end above the caption
    int x = p.marginX;
    int y = p.marginY;
    int columnWidth = 0;
    bool columnEmpty = true;
    auto closeColumn = [&] {
        if (!columnEmpty)
            x += columnWidth + p.marginX;
        y = p.marginY;
        columnWidth = 0;
        columnEmpty = true;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PanelItem &item = items[i];
        const QSize s = item.size(modes[i]);
        if (!item.visible || s.isEmpty())
            continue;
        // Closing the open column first and then moving x past this item makes whatever follows
        // start at the top of a new column.
        if (item.wholeHeight) {
            closeColumn();
            out.rects[i] = QRect(x, p.marginY, s.width(), std::max(0, bottom - p.marginY));
            x += s.width() + p.marginX;
            // QRect::right() is the last pixel inside the rectangle, while out.right is the edge
            // just past it.
            out.right = std::max(out.right, out.rects[i].right() + 1);
            continue;
        }
        if (y + s.height() > bottom) {
            // The item is too tall even for an empty column. LayoutPanel first tries smaller modes
            // and collapses the panel only when no reduction is left.
            if (columnEmpty) {
                out.collapse = true;
                return out;
            }
            closeColumn();
            if (y + s.height() > bottom) {
                out.collapse = true;
                return out;
            }
        }
        out.rects[i] = QRect(x, y, s.width(), s.height());
        y += s.height();
        columnWidth = std::max(columnWidth, s.width());
        columnEmpty = false;
        out.right = std::max(out.right, x + columnWidth);
    }
    out.fits = out.right + p.marginX <= maxWidth;
    return out;
}

// One reduction step; false when nothing can be reduced.
bool reduce(const std::vector<PanelItem> &items, std::vector<Mode> &modes)
{
    // Whole-height items are left out, so large items on both sides of a separator still count as
    // neighbours.
    std::vector<std::size_t> visible;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].visible && !items[i].wholeHeight)
            visible.push_back(i);
    if (visible.empty())
        return false;
    auto reducibleLarge = [&](std::size_t i) {
        return modes[i] == Mode::Large && items[i].hasLarge && items[i].hasIntermediate;
    };
    // A run of three neighbouring large elements (fewer in a small panel), from the end.
    const std::size_t run = visible.size() < 4 ? visible.size() : 3;
    // With five large items the first call makes the last three intermediate, the second call the
    // second item (by the next rule), and the third call the first item. run is at least 1, so the
    // unsigned end cannot wrap.
    for (std::size_t end = visible.size(); end >= run; --end) {
        bool all = true;
        for (std::size_t k = end - run; k < end; ++k)
            all = all && reducibleLarge(visible[k]);
        if (all) {
            for (std::size_t k = end - run; k < end; ++k)
                modes[visible[k]] = Mode::Intermediate;
            return true;
        }
    }
    // A large element before an intermediate one.
    for (std::size_t k = visible.size() <= 2 ? 0 : 1; k + 1 < visible.size(); ++k) {
        if (reducibleLarge(visible[k]) && modes[visible[k + 1]] == Mode::Intermediate) {
            modes[visible[k]] = Mode::Intermediate;
            return true;
        }
    }
    // Any large element left.
    for (std::size_t i : visible) {
        if (reducibleLarge(i)) {
            modes[i] = Mode::Intermediate;
            return true;
        }
    }
    // An intermediate element that has a compact form.
    for (std::size_t i : visible) {
        if (modes[i] == Mode::Intermediate && items[i].hasCompact) {
            modes[i] = Mode::Compact;
            return true;
        }
    }
    return false;
}

} // namespace

PanelResult LayoutPanel(const std::vector<PanelItem> &items, const PanelParams &p, int maxWidth, int height)
{
    PanelResult result;
    result.modes.resize(items.size());
    // An item that starts large without having a large size is set to intermediate; left large,
    // reduce() could never bring it to compact.
    for (std::size_t i = 0; i < items.size(); ++i)
        result.modes[i] = items[i].hasLarge || items[i].initial != Mode::Large ? items[i].initial : Mode::Intermediate;
    const bool anyVisible = std::any_of(items.begin(), items.end(), [](const PanelItem &i) { return i.visible; });
    if (!anyVisible) {
        result.rects.assign(items.size(), QRect());
        result.width = p.collapsedWidth + p.marginX;
        result.caption = QRect(0, height - p.captionHeight - 1, result.width, p.captionHeight + 1);
        return result;
    }
    // The loop ends because each successful reduce() lowers at least one mode and none is raised
    // again.
    for (;;) {
        Placement placed = place(items, result.modes, p, maxWidth, height);
        if (!placed.collapse && placed.fits) {
            result.rects = std::move(placed.rects);
            int content = placed.right - p.marginX;
            int width = std::max(content + 2 * p.marginX, p.collapsedWidth + p.marginX);
            // With captionWidth 80, marginX 4 and width 60, the panel becomes 88 wide and the
            // content moves right by 14.
            if (p.captionWidth + 2 * p.marginX > width) {
                // Narrower than the caption: centre the content under it.
                const int shift = (p.captionWidth + 2 * p.marginX - width) / 2;
                for (QRect &r : result.rects)
                    if (!r.isEmpty())
                        r.translate(shift, 0);
                width = p.captionWidth + 2 * p.marginX;
            }
            // place() tested the content alone, so the caption or the collapsedWidth minimum can
            // still exceed maxWidth. Smaller modes do not lower either of them, so the panel then
            // ends up collapsed.
            if (width > maxWidth) {
                if (!reduce(items, result.modes))
                    break;
                continue;
            }
            result.width = width;
            if (p.captionHeight > 0)
                result.caption = QRect(0, height - p.captionHeight - 1, width, p.captionHeight + 1);
            return result;
        }
        if (!reduce(items, result.modes))
            break;
    }
    result.collapsed = true;
    result.width = p.collapsedWidth;
    result.rects.assign(items.size(), QRect());
    return result;
}

std::vector<int> PanelWidths(const std::vector<PanelItem> &items, const PanelParams &p, int height)
{
    std::vector<int> widths;
    int available = 32767;
    int last = -1;
    while (available > 2 * p.marginX) {
        const PanelResult r = LayoutPanel(items, p, available, height);
        if (r.collapsed)
            break;
        // After each new width the next offer is one pixel narrower, which forces a further
        // reduction, so the list falls strictly.
        if (last < 0 || r.width < last) {
            if (r.width <= p.collapsedWidth) {
                if (widths.empty())
                    return {r.width};
                break;
            }
            widths.push_back(r.width);
            last = r.width;
            available = r.width - 1;
        } else {
            // A panel without visible items reports the same width whatever it is offered, so the
            // offer shrinks until the loop condition ends the search.
            available -= 16;
        }
    }
    widths.push_back(p.collapsedWidth);
    return widths;
}

int PanelHeight(int textHeight, int smallImageHeight, int collapsedHeight, int tallestElement, int marginY)
{
    // Text 15 and images 16 high give rows of 22; three rows make 66, and with nothing taller and
    // marginY 2 the result is 73.
    const int row = std::max(textHeight, smallImageHeight) + 6;
    const int content = std::max({3 * row, collapsedHeight, tallestElement});
    return content + 2 * marginY + 3;
}

CategoryChoice ChooseCategoryWidths(const std::vector<std::vector<int>> &panelWidths, int available, int gap)
{
    CategoryChoice c;
    c.index.assign(panelWidths.size(), 0);
    auto total = [&] {
        int sum = 0;
        for (std::size_t i = 0; i < panelWidths.size(); ++i)
            sum += panelWidths[i].empty() ? 0 : panelWidths[i][std::size_t(c.index[i])] + gap;
        return sum;
    };
    // Each pass moves one panel one entry down its list. For {200, 150, 60} and {180, 60} with 300
    // available and no gap, 380 becomes 330 by taking 150 on the left, then 210 by collapsing the
    // right panel.
    while (total() > available) {
        bool stepped = false;
        // Open widths first, from the right.
        for (std::size_t k = panelWidths.size(); k-- > 0 && !stepped;) {
            // The last entry is the collapsed width, so + 2 stops at the narrowest open one.
            if (c.index[k] + 2 < int(panelWidths[k].size())) {
                ++c.index[k];
                stepped = true;
            }
        }
        // Then collapse from the right.
        for (std::size_t k = panelWidths.size(); k-- > 0 && !stepped;) {
            if (c.index[k] + 1 < int(panelWidths[k].size())) {
                ++c.index[k];
                stepped = true;
            }
        }
        if (!stepped) {
            c.scroll = true;
            break;
        }
    }
    c.totalWidth = total();
    return c;
}

int FullTabWidth(int w)
{
    // The division drops its remainder: 39 gives 67, 40 gives 70.
    return w + 2 * (w / 40) + 28;
}

TabsResult TabWidths(const std::vector<int> &textWidths, int available)
{
    TabsResult r;
    for (int w : textWidths)
        r.widths.push_back(FullTabWidth(w));
    const int full = std::accumulate(r.widths.begin(), r.widths.end(), 0);
    if (full <= available || r.widths.empty())
        return r;
    available = std::max(0, available);
    // Narrow tabs keep their width; the others share the rest equally.
    std::vector<int> order(r.widths.size());
    std::iota(order.begin(), order.end(), 0);
    // Ascending order lets each narrow tab hand its unused share to the wider ones. Full widths
    // 48, 132 and 238 in 300: 48 stays, leaving 252 for two tabs, which get 126 each.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return r.widths[a] < r.widths[b]; });
    int left = available;
    std::size_t remaining = order.size();
    for (int i : order) {
        const int share = left / int(remaining);
        if (r.widths[std::size_t(i)] > share)
            r.widths[std::size_t(i)] = share;
        left -= r.widths[std::size_t(i)];
        --remaining;
    }
    // The percentage cut from the full width: 300 of 418 gives 29.
    r.truncationRatio = std::clamp(100 - available * 100 / full, 0, 100);
    return r;
}

} // namespace ribbon_layout
