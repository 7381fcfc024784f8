// The measuring and navigation overlays of CUIInstanceBase: the scale bar, the
// cross-reference lines, the marks of the 3-D cursor and the histogram of a corner text.
#include "view/cell/ui_instance_base.h"

// std
#include <algorithm>
#include <optional>
// Local
#include "app/style_info.h"
#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "platform/color_ref.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/cell_text_style.h"
#include "view/cell/corner_texts.h"
#include "view/cell/geometry_math.h"
#include "view/cell/overlay_geometry.h"

namespace {

// A style transparency in percent as the alpha of a pen.
int alphaOf(int transparency)
{
    // The product is cut to a whole number, so 50 percent gives 127. Values above 100 would turn
    // negative and are clamped to 0, fully transparent.
    return std::clamp(int((100 - transparency) * 2.55), 0, 255);
}

platform::Pen stylePen(COLORREF colour, int thickness, int transparency,
                       platform::DashStyle dash = platform::DashStyle::Solid)
{
    QColor c = platform::colorFromRef(colour);
    c.setAlpha(alphaOf(transparency));
    return platform::Pen::of(c, float(thickness), dash);
}

} // namespace

void CUIInstanceBase::DrawScaleBarLayer(platform::Graphics &g)
{
    if (const CellStudyOwner *study = GetStudyOwner()) {
        // In full-mouth mode the study's own switch decides; in the other modes the bar is not
        // held back here.
        if (study->GetViewMode() == cellgeometry::kViewModeFullMouth && !study->IsFullMouthScaleBarOn())
            return;
    }
    if (m_status.onScreen) {
        // The shifted black copy must come first, so that the coloured bar lies on top and the
        // black shows as its shadow. Only the pass with shift 0 writes the label.
        DrawScaleBar(g, 1, 1, Qt::black);
        DrawScaleBar(g, 1, 0, GetStyleScaleBarColor(m_style, m_status.kindCode));
    } else {
        DrawScaleBar(g, 0, 2, Qt::black);
        DrawScaleBar(g, 0, 0, Qt::white);
    }
}

std::optional<overlay::ScaleBarInput> CUIInstanceBase::scaleBarInput(int onImage, int shift)
{
    const CInstance *shown = GetDisplayedInstance();
    if (!shown)
        return std::nullopt;
    const _INSTANCE_PIXEL_DATA_ *pixels = shown->GetPixelData();
    const bool transposed = pixels && pixels->Info.IsTransposed();
    double sx = 0, sy = 0;
    if (!shown->GetPixelSpacing(&sx, &sy))
        return std::nullopt;
    overlay::ScaleBarInput in;
    in.onImage = onImage != 0;
    // On screen the bar is placed by the image area of the cell, otherwise by the rectangle of the
    // output image.
    in.reference = in.onImage ? m_status.imageArea : m_status.outputImageRect;
    in.shift = shift;
    in.deviceFactor = float(std::max(m_status.clientRect.width(), m_status.clientRect.height())) / 1100.0f;
    in.leftSide = GetMammoSide() == 1;
    // The y spacing is used, unless the orientation has swapped the axes; then the pixel's x
    // spacing is the one that runs along the display's vertical.
    in.spacing = transposed ? sx : sy;
    if (in.onImage) {
        // The stored percentage belongs to the layout on screen. For output it is worked out
        // afresh from the output rectangle, and a failure there means no bar at all.
        in.zoomPercent = m_status.zoomPercent;
    } else {
        // The descriptor's sides are those shown: a quarter turn has swapped them already.
        const auto percent = cellgeometry::calcZoomPercent(in.reference, m_geometry.Width, m_geometry.Height,
                                                           m_status.zoomFactor);
        if (!percent)
            return std::nullopt;
        in.zoomPercent = *percent;
    }
    return in;
}

