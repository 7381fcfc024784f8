// The text overlays of CUIInstanceBase: the live values and the corner texts of the image,
// the key and copied image marks, and the orientation labels with the cine counter.
#include "view/cell/ui_instance_base.h"

// std
#include <algorithm>
// Qt
#include <QDataStream>
#include <QIODevice>
// Local
#include "app/image_layouts.h"
#include "app/option_records.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/color_ref.h"
#include "platform/qpainter_graphics.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/cell_text_style.h"
#include "view/cell/corner_texts.h"
#include "view/cell/overlay_geometry.h"
#include "view/cell/overlay_item_list.h"

namespace {

QString placeholder(std::uint32_t tag)
{
    return QString::number(tag);
}

QString filterName(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Embossed");
    case 10:
        return QStringLiteral("Sharpened");
    case 11:
        return QStringLiteral("Sharpened (Edge)");
    case 20:
        return QStringLiteral("Softened");
    case 30:
        return QStringLiteral("Noise Removed (M)");
    case 31:
        return QStringLiteral("Noise Removed (W)");
    case 32:
        return QStringLiteral("Noise Removed (S)");
    case 50:
        return QStringLiteral("Contrast Enhanced");
    default:
        return QString();
    }
}

// The item anchor of PlaceOverlayItemRect for a text anchor; centred texts are placed from
// their left edge.
int itemAlignment(unsigned align)
{
    const bool bottom = (align & platform::TaBottom) == platform::TaBottom;
    const bool right = (align & platform::TaCenter) == platform::TaRight;
    return (right ? 2 : 0) + (bottom ? 1 : 0);
}

} // namespace

void CUIInstanceBase::formatValueTexts()
{
    m_status.windowCentreText = QString::number(int((m_geometry.WindowLow + m_geometry.WindowHigh) / 2));
    m_status.windowWidthText = QString::number(int(m_geometry.WindowHigh - m_geometry.WindowLow));
    double zoom = m_status.zoomFactor * 100;
    if (m_viewerOptions && m_viewerOptions->DisplayZoomRatioBasedOnImage)
        zoom = m_status.zoomPercent;
    m_status.zoomText = QString::asprintf("%4.2f%%", zoom);
}

QString CUIInstanceBase::cornerLine(const IMAGE_TEXT &item, bool *histogram) const
{
    if (histogram)
        *histogram = false;
    CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
    // An object without pixels (an RT Plan, a report) has no window to tell.
    const bool noWindow = record && record->IsNonImageObject();
    QString line = item.Value;
    // Only the pseudo entries hold placeholders: a stored value that happens to read like one
    // stays as it is.
    switch (item.Tag) {
    case pseudo_tag::WindowCenter:
        if (noWindow)
            line.clear();
        else
            line.replace(placeholder(pseudo_tag::WindowCenter), m_status.windowCentreText);
        break;
    case pseudo_tag::WindowWidth:
        if (noWindow)
            line.clear();
        else
            line.replace(placeholder(pseudo_tag::WindowWidth), m_status.windowWidthText);
        break;
    case pseudo_tag::WindowLevel:
        if (noWindow) {
            line.clear();
        } else {
            line.replace(placeholder(pseudo_tag::WindowLevelWidth), m_status.windowWidthText);
            line.replace(placeholder(pseudo_tag::WindowLevelCentre), m_status.windowCentreText);
        }
        break;
    case pseudo_tag::DisplayZoom:
        line.replace(placeholder(pseudo_tag::DisplayZoom), m_status.zoomText);
        break;
    case pseudo_tag::SpecifiedImageHeight:
        if (record && record->specifiedImageHeight != 0)
            line.replace(placeholder(item.Tag), QString::number(record->specifiedImageHeight));
        else
            line.clear();
        break;
    case pseudo_tag::ReversedImage: {
        const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
        if (pixels && pixels->Info.IsMirrored())
            line.replace(placeholder(item.Tag), GetCellText(QStringLiteral("Reversed")));
        else
            line.clear();
        break;
    }
    case pseudo_tag::ImageFilter: {
        QStringList names;
        if (shown) {
            for (int filter : shown->GetFilterArray()) {
                const QString name = filterName(filter);
                if (!name.isEmpty())
                    names << GetCellText(name);
            }
        }
        if (names.isEmpty())
            line.clear();
        else
            line.replace(placeholder(item.Tag), names.join(QStringLiteral(", ")));
        break;
    }
    case pseudo_tag::Histogram:
        if (histogram)
            *histogram = true;
        return QString();
    default:
        break;
    }
    return line;
}

