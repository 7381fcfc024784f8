// Self
#include "view/cell/cell_text_layout.h"

// std
#include <algorithm>
#include <set>
#include <tuple>
// Local
#include "app/image_layouts.h"
#include "platform/graphics.h"
#include "view/cell/overlay_geometry.h"

namespace celltext {

namespace {

bool isTopCode(int code)
{
    return code == 0 || code == 2 || code == 4;
}

} // namespace

int LineRank(std::uint32_t tag, bool labelled, bool blank)
{
    if (blank)
        return kBlank;
    switch (tag) {
    case 0x00100010: // patient's name
        return kName;
    case 0x00100020: // patient ID
        return kPatientId;
    case 0x00200013: // image number
        return kImageNumber;
    case pseudo_tag::WindowCenter:
    case pseudo_tag::WindowWidth:
    case pseudo_tag::WindowLevel:
        return kWindow;
    case pseudo_tag::DisplayZoom:
        return kZoom;
    case pseudo_tag::SpecifiedImageHeight:
    case pseudo_tag::ReversedImage:
    case pseudo_tag::ImageFilter:
    case 0x00200010: // study ID
    case 0x00200011: // series number (shown before, with its image number)
    case 0x00321032: // requesting physician
    case 0x00321060: // requested procedure
        return kStudy;
    case pseudo_tag::Histogram:
        return kAcquisition;
    case 0x00080070: // manufacturer
    case 0x00080080: // institution
    case 0x00080081: // its address
    case 0x00081010: // station
    case 0x00081040: // department
    case 0x00081090: // model
    case 0x00181000: // device serial number
    case 0x00181020: // software versions
        return kLast;
    default:
        break;
    }
    const std::uint32_t group = tag >> 16, element = tag & 0xFFFF;
    if (group == 0x0010)
        return kStudy;
    if (group == 0x0008) {
        // Dates and times, accession, modality, physicians and descriptions.
        const bool when = element >= 0x0020 && element <= 0x0035;
        const bool what = element == 0x0050 || element == 0x0060 || element == 0x0090 || element == 0x1030
            || element == 0x103E || element == 0x1050 || element == 0x1060;
        if (when || what)
            return kStudy;
    }
    return labelled ? kAcquisition : kLast;
}

int LineGroup(std::uint32_t tag)
{
    switch (tag) {
    case pseudo_tag::WindowCenter:
    case pseudo_tag::WindowWidth:
        return kWindowGroup;
    case 0x00180080: // repetition time
    case 0x00180081: // echo time
        return kRepetitionEcho;
    case 0x00180060: // tube voltage
    case 0x00181152: // exposure in mAs
    case 0x00181153: // exposure in µAs
        return kTubeExposure;
    case 0x00200011: // series number
    case 0x00200013: // image number
        return kSeriesImage;
    default:
        return kAlone;
    }
}

bool OnOneLine(int group)
{
    return group == kWindowGroup || group == kSeriesImage;
}

QRect TextBox(QPoint at, unsigned align, QSize extent)
{
    int left = at.x(), top = at.y();
    if ((align & platform::TaCenter) == platform::TaCenter)
        left -= extent.width() / 2;
    else if ((align & platform::TaCenter) == platform::TaRight)
        left -= extent.width();
    if ((align & platform::TaBottom) == platform::TaBottom)
        top -= extent.height();
    // The outline reaches a pixel past the letters on every side (and its outer ring a pixel
    // further, dark over the image, where nothing else is written).
    return QRect(left - 1, top - 1, extent.width() + 2, extent.height() + 2);
}

namespace {

// One row of a corner: a line, or the lines of a group written on one line (indices in the
// corner's list, in list order).
using Row = std::vector<int>;

struct Stack {
    std::vector<Shown> shown; // in list order
    int flowed = 0;           // rows that continue past a fixed box
};

// The places of the rows of one corner (in list order), stacked from its edge; a row that would
// meet a fixed box continues past it, away from the corner's edge.
Stack stack(const platform::Rect &area, const Corner &corner, const std::vector<Row> &rows, int side, int closeWidth,
            const std::vector<QRect> &fixed)
{
    Stack out;
    const int m = 1;
    const int n = int(rows.size());
    const bool top = isTopCode(corner.code);
    const auto metFixed = [&](const QRect &box) -> const QRect * {
        for (const QRect &f : fixed)
            if (f.intersects(box))
                return &f;
        return nullptr;
    };
    // From the corner's edge: down from the top, up from the bottom.
    int edge = top ? area.top + m + corner.markHeight : area.bottom - m;
    for (int step = 0; step < n; ++step) {
        const int k = top ? step : n - 1 - step;
        const Row &row = rows[size_t(k)];
        QSize extent(corner.space * (int(row.size()) - 1), 0);
        for (const int i : row) {
            const QSize e = corner.lines[size_t(i)].extent;
            extent = QSize(extent.width() + e.width(), std::max(extent.height(), e.height()));
        }
        const int h = extent.height();
        const Line &first = corner.lines[size_t(row.front())];
        // The anchor's x and alignment as the position code gives them (the close button
        // shortens the first row); its y from the rows stacked so far.
        const overlay::TextPlace place = overlay::cornerTextPlace(corner.code, area, k, n, h, corner.markHeight, side,
                                                                  closeWidth);
        QPoint at;
        unsigned align = 0;
        if (first.atLeft) {
            at = QPoint(area.left + m, edge);
            align = platform::TaLeft | platform::TaTop;
        } else {
            align = place.align;
            at = QPoint(place.at.x(), edge);
        }
        QRect box = TextBox(at, align, extent);
        bool moved = false;
        // Past what stands in the way, while the area lasts (each step moves away from the edge).
        while (const QRect *f = metFixed(box)) {
            const int next = top ? f->bottom() + 2 : f->top() - 1;
            if (top ? next >= area.bottom : next < area.top)
                break;
            at.setY(next);
            box = TextBox(at, align, extent);
            moved = true;
        }
        out.flowed += moved ? 1 : 0;
        edge = top ? at.y() + h : at.y() - h;
        if (row.size() == 1) {
            out.shown.push_back({row.front(), at, align, box});
            continue;
        }
        // Side by side from the row's left edge, each at the row's height.
        const unsigned vertical = align & platform::TaBottom;
        int x = box.left() + 1;
        for (const int i : row) {
            const QSize e = corner.lines[size_t(i)].extent;
            Shown s;
            s.line = i;
            s.align = platform::TaLeft | vertical;
            s.at = QPoint(x, at.y());
            s.box = TextBox(s.at, s.align, e);
            out.shown.push_back(s);
            x += e.width() + corner.space;
        }
    }
    std::sort(out.shown.begin(), out.shown.end(), [](const Shown &a, const Shown &b) { return a.line < b.line; });
    return out;
}

// Lines shown or left out together: a line alone, or the lines of a group (the first line of
// each attribute of the group in the cell).
struct Unit {
    int rank = kBlank;
    int index = 0;  // of its first line, for the order within a rank
    int corner = 0;
    int group = kAlone;
    std::vector<std::pair<int, int>> lines; // corner, index
};

std::vector<Unit> unitsOf(const std::array<Corner, 4> &corners)
{
    std::vector<Unit> units;
    std::vector<std::pair<int, size_t>> groups; // group number, unit
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < int(corners[size_t(c)].lines.size()); ++i) {
            const Line &line = corners[size_t(c)].lines[size_t(i)];
            const int group = line.rank == kBlank ? kAlone : LineGroup(line.tag);
            Unit *unit = nullptr;
            if (group != kAlone) {
                const auto it = std::find_if(groups.begin(), groups.end(),
                                             [&](const std::pair<int, size_t> &g) { return g.first == group; });
                if (it != groups.end()) {
                    Unit &joined = units[it->second];
                    // A second line of an attribute of the group is a line of its own, which the
                    // cell does not write again.
                    const bool again = std::any_of(joined.lines.begin(), joined.lines.end(), [&](const auto &l) {
                        return corners[size_t(l.first)].lines[size_t(l.second)].tag == line.tag;
                    });
                    if (!again)
                        unit = &joined;
                } else {
                    groups.emplace_back(group, units.size());
                }
            }
            if (!unit) {
                units.push_back({line.rank, i, c, group, {}});
                unit = &units.back();
            }
            unit->rank = std::min(unit->rank, line.rank);
            unit->lines.emplace_back(c, i);
        }
    }
    std::stable_sort(units.begin(), units.end(), [](const Unit &a, const Unit &b) {
        return std::tie(a.rank, a.index, a.corner) < std::tie(b.rank, b.index, b.corner);
    });
    return units;
}