void CUIInstanceBase::DrawScaleBar(platform::Graphics &g, int onImage, int shift, const QColor &colour)
{
    if (!GetDisplayedInstance())
        return;
    // Emptied before the exits below, so that a bar which is not drawn leaves no old box behind.
    m_status.scaleBarBox.setEmpty();
    std::optional<overlay::ScaleBarInput> input = scaleBarInput(onImage, shift);
    if (!input)
        return;
    // As long as the layout of the paint left it room: shorter, or not at all, where the lines
    // that must be read need its place.
    const bool laidOut = m_textPlacement && m_textPlacement->fresh && m_textPlacement->barCentimetres >= 0;
    // A negative barCentimetres means that the layout set no limit and the bar takes its usual
    // length. Zero means no room, hence no bar; a positive value caps the length and brings its
    // own offset.
    if (laidOut) {
        if (m_textPlacement->barCentimetres == 0)
            return;
        input->maxCentimetres = m_textPlacement->barCentimetres;
        input->offset = m_textPlacement->barOffset;
    }
    const overlay::ScaleBarInput &in = *input;
    const overlay::ScaleBar bar = overlay::scaleBar(in);
    if (!bar.drawn)
        return;
    // One pixel on screen. For output the factor is cut to a whole number but kept at 1 or more,
    // so a factor of 0.7 still gives a visible line.
    const int width = in.onImage ? 1 : std::max(1, int(in.deviceFactor));
    for (const QLine &tick : bar.majorTicks)
        g.gdiLine(colour, width, tick.p1(), tick.p2());
    for (const QLine &tick : bar.halfTicks)
        g.gdiLine(colour, width, tick.p1(), tick.p2());
    g.gdiLine(colour, width, bar.spine.p1(), bar.spine.p2());
    m_status.scaleBarBox = bar.box;
    // The shadow pass ends here, because DrawShadowText is given its own black for the label.
    if (shift != 0)
        return;
    const QString label = QStringLiteral("%1 cm").arg(bar.centimetres);
    // The alignment is a member shared with the other text drawing, so it is saved here and put
    // back after the label. Left and top alignment makes the computed position the upper left
    // corner of the text.
    const unsigned align = m_textAlign;
    m_textAlign = platform::TaLeft | platform::TaTop;
    const QSize extent = g.gdiTextExtent(label, m_font);
    // Where the layout of the paint put it (beside the bar or close under it where the corner
    // needed the room).
    const bool placed = m_textPlacement && m_textPlacement->fresh && m_textPlacement->scaleLabelAt;
    const QPoint at = placed ? *m_textPlacement->scaleLabelAt : overlay::scaleBarLabel(in, bar, extent.width());
    DrawShadowText(g, at.x(), at.y(), colour, Qt::black, label);
    m_textAlign = align;
}

void CUIInstanceBase::DrawCrossReferenceLine(platform::Graphics &g)
{
    const _CROSS_LINE_DATA_ &line = m_status.crossLine;
    // Skips the (-1, -1) left by ResetCrossLine and a line whose ends coincide, which has no
    // direction to draw.
    if (!m_style || line.first == QPointF(-1, -1) || line.first == line.second)
        return;
    g.setSmoothingMode(platform::SmoothingMode::HighQuality);
    g.drawLine(stylePen(m_style->CrossRefLineColor, m_style->CrossRefThickness, m_style->CrossRefTransparency),
               MapImageToScreenF(line.first, m_status.imageScreenRect, m_status.imageRect),
               MapImageToScreenF(line.second, m_status.imageScreenRect, m_status.imageRect));
    // The graphics object belongs to the caller, so later layers must not inherit the smoothing.
    g.setSmoothingMode(platform::SmoothingMode::Default);
}

void CUIInstanceBase::DrawCrossReferenceLines(platform::Graphics &g)
{
    const CellStudyOwner *study = GetStudyOwner();
    if (!m_style || !study || m_status.crossLines.empty() || !study->IsCrossReferenceLinesOn())
        return;
    const platform::Pen pen = stylePen(m_style->AllCrossRefLineColor, m_style->AllCrossRefThickness,
                                       m_style->AllCrossRefTransparency, platform::DashStyle::Dash);
    const CInstance *shown = GetDisplayedInstance();
    const bool multiFrame = m_instance && m_instance->IsMultiFrame();
    g.setSmoothingMode(platform::SmoothingMode::HighQuality);
    for (const _CROSS_LINE_DATA_ &line : m_status.crossLines) {
        // A line with equal ends closes the list: nothing after it is drawn, so valid lines must
        // stand in front of it.
        if (line.first == line.second)
            break;
        // Lines of several series can share the list; only those of the study's current source are
        // shown.
        if (line.seriesIndex != study->GetCurrentSourceIndex())
            continue;
        if (multiFrame) {
            // A negative frameIndex stands for the multi-frame instance itself. The comparison is
            // by pointer, so a line appears only while its own frame is the one displayed.
            const CInstance *frame = line.frameIndex < 0 ? m_instance : m_instance->GetFrame(line.frameIndex);
            if (frame != shown)
                continue;
        }
        g.drawLine(pen, MapImageToScreenF(line.first, m_status.imageScreenRect, m_status.imageRect),
                   MapImageToScreenF(line.second, m_status.imageScreenRect, m_status.imageRect));
    }
    g.setSmoothingMode(platform::SmoothingMode::Default);
}