namespace {

// The size of a histogram drawn among the corner lines (DrawHistogram's box).
constexpr QSize kHistogramSize(200, 100);

} // namespace

QSize CornerTextExtents::of(const platform::Graphics &g, const platform::Font &font, const QString &text)
{
    if (m_measurer != &g.measurer()) {
        m_measurer = &g.measurer();
        m_fonts.clear();
    }
    auto it = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const Sizes &s) { return s.font == font; });
    if (it == m_fonts.end()) {
        if (m_fonts.size() >= 4)
            m_fonts.pop_back();
        m_fonts.insert(m_fonts.begin(), Sizes {font, {}});
        it = m_fonts.begin();
    } else if (it != m_fonts.begin()) {
        std::rotate(m_fonts.begin(), it, it + 1);
        it = m_fonts.begin();
    }
    QHash<QString, QSize> &sizes = it->sizes;
    if (const auto known = sizes.constFind(text); known != sizes.constEnd())
        return *known;
    if (sizes.size() >= 1024)
        sizes.clear();
    const QSize size = g.gdiTextExtent(text, font);
    sizes.insert(text, size);
    return size;
}

platform::KeptPicture &CornerLinePictures::of(const QByteArray &key)
{
    // Enough for the lines of every cell of a screen and of the images a wheel goes through; the
    // ones used least lately go first.
    constexpr size_t kMost = 1024;
    if (m_entries.size() >= kMost && m_entries.find(key) == m_entries.end()) {
        std::vector<quint64> uses;
        uses.reserve(m_entries.size());
        for (const auto &[k, entry] : m_entries)
            uses.push_back(entry.used);
        const auto middle = uses.begin() + ptrdiff_t(uses.size() / 2);
        std::nth_element(uses.begin(), middle, uses.end());
        std::erase_if(m_entries, [&](const auto &item) { return item.second.used <= *middle; });
    }
    Entry &entry = m_entries[key];
    if (!entry.picture)
        entry.picture = std::make_unique<platform::KeptPicture>();
    entry.used = ++m_clock;
    return *entry.picture;
}

CornerTextMemory &CornerTextMemory::instance()
{
    // Never destroyed: cells and windows Qt tears down late may still paint (and the pictures'
    // budget outlives every holder).
    static CornerTextMemory *const memory = new CornerTextMemory;
    return *memory;
}

QSize CUIInstanceBase::cornerTextExtent(const platform::Graphics &g, const QString &text) const
{
    return CornerTextMemory::instance().extents.of(g, m_font, text);
}

