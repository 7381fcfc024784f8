// Self
#include "view/cell/cell_text_layout.h"

// std
#include <algorithm>
#include <tuple>
// Local
#include "app/image_layouts.h"
#include "platform/graphics.h"
#include "view/cell/overlay_geometry.h"

namespace celltext {

namespace {

constexpr int kPatient = 0, kStudy = 1, kView = 2, kAcquisition = 3, kBlank = 4;

bool isTopCode(int code)
{
    return code == 0 || code == 2 || code == 4;
}

} // namespace

int LineRank(std::uint32_t tag, bool blank)
{
    if (blank)
        return kBlank;
    const std::uint32_t group = tag >> 16, element = tag & 0xFFFF;
    switch (tag) {
    case pseudo_tag::WindowCenter:
    case pseudo_tag::WindowWidth:
    case pseudo_tag::WindowLevel:
    case pseudo_tag::DisplayZoom:
    case pseudo_tag::SpecifiedImageHeight:
    case pseudo_tag::ReversedImage:
    case pseudo_tag::ImageFilter:
    case 0x00200011: // series number
    case 0x00200013: // instance number
        return kView;
    case 0x00200010: // study ID
    case 0x00321032: // requesting physician
    case 0x00321060: // requested procedure
        return kStudy;
    default:
        break;
    }
    if (group == 0x0010)
        return kPatient;
    if (group == 0x0008) {
        // Dates and times, accession, modality, institution, physicians and descriptions.
        const bool when = element >= 0x0020 && element <= 0x0035;
        const bool who = element == 0x0050 || element == 0x0060 || element == 0x0080 || element == 0x0081
            || element == 0x0090 || element == 0x1010 || element == 0x1030 || element == 0x103E || element == 0x1040
            || element == 0x1050 || element == 0x1060;
        if (when || who)
            return kStudy;
    }
    return kAcquisition;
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
    // The outline reaches a pixel past the letters on every side.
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

} // namespace

std::array<std::vector<Shown>, 4> LayoutCorners(const platform::Rect &area, const std::array<Corner, 4> &corners,
                                                const std::vector<QRect> &fixed, int side, int closeWidth)
{
    std::array<std::vector<Shown>, 4> shown;
    std::array<std::vector<int>, 4> chosen;
    if (area.isEmpty())
        return shown;
    const QRect room = area.toQRect();
    // Best rank first; within a rank the first lines of every corner before the second ones.
    std::vector<std::tuple<int, int, int>> order; // rank, index, corner
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < int(corners[size_t(c)].lines.size()); ++i)
            order.emplace_back(corners[size_t(c)].lines[size_t(i)].rank, i, c);
    std::sort(order.begin(), order.end());
    const auto clear = [&](const std::vector<Shown> &lines, int c) {
        for (const Shown &s : lines) {
            if (!room.contains(s.box))
                return false;
            for (const QRect &f : fixed)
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
    for (const auto &[rank, i, c] : order) {
        std::vector<int> with = chosen[size_t(c)];
        with.insert(std::upper_bound(with.begin(), with.end(), i), i);
        std::vector<Shown> lines = stack(area, corners[size_t(c)], with, side, closeWidth);
        if (!clear(lines, c))
            continue;
        chosen[size_t(c)] = std::move(with);
        shown[size_t(c)] = std::move(lines);
    }
    return shown;
}

bool ShowsMore(const std::array<Corner, 4> &corners, const std::array<std::vector<Shown>, 4> &a,
               const std::array<std::vector<Shown>, 4> &b)
{
    const auto counts = [&](const std::array<std::vector<Shown>, 4> &layout) {
        std::array<int, kBlank + 1> n {};
        for (int c = 0; c < 4; ++c)
            for (const Shown &s : layout[size_t(c)])
                ++n[size_t(std::clamp(corners[size_t(c)].lines[size_t(s.line)].rank, 0, kBlank))];
        return n;
    };
    return counts(a) > counts(b);
}

} // namespace celltext