void CUIInstanceBase::DrawOtherCrossReferenceLines(platform::Graphics &g)
{
    const CellStudyOwner *study = GetStudyOwner();
    if (!m_style || !study || m_status.otherCrossLines.empty() || !study->IsCrossReferenceLinesOn()
        || !study->IsSecondCrossReferenceOn())
        return;
    const platform::Pen pen = stylePen(m_style->AllCrossRefLineColor, m_style->AllCrossRefThickness,
                                       m_style->AllCrossRefTransparency, platform::DashStyle::Dash);
    g.setSmoothingMode(platform::SmoothingMode::HighQuality);
    for (const _CROSS_LINE_DATA_ &line : m_status.otherCrossLines) {
        // Ends the list as in DrawCrossReferenceLines, but there is no filter by series or frame
        // here: each line before that point is drawn.
        if (line.first == line.second)
            break;
        g.drawLine(pen, MapImageToScreenF(line.first, m_status.imageScreenRect, m_status.imageRect),
                   MapImageToScreenF(line.second, m_status.imageScreenRect, m_status.imageRect));
    }
    g.setSmoothingMode(platform::SmoothingMode::Default);
}

namespace {

// The strokes are laid out around the marker rectangle in screen pixels, so their length comes
// from the style and does not grow with the zoom.
void drawStrokes(platform::Graphics &g, const QRectF &m, const platform::Pen &pen, int length)
{
    g.setSmoothingMode(platform::SmoothingMode::HighQuality);
    for (const QLineF &stroke : overlay::markStrokes(m, float(length)))
        g.drawLine(pen, stroke.p1(), stroke.p2());
    g.setSmoothingMode(platform::SmoothingMode::Default);
}

} // namespace

// Draws the controlling cursor, and only while the study's screen point lies over this cell's
// image. A cell may still hold a point after the cursor has moved on, and that point is then not
// painted.
void CUIInstanceBase::DrawControlCursorMarks(platform::Graphics &g)
{
    const CellStudyOwner *study = GetStudyOwner();
    if (!m_style || !study || study->GetViewMode() != cellgeometry::kViewModeCrossReference
        || !study->IsSecondCrossReferenceOn())
        return;
    const QRectF m = GetCrossPointRect();
    // Taking the study's point over or letting it go is SyncCrossPointWithStudy's business:
    // a paint only shows what is there.
    if (m.isNull() || !screenImageArea().contains(study->GetCrossScreenPoint()))
        return;
    drawStrokes(g, m, stylePen(m_style->CursorControlLineColor, m_style->CursorThickness, m_style->CursorTransparency),
                m_style->CursorLength);
}

void CUIInstanceBase::DrawMatchedCursorMarks(platform::Graphics &g)
{
    const CellStudyOwner *study = GetStudyOwner();
    if (!m_style || !study || study->GetViewMode() != cellgeometry::kViewModeCrossReference
        || !study->IsSecondCrossReferenceOn())
        return;
    // The matched point came from another series, so the mouse position plays no part here: a
    // second point that is set is enough.
    const QRectF m = GetSecondCrossPointRect();
    if (m.isNull())
        return;
    // A non-zero markerWord selects the solid matched pen; zero selects the dotted one in the
    // unmatched colour, so the two differ by more than colour.
    const platform::Pen pen = m_status.markerWord
        ? stylePen(m_style->CursorMatchedLineColor, m_style->CursorThickness, m_style->CursorTransparency)
        : stylePen(m_style->CursorUnmatchedLineColor, m_style->CursorThickness, m_style->CursorTransparency,
                   platform::DashStyle::Dot);
    drawStrokes(g, m, pen, m_style->CursorLength);
}

void CUIInstanceBase::DrawHistogram(platform::Graphics &g, int left, int top, int right, int bottom)
{
    CInstance *shown = GetDisplayedInstance();
    _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
    // EnsureHistogram has to run before pixels->Histogram is read below; an empty result ends the
    // drawing.
    if (!pixels || pixels->EnsureHistogram().empty())
        return;
    // The parameters are edges while QRect takes a size, hence the subtractions: left 10 and right
    // 110 give a width of 100.
    const overlay::HistogramPlot plot
        = overlay::histogramPlot(QRect(left, top, right - left, bottom - top), pixels->Histogram,
                                 int(m_geometry.BitsPerSample), m_geometry.WindowLow, m_geometry.WindowHigh);
    if (!plot.drawn)
        return;
    // Painting order matters from here on, as each step covers the one before: the filled curve,
    // its outline, the white parts outside the window, then the window itself.
    g.fillPolygon(platform::Brush::solid(Qt::white), QPolygonF(plot.outline));
    g.gdiPolyline(Qt::black, 1, plot.outline);
    for (const QRect &part : {plot.belowLow, plot.aboveHigh})
        if (!part.isEmpty())
            g.gdiFillRect(part, Qt::white);
    if (!plot.window.isEmpty())
        g.gdiFillRect(plot.window, platform::colorFromRef(0x14BE87));
    // Both frames come last so that the fills above cannot cover their black edges.
    g.gdiRectangle(Qt::black, 1, plot.window);
    g.gdiRectangle(Qt::black, 1, plot.strip);
}