const std::vector<QRect> &CUIInstanceBase::LayoutCellTexts(platform::Graphics &g)
{
    if (!m_textPlacement)
        m_textPlacement = std::make_unique<TextPlacement>();
    TextPlacement &placed = *m_textPlacement;
    placed = TextPlacement();
    placed.fresh = true;
    const int onScreen = m_status.onScreen;
    const platform::Rect r = onScreen ? m_status.imageArea : m_status.outputImageRect;
    CInstance *shown = GetDisplayedInstance();
    if (!m_instance || !shown || r.isEmpty())
        return placed.boxes;
    const _INSTANCE_PIXEL_DATA_ *pixels = shown->GetPixelData();
    const bool loading = !pixels || (pixels->Deferred && !pixels->Loaded);
    const CellStudyOwner *study = GetStudyOwner();
    const int viewMode = study ? study->GetViewMode() : 0;
    const unsigned savedAlign = m_textAlign;

    // The ways the scale bar can be drawn, the full bar first, then shorter ones centred where
    // it stands, each with its text below its lower end or beside it: the layout takes the first
    // that keeps off what must be read. Where none does, later ways are tried: each length with
    // its text close under its lower end or beside it a little lower, then the shortest bar
    // higher or lower along the edge. A bar is left out only where no length of it finds room.
    struct BarWay {
        int centimetres = 0;
        QPoint label;        // the text's top-left
        bool beside = false; // of the first ways, the one with its text beside the lower end
        int offset = 0;      // how far the bar stands lower than centred (higher where negative)
    };
    struct Length {
        int centimetres = 0;
        overlay::ScaleBar bar;
        QRect strokes; // of both passes
        QSize extent;  // of its text
    };
    std::vector<BarWay> ways;
    std::vector<std::vector<QRect>> wayBoxes;
    std::vector<Length> lengths;
    std::optional<overlay::ScaleBarInput> lead, shadow;
    const auto addWay = [&](const Length &l, QPoint label, bool beside, int offset) {
        ways.push_back({l.centimetres, label, beside, offset});
        wayBoxes.push_back({l.strokes, celltext::TextBox(label, platform::TaLeft | platform::TaTop, l.extent)});
    };
    platform::Rect barBox; // the full bar's, which the right orientation marker stands beside
    if (m_status.showScaleBar && !loading
        && !(viewMode == cellgeometry::kViewModeFullMouth && !study->IsFullMouthScaleBarOn())) {
        // Both passes: the shadow one lies a pixel further out and down.
        lead = scaleBarInput(onScreen ? 1 : 0, 0);
        shadow = scaleBarInput(onScreen ? 1 : 0, onScreen ? 1 : 2);
        const overlay::ScaleBar full = lead ? overlay::scaleBar(*lead) : overlay::ScaleBar();
        if (full.drawn && shadow) {
            barBox = full.box;
            QSize extent;
            int digits = 0;
            // Every length down from the full one where the bar is short; a tenth shorter each time
            // where it is long (a bar of many centimetres is a small image zoomed out).
            for (int n = full.centimetres; n >= 1; n = n > 20 ? n * 9 / 10 : n - 1) {
                lead->maxCentimetres = shadow->maxCentimetres = n;
                const overlay::ScaleBar bar = overlay::scaleBar(*lead);
                const QRect strokes = overlay::scaleBarStrokes(bar) | overlay::scaleBarStrokes(overlay::scaleBar(*shadow));
                const QString label = QStringLiteral("%1 cm").arg(n);
                if (int(label.size()) != digits) {
                    digits = int(label.size());
                    extent = cornerTextExtent(g, label);
                }
                lengths.push_back({n, bar, strokes, extent});
                addWay(lengths.back(), overlay::scaleBarLabel(*lead, bar, extent.width()), false, 0);
                addWay(lengths.back(), overlay::scaleBarLabelBeside(*lead, bar, extent), true, 0);
            }
        }
    }
    const auto addLaterWays = [&] {
        // Close under the lower end, a few pixels clear of the last tick; beside the lower end,
        // lowered a pixel at a time until its top is level with the last tick.
        constexpr int kCloseGap = 3;
        for (const Length &l : lengths) {
            addWay(l, overlay::scaleBarLabel(*lead, l.bar, l.extent.width(), kCloseGap), false, 0);
            for (int lowered = 1; lowered <= l.extent.height(); ++lowered)
                addWay(l, overlay::scaleBarLabelBeside(*lead, l.bar, l.extent, lowered), false, 0);
        }
        // The shortest bar higher or lower along the edge, nearest the middle first, where the
        // middle of the edge is taken (a marker beside it, lines below it).
        const Length &shortest = lengths.back();
        const QRect edge = lead->reference.toQRect();
        constexpr int kStep = 2;
        lead->maxCentimetres = shadow->maxCentimetres = shortest.centimetres;
        for (int d = kStep; d < edge.height() / 2; d += kStep) {
            for (const int offset : {-d, d}) {
                lead->offset = shadow->offset = offset;
                const overlay::ScaleBar bar = overlay::scaleBar(*lead);
                const QRect strokes = overlay::scaleBarStrokes(bar) | overlay::scaleBarStrokes(overlay::scaleBar(*shadow));
                if (!edge.contains(strokes))
                    continue;
                const Length moved {shortest.centimetres, bar, strokes, shortest.extent};
                addWay(moved, overlay::scaleBarLabelBeside(*lead, bar, shortest.extent), false, offset);
                addWay(moved, overlay::scaleBarLabel(*lead, bar, shortest.extent.width(), kCloseGap), false, offset);
                addWay(moved, overlay::scaleBarLabel(*lead, bar, shortest.extent.width()), false, offset);
            }
        }
        lead->offset = shadow->offset = 0;
    };
    std::vector<QRect> fixed;
    _INSTANCE_ATTRIBUTE_INFO_ *record = shown->GetAttributeInfo();
    const bool texts = m_status.showTexts && !loading;
    if (texts) {
        for (const Marker &m : orientationMarkers(g, onScreen, barBox))
            if (!m.text.isEmpty())
                fixed.push_back(celltext::TextBox(m.at, platform::TaLeft | platform::TaTop, m.extent));
    }
    placed.markerBarBox = barBox;
    if (m_status.closeButtonFlag && !m_closeButtonHidden && !m_closeButtonRect.isEmpty())
        fixed.push_back(m_closeButtonRect.toQRect());

    // Then the corner lines where they fit among them.
    const bool corners = texts && record && (isViewerKind() || isPrintKind())
        && !(viewMode == cellgeometry::kViewModeFullMouth && !study->FullMouthShowsImageInfo());
    std::array<celltext::Corner, 4> in;
    if (corners) {
        formatValueTexts();
        static const int codes[3][4] = {{0, 1, 2, 3}, {0, 1, 4, 5}, {2, 3, 4, 5}};
        const int side = std::clamp(GetMammoSide(), 0, 2);
        const int space = cornerTextExtent(g, QStringLiteral(" ")).width();
        for (int slot = 0; slot < 4; ++slot) {
            const bool viewer = isViewerKind();
            placed.texts[size_t(slot)] = viewer ? &record->displayTexts(slot) : &record->printTexts(slot);
            placed.codes[size_t(slot)] = viewer ? codes[side][slot] : slot;
            celltext::Corner &corner = in[size_t(slot)];
            corner.code = placed.codes[size_t(slot)];
            int markBottom = 0;
            for (const ImageMark &mark : keyImageMarks(g, onScreen, corner.code, &markBottom))
                fixed.push_back(celltext::TextBox(mark.at, mark.align, mark.extent));
            corner.markHeight = markHeightOf(markBottom, r);
            corner.space = space;
            for (const IMAGE_TEXT &item : *placed.texts[size_t(slot)])
                corner.lines.push_back(cornerLayoutLine(g, item));
        }
    }
    const int closeWidth = m_status.closeButtonFlag ? CloseButtonSize().width() : 0;
    const int side = GetMammoSide();
    if (noteRoomMadeHolds())
        fixed.push_back(m_noteRoomMade);
    placed.firm = fixed;
    // Laid out again only when what the layout is made of changed: a wheel notch that changes
    // the image number alone, to a number of the same size, keeps it.
    std::vector<KeptCornerLayout> &layouts = CornerTextMemory::instance().layouts;
    auto known = std::find_if(layouts.begin(), layouts.end(), [&](const KeptCornerLayout &k) {
        return k.area == r && k.side == side && k.closeWidth == closeWidth && k.fixed == fixed && k.corners == in
            && k.bar == wayBoxes;
    });
    // The later ways of the bar are made only where none of the first has room; the key holds the first.
    const size_t first = ways.size();
    if (known != layouts.end()) {
        std::rotate(layouts.begin(), known, known + 1);
        // A kept layout that took one of the later ways of the bar: they are made again, the
        // same list as when it was laid out, so its index finds the same way.
        if (layouts.front().layout.bar >= int(ways.size()))
            addLaterWays();
    } else {
        celltext::Layout laid = celltext::LayoutCorners(r, in, fixed, side, closeWidth, wayBoxes);
        if (laid.bar < 0 && !lengths.empty()) {
            addLaterWays();
            celltext::Layout later = celltext::LayoutCorners(r, in, fixed, side, closeWidth,
                std::vector<std::vector<QRect>>(wayBoxes.begin() + qsizetype(first), wayBoxes.end()));
            if (later.bar >= 0) {
                laid = std::move(later);
                laid.bar += int(first);
            }
        }
        // The bar's text beside its lower end where that shows more of the lines than below it.
        const int taken = laid.bar;
        if (taken >= 0 && size_t(taken) + 1 < ways.size() && ways[size_t(taken) + 1].beside) {
            celltext::Layout beside
                = celltext::LayoutCorners(r, in, fixed, side, closeWidth, {wayBoxes[size_t(taken) + 1]});
            if (beside.bar == 0 && celltext::ShowsMore(in, beside.lines, laid.lines)) {
                laid = std::move(beside);
                laid.bar = taken + 1;
            }
        }
        if (layouts.size() >= 16)
            layouts.pop_back();
        layouts.insert(layouts.begin(),
            {r, in, fixed, side, closeWidth, std::vector<std::vector<QRect>>(wayBoxes.begin(), wayBoxes.begin() + qsizetype(first)),
                std::move(laid)});
    }
    const celltext::Layout &layout = layouts.front().layout;
    placed.lines = layout.lines;
    if (!ways.empty())
        placed.barCentimetres = layout.bar >= 0 ? ways[size_t(layout.bar)].centimetres : 0;
    if (layout.bar >= 0) {
        placed.scaleLabelAt = ways[size_t(layout.bar)].label;
        placed.barOffset = ways[size_t(layout.bar)].offset;
        const std::vector<QRect> &bar = wayBoxes[size_t(layout.bar)];
        fixed.insert(fixed.end(), bar.begin(), bar.end());
        placed.bar = bar;
    }
    m_textAlign = savedAlign;
    placed.boxes = fixed;
    for (int slot = 0; slot < 4; ++slot) {
        for (const celltext::Shown &line : placed.lines[size_t(slot)]) {
            const int rank = in[size_t(slot)].lines[size_t(line.line)].rank;
            if (rank != celltext::kBlank)
                placed.boxes.push_back(line.box);
            if (rank == celltext::kKeep) {
                placed.firm.push_back(line.box);
                ++placed.firmLines;
            }
        }
    }
    return placed.boxes;
}

