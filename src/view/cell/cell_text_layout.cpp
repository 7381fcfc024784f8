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
    case 0x00100020: // patient ID
    case 0x00200013: // image number
    case pseudo_tag::WindowCenter:
    case pseudo_tag::WindowWidth:
    case pseudo_tag::WindowLevel:
    case pseudo_tag::DisplayZoom:
        return kKeep;
    case pseudo_tag::SpecifiedImageHeight:
    case pseudo_tag::ReversedImage:
    case pseudo_tag::ImageFilter:
    case 0x00200010: // study ID
    case 0x00200011: // series number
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
        return 1;
    case 0x00180080: // repetition time
    case 0x00180081: // echo time
        return 2;
    case 0x00180060: // tube voltage
    case 0x00181152: // exposure in mAs
    case 0x00181153: // exposure in µAs
        return 3;
    default:
        return 0;
    }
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

// The places of the chosen lines of one corner (indices in list order), stacked from its edge.
std::vector<Shown> stack(const platform::Rect &area, const Corner &corner, const std::vector<int> &chosen, int side,
                         int closeWidth)
{
    std::vector<Shown> out;
    out.reserve(chosen.size());
    const int m = 1;
    const int n = int(chosen.size());
    const bool top = isTopCode(corner.code);
    int y = top ? area.top + m + corner.markHeight : area.bottom - m;
    if (!top) {
        // The last line ends on the bottom edge: start from the height of all.
        for (const int i : chosen)
            y -= corner.lines[size_t(i)].extent.height();
    }
    for (int k = 0; k < n; ++k) {
        const Line &line = corner.lines[size_t(chosen[size_t(k)])];
        const int h = line.extent.height();
        // The anchor's x and alignment as the position code gives them (the close button
        // shortens the first line); its y from the heights stacked so far.
        const overlay::TextPlace place = overlay::cornerTextPlace(corner.code, area, k, n, h, corner.markHeight, side,
                                                                  closeWidth);
        Shown s;
        s.line = chosen[size_t(k)];
        if (line.atLeft) {
            s.at = QPoint(area.left + m, y);
            s.align = platform::TaLeft | platform::TaTop;
        } else {
            s.align = place.align;
            s.at = QPoint(place.at.x(), top ? y : y + h);
        }
        s.box = TextBox(s.at, s.align, line.extent);
        out.push_back(s);
        y += h;
    }
    return out;
}

// Lines shown or left out together: a line alone, or the lines of a group (the first line of
// each attribute of the group in the cell).
struct Unit {
    int rank = kBlank;
    int index = 0;  // of its first line, for the order within a rank
    int corner = 0;
    std::vector<std::pair<int, int>> lines; // corner, index
};

std::vector<Unit> unitsOf(const std::array<Corner, 4> &corners)
{
    std::vector<Unit> units;
    std::vector<std::pair<int, size_t>> groups; // group number, unit
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < int(corners[size_t(c)].lines.size()); ++i) {
            const Line &line = corners[size_t(c)].lines[size_t(i)];
            const int group = line.rank == kBlank ? 0 : LineGroup(line.tag);
            Unit *unit = nullptr;
            if (group != 0) {
                const auto it = std::find_if(groups.begin(), groups.end(),
                                             [&](const std::pair<int, size_t> &g) { return g.first == group; });
                if (it != groups.end()) {
                    Unit &joined = units[it->second];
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
                units.push_back({line.rank, i, c, {}});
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

} // namespace

Layout LayoutCorners(const platform::Rect &area, const std::array<Corner, 4> &corners, const std::vector<QRect> &fixed,
                     int side, int closeWidth, const std::vector<std::vector<QRect>> &bar)
{
    Layout out;
    std::array<std::vector<int>, 4> chosen;
    if (area.isEmpty())
        return out;
    const QRect room = area.toQRect();
    std::vector<QRect> kept = fixed;
    std::set<QString> written;
    // Whether the lines of corner c lie in the room clear of the fixed boxes and of the other
    // corners' lines.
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
    for (const Unit &unit : unitsOf(corners)) {
        if (!barChosen && unit.rank > kKeep)
            chooseBar();
        const bool again = std::any_of(unit.lines.begin(), unit.lines.end(), [&](const auto &l) {
            const QString text = corners[size_t(l.first)].lines[size_t(l.second)].text.trimmed();
            return !text.isEmpty() && written.count(text) > 0;
        });
        if (again)
            continue;
        std::array<std::vector<int>, 4> with = chosen;
        std::array<bool, 4> changed {};
        for (const auto &[c, i] : unit.lines) {
            std::vector<int> &in = with[size_t(c)];
            in.insert(std::upper_bound(in.begin(), in.end(), i), i);
            changed[size_t(c)] = true;
        }
        std::array<std::vector<Shown>, 4> trial = out.lines;
        for (int c = 0; c < 4; ++c)
            if (changed[size_t(c)])
                trial[size_t(c)] = stack(area, corners[size_t(c)], with[size_t(c)], side, closeWidth);
        bool fits = true;
        for (int c = 0; c < 4 && fits; ++c)
            if (changed[size_t(c)])
                fits = clear(trial, c);
        if (!fits)
            continue;
        chosen = std::move(with);
        out.lines = std::move(trial);
        for (const auto &[c, i] : unit.lines) {
            const QString text = corners[size_t(c)].lines[size_t(i)].text.trimmed();
            if (!text.isEmpty())
                written.insert(text);
        }
    }
    if (!barChosen)
        chooseBar();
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