// Where a row goes among the rows of a corner: by its first line.
void insertRow(std::vector<Row> &rows, Row row)
{
    const auto at = std::upper_bound(rows.begin(), rows.end(), row.front(),
                                     [](int line, const Row &r) { return line < r.front(); });
    rows.insert(at, std::move(row));
}

// One layout of the cell's lines. `oneLineFirst`: the groups that may be written on one line are,
// wherever that fits. `keepLeftOut`: set when a line of the first rank was left out;
// `groupsApart`: when a group that may be written on one line was written one line below the
// other.
Layout layoutPass(const platform::Rect &area, const std::array<Corner, 4> &corners, const std::vector<QRect> &fixed,
                  int side, int closeWidth, const std::vector<std::vector<QRect>> &bar, bool oneLineFirst,
                  bool *keepLeftOut, bool *groupsApart)
{
    Layout out;
    std::array<std::vector<Row>, 4> rows;
    std::array<int, 4> flowed {};
    const QRect room = area.toQRect();
    std::vector<QRect> kept = fixed;
    std::set<std::uint32_t> written;
    // Whether the lines of corner c lie in the room clear of the fixed boxes, the scale bar taken
    // and the other corners' lines.
    const auto clear = [&](const std::array<std::vector<Shown>, 4> &shown, int c) {
        for (const Shown &s : shown[size_t(c)]) {
            if (!room.contains(s.box))
                return false;
            for (const QRect &f : kept)
                if (f.intersects(s.box))
                    return false;
            for (int other = 0; other < 4; ++other) {
                if (other == c)
                    continue;
                for (const Shown &o : shown[size_t(other)])
                    if (o.box.intersects(s.box))
                        return false;
            }
        }
        return true;
    };
    bool barChosen = bar.empty();
    const auto chooseBar = [&]() {
        barChosen = true;
        for (size_t k = 0; k < bar.size(); ++k) {
            const bool fits = std::all_of(bar[k].begin(), bar[k].end(), [&](const QRect &b) {
                if (!room.contains(b))
                    return false;
                for (const QRect &f : kept)
                    if (f.intersects(b))
                        return false;
                for (const std::vector<Shown> &lines : out.lines)
                    for (const Shown &s : lines)
                        if (s.box.intersects(b))
                            return false;
                return true;
            });
            if (fits) {
                out.bar = int(k);
                kept.insert(kept.end(), bar[k].begin(), bar[k].end());
                return;
            }
        }
    };
    // The cell with a unit's lines added, apart or on one line.
    struct Trial {
        bool fits = false;
        bool flowedMore = false; // a row now continues past a fixed box that did not before
        std::array<std::vector<Row>, 4> rows;
        std::array<int, 4> flowed {};
        std::array<std::vector<Shown>, 4> shown;
    };
    const auto tryUnit = [&](const Unit &unit, bool oneLine) {
        Trial t;
        t.rows = rows;
        t.flowed = flowed;
        t.shown = out.lines;
        std::array<bool, 4> changed {};
        if (oneLine) {
            Row row;
            for (const auto &l : unit.lines)
                row.push_back(l.second);
            std::sort(row.begin(), row.end());
            insertRow(t.rows[size_t(unit.lines.front().first)], std::move(row));
            changed[size_t(unit.lines.front().first)] = true;
        } else {
            for (const auto &[c, i] : unit.lines) {
                insertRow(t.rows[size_t(c)], Row {i});
                changed[size_t(c)] = true;
            }
        }
        for (int c = 0; c < 4; ++c) {
            if (!changed[size_t(c)])
                continue;
            Stack s = stack(area, corners[size_t(c)], t.rows[size_t(c)], side, closeWidth, fixed);
            t.flowedMore = t.flowedMore || s.flowed > flowed[size_t(c)];
            t.flowed[size_t(c)] = s.flowed;
            t.shown[size_t(c)] = std::move(s.shown);
        }
        t.fits = true;
        for (int c = 0; c < 4 && t.fits; ++c)
            if (changed[size_t(c)])
                t.fits = clear(t.shown, c);
        return t;
    };
    for (const Unit &unit : unitsOf(corners)) {
        if (!barChosen && unit.rank > kKeep)
            chooseBar();
        const bool again = std::any_of(unit.lines.begin(), unit.lines.end(), [&](const auto &l) {
            const Line &line = corners[size_t(l.first)].lines[size_t(l.second)];
            return line.rank != kBlank && written.count(line.tag) > 0;
        });
        if (again)
            continue;
        // A group one below the other where its corner has room for that; on one line where it
        // would have to continue past a fixed box, or does not fit at all.
        const bool oneLine = OnOneLine(unit.group) && unit.lines.size() > 1
            && std::all_of(unit.lines.begin(), unit.lines.end(),
                           [&](const auto &l) { return l.first == unit.lines.front().first; });
        Trial joined, apart;
        Trial *taken = nullptr;
        if (oneLine && oneLineFirst) {
            joined = tryUnit(unit, true);
            taken = joined.fits ? &joined : nullptr;
        }
        if (!taken) {
            apart = tryUnit(unit, false);
            taken = apart.fits && (!apart.flowedMore || !oneLine || oneLineFirst) ? &apart : nullptr;
        }
        if (!taken && oneLine && !oneLineFirst) {
            joined = tryUnit(unit, true);
            taken = joined.fits ? &joined : apart.fits ? &apart : nullptr;
        }
        if (!taken) {
            if (unit.rank <= kKeep)
                *keepLeftOut = true;
            continue;
        }
        if (oneLine && taken == &apart)
            *groupsApart = true;
        rows = std::move(taken->rows);
        flowed = taken->flowed;
        out.lines = std::move(taken->shown);
        for (const auto &[c, i] : unit.lines) {
            const Line &line = corners[size_t(c)].lines[size_t(i)];
            if (line.rank != kBlank)
                written.insert(line.tag);
        }
    }
    if (!barChosen)
        chooseBar();
    return out;
}

} // namespace