celltext::Line CUIInstanceBase::cornerLayoutLine(platform::Graphics &g, const IMAGE_TEXT &item) const
{
    bool histogram = false;
    const QString line = cornerLine(item, &histogram);
    celltext::Line l;
    l.tag = item.Tag;
    if (histogram) {
        l.extent = kHistogramSize;
        l.atLeft = true;
        l.rank = celltext::LineRank(item.Tag, true, false);
    } else {
        l.extent = cornerTextExtent(g, line.isEmpty() ? QStringLiteral(" ") : line);
        l.rank = celltext::LineRank(item.Tag, !item.Label.isEmpty(), line.trimmed().isEmpty());
    }
    return l;
}

int CUIInstanceBase::markHeightOf(int markBottom, const platform::Rect &r)
{
    // The lines' outline starts a pixel below the marks' (which reaches a pixel past the last
    // mark, and the marks stand a pixel apart).
    return markBottom > r.top + 1 ? markBottom - r.top + 1 : 0;
}

std::vector<QRect> CUIInstanceBase::WrittenBoxes() const
{
    return m_textPlacement ? m_textPlacement->boxes : std::vector<QRect>();
}

void CUIInstanceBase::DrawValueTexts(platform::Graphics &g)
{
    if (!m_instance)
        return;
    CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
    if (!pixels || (pixels->Deferred && !pixels->Loaded))
        return;
    // The window of a palette-ramp drag is the display window itself: nothing to correct.
    formatValueTexts();
    _INSTANCE_ATTRIBUTE_INFO_ *record = shown->GetAttributeInfo();
    if (!record)
        return;
    // The lines of a paint were laid out with the annotations' values; a call of its own lays
    // them out now.
    const bool own = !m_textPlacement || !m_textPlacement->fresh;
    if (own)
        LayoutCellTexts(g);
    if (isViewerKind()) {
        static const int codes[3][4] = {{0, 1, 2, 3}, {0, 1, 4, 5}, {2, 3, 4, 5}};
        const int side = std::clamp(GetMammoSide(), 0, 2);
        for (int corner = 0; corner < 4; ++corner)
            DrawCornerTexts(g, corner, &record->displayTexts(corner), codes[side][corner]);
    } else if (isPrintKind()) {
        for (int corner = 0; corner < 4; ++corner)
            DrawCornerTexts(g, corner, &record->printTexts(corner), corner);
    }
    if (own)
        m_textPlacement->fresh = false;
}

void CUIInstanceBase::DrawCornerTexts(platform::Graphics &g, int slot, const std::vector<IMAGE_TEXT> *texts, int code)
{
    auto *keeping = dynamic_cast<platform::QPainterGraphics *>(&g);
    // A histogram is drawn among the lines from the pixels of the image: drawn as it comes.
    const bool histogram = texts && std::any_of(texts->begin(), texts->end(), [](const IMAGE_TEXT &item) {
        return item.Tag == pseudo_tag::Histogram;
    });
    if (!keeping || histogram || m_takenTexts || slot < 0 || slot >= 4) {
        DrawImageTexts(g, m_status.onScreen, texts, code);
        return;
    }
    // The lines are placed (their overlay items too) at every paint and taken down rather than
    // drawn: each is blended from its picture while it stays, in this cell or the one before,
    // and a changed one is drawn anew.
    std::vector<ShadowText> taken;
    m_takenTexts = &taken;
    DrawImageTexts(g, m_status.onScreen, texts, code);
    m_takenTexts = nullptr;
    for (const ShadowText &t : taken) {
        QByteArray key;
        {
            QDataStream out(&key, QIODevice::WriteOnly);
            const platform::Font &f = t.font;
            out << t.at << t.text.rgba() << t.outline.rgba() << t.line << f.family << f.size << qint32(f.unit) << f.bold
                << f.italic << f.underline << f.antialias << f.averageCharWidth << quint32(t.align) << t.hover
                << t.hoverColour.rgba();
        }
        keeping->drawKept(CornerTextMemory::instance().pictures.of(key), key,
                          [&](platform::Graphics &into) { paintShadowText(into, t); });
    }
}