Layout LayoutCorners(const platform::Rect &area, const std::array<Corner, 4> &corners, const std::vector<QRect> &fixed,
                     int side, int closeWidth, const std::vector<std::vector<QRect>> &bar)
{
    if (area.isEmpty())
        return Layout();
    bool keepLeftOut = false, groupsApart = false;
    Layout out = layoutPass(area, corners, fixed, side, closeWidth, bar, false, &keepLeftOut, &groupsApart);
    // Where a line of the first rank was left out, the groups that may be written on one line
    // are, where that shows more (the window on one line makes room for the zoom below it).
    if (keepLeftOut && groupsApart) {
        Layout joined = layoutPass(area, corners, fixed, side, closeWidth, bar, true, &keepLeftOut, &groupsApart);
        if (ShowsMore(corners, joined.lines, out.lines))
            return joined;
    }
    return out;
}

bool ShowsMore(const std::array<Corner, 4> &corners, const std::array<std::vector<Shown>, 4> &a,
               const std::array<std::vector<Shown>, 4> &b)
{
    const auto counts = [&](const std::array<std::vector<Shown>, 4> &layout) {
        std::array<int, kBlank + 1> n {};
        for (int c = 0; c < 4; ++c)
            for (const Shown &s : layout[size_t(c)])
                ++n[size_t(std::clamp(corners[size_t(c)].lines[size_t(s.line)].rank, 0, int(kBlank)))];
        return n;
    };
    return counts(a) > counts(b);
}

} // namespace celltext