void CUIInstanceBase::DrawImageTexts(platform::Graphics &g, int onScreen, const std::vector<IMAGE_TEXT> *texts,
                                     int code)
{
    if (!texts)
        return;
    const QColor textColour = GetStyleTextColor(m_style, m_status.kindCode);
    const QColor selected = GetStyleSelectedColor(m_style, m_status.kindCode);
    const platform::Rect r = onScreen ? m_status.imageArea : m_status.outputImageRect;
    if (const CellStudyOwner *study = GetStudyOwner()) {
        if (study->GetViewMode() == cellgeometry::kViewModeFullMouth && !study->FullMouthShowsImageInfo())
            return;
    }
    CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
    // Items are registered by the corner of the list, whatever place the corner is drawn at.
    int corner = code;
    if (record) {
        for (int j = 0; j < _INSTANCE_ATTRIBUTE_INFO_::kImageTextSets; ++j)
            if (texts == &record->imageTexts[j])
                corner = j % 4;
    }
    // The marks first; the lines below them where the layout put them.
    const int markBottom = DrawKeyImageMark(g, onScreen, code);
    // The lines the layout of the cell placed for this list at this code; a list it did not
    // lay out (drawn on its own) alone in the area.
    std::vector<celltext::Shown> own;
    const std::vector<celltext::Shown> *placed = nullptr;
    if (m_textPlacement) {
        for (int slot = 0; slot < 4 && !placed; ++slot)
            if (m_textPlacement->texts[size_t(slot)] == texts && m_textPlacement->codes[size_t(slot)] == code)
                placed = &m_textPlacement->lines[size_t(slot)];
    }
    if (!placed) {
        std::array<celltext::Corner, 4> one;
        one[0].code = code;
        one[0].markHeight = markHeightOf(markBottom, r);
        one[0].space = cornerTextExtent(g, QStringLiteral(" ")).width();
        for (const IMAGE_TEXT &item : *texts)
            one[0].lines.push_back(cornerLayoutLine(g, item));
        const int closeWidth = m_status.closeButtonFlag ? CloseButtonSize().width() : 0;
        own = std::move(celltext::LayoutCorners(r, one, {}, GetMammoSide(), closeWidth).lines[0]);
        placed = &own;
    }
    const unsigned savedAlign = m_textAlign;
    const int n = int(texts->size());
    size_t next = 0;
    for (int i = 0; i < n; ++i) {
        const IMAGE_TEXT &item = (*texts)[size_t(i)];
        _IMAGE_TEXT_MENU_ *menu = FindOverlayItem(int(item.Tag), corner, i);
        const celltext::Shown *place = next < placed->size() && (*placed)[next].line == i ? &(*placed)[next++] : nullptr;
        if (!place) {
            // Left out: nothing to click either.
            if (menu)
                menu->rect.setEmpty();
            continue;
        }
        bool histogram = false;
        const QString line = cornerLine(item, &histogram);
        if (histogram) {
            const int x = place->at.x(), y = place->at.y();
            DrawHistogram(g, x, y, x + kHistogramSize.width(), y + kHistogramSize.height());
            continue;
        }
        const QSize extent = cornerTextExtent(g, line.isEmpty() ? QStringLiteral(" ") : line);
        m_textAlign = place->align;
        if (menu) {
            int x = place->at.x();
            int alignment = itemAlignment(place->align);
            if ((place->align & platform::TaCenter) == platform::TaCenter) {
                x -= extent.width() / 2;
                alignment &= 1;
            }
            PlaceOverlayItemRect(&menu->rect, alignment, x, place->at.y(), extent);
            menu->selectedColor = int(platform::refFromColor(selected));
            menu->textColor = int(platform::refFromColor(textColour));
        }
        DrawShadowText(g, place->at.x(), place->at.y(), textColour, Qt::black, line, menu);
    }
    m_textAlign = savedAlign;
}

std::vector<CUIInstanceBase::ImageMark> CUIInstanceBase::keyImageMarks(platform::Graphics &g, int onScreen, int code,
                                                                      int *bottom)
{
    *bottom = 0;
    if (code != 2 && code != 4)
        return {};
    const platform::Rect r = onScreen ? m_status.imageArea : m_status.outputImageRect;
    const int m = 1;
    *bottom = r.top + m;
    const CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
    const bool key = onScreen && record && record->keyImageFlag;
    const bool copied = onScreen && record && record->copiedImageFlag;
    const int side = GetMammoSide();
    if (code == 2 && (side == 1 || side == 2))
        return {};
    // Most images are neither: their paint does not measure the two texts in a font of its own
    // (the first measure of a font loads it).
    if (!key && !copied)
        return {};
    const platform::Font font = CreateTextFontForKind(m_style, m_status.kindCode, m_status.textScale * 1.5f);
    std::vector<ImageMark> marks;
    unsigned align = platform::TaLeft | platform::TaTop;
    int x = 0;
    if (code == 4) {
        const QPoint c = r.center();
        align = (side == 1       ? platform::TaRight
                 : side == 2     ? platform::TaLeft
                                 : platform::TaCenter)
            | platform::TaTop;
        x = side == 1 ? c.x() - m : side == 2 ? c.x() + m : c.x() - int(m * 0.5);
    }
    // In the top right the marks end left of the close button, as the corner's first line does.
    const int close = code == 2 && m_status.closeButtonFlag && !m_closeButtonHidden ? CloseButtonSize().width() : 0;
    int keyHeight = 0;
    if (key) {
        const QString text = FormatCellText(QStringLiteral("Key Image"));
        const QSize size = g.gdiTextExtent(text, font);
        marks.push_back({text, QPoint(code == 2 ? r.right - size.width() - m - close : x, r.top), align, size});
        keyHeight = size.height();
        *bottom += size.height();
    }
    if (copied) {
        const QString text = FormatCellText(QStringLiteral("Copied Image"));
        const QSize size = g.gdiTextExtent(text, font);
        const int y = key ? r.top + m + keyHeight : r.top;
        marks.push_back({text, QPoint(code == 2 ? r.right - size.width() - m - close : x, y), align, size});
        *bottom += size.height();
    }
    return marks;
}

int CUIInstanceBase::DrawKeyImageMark(platform::Graphics &g, int onScreen, int code)
{
    int bottom = 0;
    const std::vector<ImageMark> marks = keyImageMarks(g, onScreen, code, &bottom);
    if (marks.empty())
        return bottom;
    const platform::Font saved = m_font;
    const unsigned savedAlign = m_textAlign;
    m_font = CreateTextFontForKind(m_style, m_status.kindCode, m_status.textScale * 1.5f);
    const QColor colour = GetStyleSelectedColor(m_style, m_status.kindCode);
    for (const ImageMark &mark : marks) {
        m_textAlign = mark.align;
        DrawShadowText(g, mark.at.x(), mark.at.y(), colour, Qt::black, mark.text);
    }
    m_font = saved;
    m_textAlign = savedAlign;
    return bottom;
}

std::array<CUIInstanceBase::Marker, 4> CUIInstanceBase::orientationMarkers(platform::Graphics &g, int onScreen,
                                                                          const platform::Rect &box) const
{
    std::array<Marker, 4> out;
    const CInstance *shown = GetDisplayedInstance();
    if (!shown)
        return out;
    platform::Rect r = onScreen ? m_status.imageArea : m_status.outputImageRect;
    r.deflate(2, 2);
    const int m = 3;
    // Centred labels centre on r itself, wherever it lies in the cell.
    const QString texts[4] = {shown->GetTopLabel(), shown->GetBottomLabel(), shown->GetLeftLabel(),
                              shown->GetRightLabel()};
    for (int k = 0; k < 4; ++k) {
        Marker &marker = out[size_t(k)];
        marker.text = texts[k];
        if (marker.text.isEmpty())
            continue;
        const QSize s = cornerTextExtent(g, marker.text);
        marker.extent = s;
        switch (k) {
        case 0:
            marker.at = QPoint(r.left + r.width() / 2 - s.width() / 2, r.top + m);
            break;
        case 1:
            marker.at = QPoint(r.left + r.width() / 2 - s.width() / 2, r.bottom - s.height() - m);
            break;
        case 2:
            marker.at = QPoint(r.left + m, r.top + r.height() / 2 - s.height() / 2);
            break;
        default:
            marker.at = QPoint(box.isEmpty() ? r.right - s.width() - m : box.left - box.width() - s.width(),
                               r.top + r.height() / 2 - s.height() / 2);
            break;
        }
    }
    return out;
}

void CUIInstanceBase::DrawOrientationLabels(platform::Graphics &g, int onScreen)
{
    const CInstance *shown = GetDisplayedInstance();
    if (!shown)
        return;
    platform::Rect r = onScreen ? m_status.imageArea : m_status.outputImageRect;
    r.deflate(2, 2);
    const int m = 3;
    const QColor colour = GetStyleTextColor(m_style, m_status.kindCode);
    const unsigned savedAlign = m_textAlign;
    m_textAlign = platform::TaLeft | platform::TaTop;
    // Where the layout of the paint put them: beside the bar's place also where the bar gave way.
    const platform::Rect &barBox
        = m_textPlacement && m_textPlacement->fresh ? m_textPlacement->markerBarBox : m_status.scaleBarBox;
    const std::array<Marker, 4> markers = orientationMarkers(g, onScreen, barBox);
    for (const Marker &marker : markers)
        if (!marker.text.isEmpty())
            DrawShadowText(g, marker.at.x(), marker.at.y(), colour, Qt::black, marker.text);
    const QString top = markers[0].text;

    const CellStudyOwner *study = GetStudyOwner();
    if (study && GetSeriesOwner() && study->GetViewMode() == cellgeometry::kViewModeCine) {
        const QString position
            = QStringLiteral("%1 / %2").arg(study->GetCellIndex(this) + 1).arg(study->GetSeriesCellCount(this));
        QString rate;
        if (study->IsCinePlaying() && study->IsSeriesPlaying(this))
            rate = QString::asprintf("%.2f fps", study->GetMeasuredFrameRate());
        const QSize s1 = g.gdiTextExtent(position, m_font);
        const int topHeight = top.isEmpty() ? 0 : g.gdiTextExtent(top, m_font).height();
        // Below the top label when there is one, else at the top margin.
        const int y = top.isEmpty() ? r.top + m : r.top + m + topHeight + 2 * m;
        DrawShadowText(g, r.left + r.width() / 2 - s1.width() / 2, y, colour, Qt::black, position);
        if (!rate.isEmpty() && !shown->IsMultiFrame()) {
            const QSize s2 = g.gdiTextExtent(rate, m_font);
            DrawShadowText(g, r.left + r.width() / 2 - s2.width() / 2, y + s2.height() + m, colour, Qt::black, rate);
        }
    }
    m_textAlign = savedAlign;
}
