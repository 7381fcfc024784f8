// The tools of CUIInstanceBase: tool selection with the tool styles, the clickable corner
// values, and the region window.
#include "view/cell/ui_instance_base.h"

// std
#include <algorithm>
// Qt
#include <QGuiApplication>
// Local
#include "app/style_info.h"
#include "app/user_item_lists.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/graphics.h"
#include "view/cell/cell_geometry.h"
#include "platform/cursor_service.h"
#include "platform/pointer_motion.h"
#include "view/cell/overlay_item_list.h"
#include "view/cell/region_shape.h"
#include "view/cell/tool_styles.h"

namespace {

// Sets the basic text and line fields of the host's default properties. ExtraColor and DashStyle
// are cleared so that nothing lingers from the previously chosen tool, so SelectTool must write
// its tool-specific values after this call. Transparency is not touched here.
void copyStyle(_ANNO_PROPERTY_DATA_ &p, const _FONT_LINE_STYLE_ &style)
{
    p.FontName = style.FontName;
    p.FontSize = style.FontSize;
    p.FontColor = style.FontColor;
    p.Thickness = style.Thickness;
    p.LineColor = style.LineColor;
    p.ExtraColor = 0;
    // Only the grid styles carry a dash style; every other tool draws solid.
    p.DashStyle = 0;
}

// Stands in while no style record has been set. The static local is built once and outlives every
// call, so the returned reference stays valid.
const _STYLE_INFO_ &defaultStyle()
{
    static const _STYLE_INFO_ style;
    return style;
}

} // namespace

// Keeps the pointer, not a copy, so the record must outlive its use by this cell. Null is refused
// with 0 and leaves the earlier record in place.
int CUIInstanceBase::SetAnnotationDefaults(const _ANNO_DEFAULT_DATA_ *defaults)
{
    if (!defaults)
        return 0;
    m_annoDefaults = defaults;
    return 1;
}

// The same contract as SetAnnotationDefaults: the pointer is kept, and null changes nothing.
// SelectTool reads the selected index at the moment the clock face tool is chosen, so a later
// change of selection needs the tool to be chosen again.
int CUIInstanceBase::SetUserItems(const _USER_CLOCK_FACE_DATA_ *items)
{
    if (!items)
        return 0;
    m_userItems = items;
    return 1;
}

// --- tool selection ---

int CUIInstanceBase::SelectTool(int code, const QString &text)
{
    if (!m_instance)
        return 0;
    CellAnnotationHost *host = GetAnnotationHost();
    // Each annotation tool starts from 90, whatever the last tool left behind. copyStyle does not
    // write this field, so only the cases below that set their own value, such as 40 for Shutter,
    // replace it.
    if (code >= 13 && code <= 104 && host)
        host->DefaultProperties().Transparency = 90;
    if (code < 0 || code > 104)
        return 0;

    const _STYLE_INFO_ &style = m_style ? *m_style : defaultStyle();
    switch (code) {
    // The region window modes start with an empty point list. Points of an earlier shape would
    // otherwise become the first corners of the new one.
    case 4:
    case 5:
    case 6:
    case 7:
        m_status.polygonPoints.clear();
        if (host)
            host->ResetTool();
        break;
    // Code 10 changes the mode but leaves the host's current tool as it is, unlike the other codes
    // up to 12.
    case 10:
        break;
    default:
        if (code <= 12) {
            if (host)
                host->ResetTool();
            break;
        }
        if (!host)
            break;
        // A code above 12 without a row in the table sets no host tool, yet the mode still changes
        // and the call still returns 1.
        if (const toolstyles::ToolStyle *row = toolstyles::find(code)) {
            _ANNO_PROPERTY_DATA_ &p = host->DefaultProperties();
            // The row names its style as a pointer to member, which picks the matching sub-style
            // out of the style record. A row without one leaves the font and line fields to the
            // case below or to their former values.
            if (row->style)
                copyStyle(p, style.*(row->style));
            // These values come after copyStyle on purpose: it resets ExtraColor and DashStyle to
            // 0 and would wipe them out if it ran later.
            switch (row->extra) {
            case toolstyles::Extra::Mark:
                p.DefaultText = text;
                host->SetUseMarkBackground(style.UseMarkBackground);
                break;
            case toolstyles::Extra::Grid:
                p.Transparency = style.GridLineTransparency;
                p.DashStyle = style.GridDashStyle;
                p.SpacingInMM = float(style.GridSpacingInMM);
                p.Orientation = float(style.GridOrientation);
                break;
            case toolstyles::Extra::SpineAnalysis:
                p.ExtraColor = style.SpineSubLineColor;
                p.OptionWords[0] = style.SpineShowCenterLine;
                p.OptionWords[1] = style.SpineCenterLineThickness;
                p.OptionWords[2] = style.SpineShowExtendedLine;
                break;
            case toolstyles::Extra::SpineLabel:
                if (m_annoDefaults)
                    host->SetSpineLabelWords(m_annoDefaults->CommandWords);
                break;
            case toolstyles::Extra::Pelvis:
                p.ExtraColor = 0xFFFF00;
                break;
            case toolstyles::Extra::Tplo:
                host->SetTploOptions(style.TibialPlateauColor, style.TibialAxisColor, style.UseCircleShape);
                break;
            case toolstyles::Extra::HeartScore:
                p.ExtraValue = style.VertebraCount;
                break;
            case toolstyles::Extra::ClockFace: {
                // The list is handed over even when it is empty, so that with no item selected the
                // sectors of an earlier face do not stay with the host.
                std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> sectors;
                if (m_userItems && m_userItems->SelectedIndex != -1) {
                    const int index = m_userItems->SelectedIndex;
                    // An index outside the list gives an empty face, not a failure.
                    if (index >= 0 && index < m_userItems->GetUserItemListCount())
                        sectors = m_userItems->GetUserClockFacePropertyAt(index).Sectors;
                }
                host->SetClockFaceSectors(sectors);
                break;
            }
            case toolstyles::Extra::Shutter:
                p.LineColor = 0xFFFFFF;
                p.Thickness = 1;
                p.Transparency = 40;
                break;
            case toolstyles::Extra::Calibration:
                p.FontName = style.ViewerStyle.FontName;
                p.FontSize = 10;
                p.FontColor = 0;
                break;
            case toolstyles::Extra::None:
                break;
            }
            // The tool is set last, once its default properties are complete.
            host->SetTool(row->toolId);
        }
        break;
    }
    m_status.interactionMode = code;
    // The lasso follows the path of the drag, which folded motion would lose.
    platform::keepEveryPointerMotion(this, code == kLassoMode);
    OnSetCursor();
    Redraw(1);
    return 1;
}

// Returns to mode 0 and ends both editing and the current tool on the host. Unlike SelectTool it
// also works without an instance; only the host part is then skipped.
int CUIInstanceBase::ResetToSelectMode()
{
    if (m_instance) {
        if (CellAnnotationHost *host = GetAnnotationHost()) {
            host->SetEditMode(0, QPoint());
            host->ResetTool();
        }
    }
    m_status.interactionMode = 0;
    platform::keepEveryPointerMotion(this, false);
    OnSetCursor();
    Redraw(1);
    return 1;
}

// --- clickable corner values ---

// Set by the press that warps the cursor; read and cleared by the mouse handling.
bool g_cellItemCursorWarped = false;

// Lists the tags of one corner, 0 to 3, in the order of the record. AddOverlayItems uses the
// position in this list as the item's index, so the order must be kept.
std::vector<int> CUIInstanceBase::CornerTextTags(int corner) const
{
    std::vector<int> tags;
    const _INSTANCE_ATTRIBUTE_INFO_ *record = m_instance ? m_instance->GetAttributeInfo() : nullptr;
    if (!record || corner < 0 || corner > 3)
        return tags;
    // A print cell shows the print set; every other cell the display set.
    const bool print = isPrintKind() && !isViewerKind();
    // The print lists follow the four display lists in the same array: corner 2 reads entry 2 for
    // display and entry 6 for print.
    for (const IMAGE_TEXT &text : record->imageTexts[print ? 4 + corner : corner])
        tags.push_back(int(text.Tag));
    return tags;
}

void CUIInstanceBase::RebuildOverlayItems()
{
    if (!m_items || !m_instance)
        return;
    // Built anew for each instance: another modality has other corner texts.
    *m_items = OverlayItemList();
    for (int corner = 0; corner < 4; ++corner)
        AddOverlayItems(CornerTextTags(corner), corner);
}

// Adds an item for each tag that has a clickable kind; the others are plain text and are skipped.
void CUIInstanceBase::AddOverlayItems(const std::vector<int> &tags, int corner)
{
    if (!m_items)
        return;
    for (size_t i = 0; i < tags.size(); ++i) {
        const int kind = overlayItemKind(tags[i]);
        if (!kind)
            continue;
        _IMAGE_TEXT_MENU_ item;
        item.tag = tags[i];
        item.corner = corner;
        // The index counts skipped tags too. If the first tag of a corner is plain and the second
        // clickable, the one item added has index 1, and FindOverlayItem must be asked for that
        // same index.
        item.index = int(i);
        item.kind = kind;
        m_items->AddCopy(item);
    }
}

_IMAGE_TEXT_MENU_ *CUIInstanceBase::FindOverlayItem(int tag, int corner, int index)
{
    if (!m_items || !overlayItemKind(tag))
        return nullptr;
    return m_items->Find(tag, corner, index);
}

// Asks the notify window to act on the item. Only an answer of exactly 1 counts as handled; with
// any other answer HitTestOverlayItems goes on to the next item.
bool CUIInstanceBase::RequestOverlayItemAction(_IMAGE_TEXT_MENU_ *item)
{
    CellNotifySink *sink = GetNotifyWnd();
    if (!sink || !item)
        return false;
    return sink->OnOverlayItemAction(this, item->kind, item->message) == 1;
}

bool CUIInstanceBase::HitTestOverlayItems(int message, QPoint p)
{
    // Corner values react only in select mode and on a selected cell, so a press never competes
    // with an active tool.
    if (!m_items || m_status.interactionMode != 0 || !m_status.selected || !(isViewerKind() || isPrintKind()))
        return false;
    for (int i = 0; i < m_items->GetSize(); ++i) {
        _IMAGE_TEXT_MENU_ *item = m_items->GetAt(i);
        if (!item->rect.contains(p))
            continue;
        // The press point, current item and message are stored before the next two calls, because
        // WarpCursorToMonitor reads the current item and RequestOverlayItemAction passes the
        // message on.
        m_items->SetPressPoint(p);
        m_items->SetCurrent(item);
        item->message = message;
        g_cellItemCursorWarped = WarpCursorToMonitor(message, p);
        if (RequestOverlayItemAction(item)) {
            // These two messages start no drag, so the drag state is ended as soon as the action
            // is accepted. After other messages the item stays current for SyncOverlayItemDrag.
            if (message == kItemRightPress || message == kItemDoubleClick)
                EndOverlayItemDrag();
            return true;
        }
    }
    return false;
}

// For items of kind 1 to 4, a left press moves the cursor to the centre of its monitor, which
// leaves room to drag in each direction. A right press returns true as well, but moves nothing.
bool CUIInstanceBase::WarpCursorToMonitor(int message, QPoint p)
{
    const _IMAGE_TEXT_MENU_ *item = m_items ? m_items->GetCurrent() : nullptr;
    if (!item || item->kind < 1 || item->kind > 4)
        return false;
    if (message == kItemLeftPress) {
        CursorService &cursor = CursorService::instance();
        // The monitor is looked up in global coordinates, hence the mapping of the cell point. For
        // a monitor at left 1920 with width 1920, the cursor goes to x = 2880.
        const QRect monitor = cursor.monitorAt(mapToGlobal(p));
        cursor.moveTo(QPoint(monitor.left() + monitor.width() / 2, monitor.top() + monitor.height() / 2));
        return true;
    }
    return message == kItemRightPress;
}

bool CUIInstanceBase::SyncOverlayItemDrag(int message, QPoint p)
{
    const _IMAGE_TEXT_MENU_ *item = m_items ? m_items->GetCurrent() : nullptr;
    if (!item || item->kind < 1 || item->kind > 4 || message != 0x200)
        return false;
    // Both reference points move to p together, so that a distance measured from either one starts
    // at the new position.
    m_items->SetPressPoint(p);
    m_status.lastMousePoint = p;
    return true;
}

// --- region window ---

bool CUIInstanceBase::AddPolygonPoint(QPoint p)
{
    std::vector<QPoint> &points = m_status.polygonPoints;
    if (points.empty()) {
        points.push_back(p);
        return true;
    }
    // The test comes before the insertion, so the list stops growing at 1001 points.
    if (points.size() > 1000)
        return false;
    // A stroke along one axis still adds points; only a step within 3 pixels both ways does not.
    const QPoint d = p - points.back();
    // With the last point at (10, 10), a move to (13, 12) is dropped, while (10, 14) is added
    // because its vertical step is 4.
    if (std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3)
        return false;
    points.push_back(p);
    return true;
}

// Ends the polygon of mode 6: adds the closing point, applies the window and, on success, reports
// the change with code 6. ApplyViewChangeFrom treats that code as a window change.
bool CUIInstanceBase::ClosePolygon(unsigned, QPoint p)
{
    if (m_status.interactionMode != 6)
        return false;
    StopPlayback();
    // The closing point only counts once three points exist. If it lies too close to the last one,
    // the polygon closes without it.
    if (m_status.polygonPoints.size() > 2 && AddPolygonPoint(p))
        Redraw(1);
    const bool ok = ApplyRegionWindow();
    if (ok)
        PropagateViewChange(6);
    else
        m_status.polygonPoints.clear();
    return ok;
}

// Sets the display window to the lowest and highest stored value inside the drawn region. Returns
// false and keeps the window when there are no pixels, the shape is too small or the region is
// flat.
bool CUIInstanceBase::ApplyRegionWindow()
{
    CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
    if (!pixels || pixels->Pixels.empty())
        return false;
    const _IMAGE_PIXEL_INFO_ &info = pixels->Info;
    // The lowest and highest stored value only mean a window for grey data.
    if (info.SamplesPerPixel != 1) {
        qInfo("image cell: a region window needs a grey image");
        m_status.polygonPoints.clear();
        return false;
    }
    const std::vector<QPoint> &points = m_status.polygonPoints;
    if (points.size() < 2)
        return false;
    // Too small to hold a window: a rectangle or ellipse spans its two points, a polygon or
    // stroke all of them (its first segment may well run along one axis).
    platform::Rect span(points[0].x(), points[0].y(), points[1].x(), points[1].y());
    span.normalize();
    // Each point counts as a one-pixel square, so that a stroke along one axis still gives a
    // non-empty rectangle to unite. The extra pixel is taken off afterwards: x from 10 to 30 gives
    // a right edge of 31, then 30, as for a rectangle.
    if (m_status.interactionMode == 6 || m_status.interactionMode == 7) {
        for (const QPoint &p : points)
            span = span.united(platform::Rect(p.x(), p.y(), p.x() + 1, p.y() + 1));
        span.right -= 1;
        span.bottom -= 1;
    }
    if (span.width() < 3 || span.height() < 3)
        return false;
    // Override cursors stack up in Qt, so each way out below this line must restore it exactly
    // once.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    // Screen points to pixels of the stored buffer, which holds the image as shown (turns
    // and flips are applied to it): rows count down from the top.
    const int W = info.Width, H = info.Height;
    std::vector<QPoint> pixelPoints;
    pixelPoints.reserve(points.size());
    for (const QPoint &p : points) {
        const QPoint image
            = cellgeometry::screenToImage(QPointF(p) + QPointF(0.5, 0.5), m_status.imageScreenRect, m_status.imageRect);
        // The image row counts up from the bottom and is turned over here: with H = 512, image row
        // 0 becomes buffer row 511. The half pixel above aims at the centre of the screen pixel.
        pixelPoints.emplace_back(image.x(), H - 1 - image.y());
    }
    RegionShape shape;
    const int mode = m_status.interactionMode;
    if (mode == 4)
        shape.SetRectangle(pixelPoints[0].x(), pixelPoints[0].y(), pixelPoints[1].x(), pixelPoints[1].y());
    else if (mode == 5)
        shape.SetEllipse(pixelPoints[0].x(), pixelPoints[0].y(), pixelPoints[1].x(), pixelPoints[1].y());
    else
        shape.SetPolygon(pixelPoints.data(), int(pixelPoints.size()));
    if (!shape.IsValid()) {
        QGuiApplication::restoreOverrideCursor();
        return false;
    }

    const bool isSigned = pixels->ToolkitRange == 0;
    const int bytes = info.BytesPerSample;
    const uint8_t *data = pixels->Pixels.data();
    // Reads one stored value without a bounds check, so callers must keep x and y inside the
    // image. Rows follow each other without padding. The byte 0xFF reads as -1 when signed and as
    // 255 when unsigned.
    const auto sample = [&](int x, int y) -> double {
        const size_t i = size_t(y) * W + x;
        switch (bytes) {
        case 1:
            return isSigned ? double(int8_t(data[i])) : double(data[i]);
        case 2: {
            const uint16_t v = reinterpret_cast<const uint16_t *>(data)[i];
            return isSigned ? double(int16_t(v)) : double(v);
        }
        default: {
            const uint32_t v = reinterpret_cast<const uint32_t *>(data)[i];
            return isSigned ? double(int32_t(v)) : double(v);
        }
        }
    };
    // The first sample seeds both limits. Starting from 0 instead would give a region with values
    // 100 to 300 a lowest value of 0.
    bool any = false;
    double lowest = 0, highest = 0;
    platform::Rect bounds = shape.GetBounds();
    bounds.normalize();
    // The bounds are cut to the image because a region may be drawn past its edge, and sample
    // would then read outside the buffer.
    for (int y = std::max(bounds.top, 0); y < std::min(bounds.bottom, H); ++y) {
        for (int x = std::max(bounds.left, 0); x < std::min(bounds.right, W); ++x) {
            if (!shape.Contains(x, y))
                continue;
            const double v = sample(x, y);
            lowest = any ? std::min(lowest, v) : v;
            highest = any ? std::max(highest, v) : v;
            any = true;
        }
    }
    m_status.polygonPoints.clear();
    QGuiApplication::restoreOverrideCursor();
    // An empty region has no values, and a flat one would give a window of zero width. The points
    // are already cleared, so the redraw only removes the shape from the screen.
    if (!any || lowest == highest) {
        Redraw(1);
        return false;
    }
    m_geometry.WindowLow = float(lowest);
    m_geometry.WindowHigh = float(highest);
    RefreshDisplayBuffer(0);
    return true;
}

// Draws the region while it is being made, from the same points that ApplyRegionWindow later
// evaluates.
void CUIInstanceBase::DrawRegionShape(platform::Graphics &g)
{
    const std::vector<QPoint> &points = m_status.polygonPoints;
    if (m_status.temporaryMode || points.empty())
        return;
    g.save();
    g.setSmoothingMode(platform::SmoothingMode::AntiAlias);
    const platform::Brush fill = platform::Brush::solid(QColor(1, 106, 204, 51));
    const platform::Pen pen = platform::Pen::of(Qt::white, 1.0f);
    const int mode = m_status.interactionMode;
    if (mode == 4 || mode == 5) {
        if (m_status.leftDrag) {
            // Until the second corner is stored, the shape follows the mouse.
            const QPoint to = points.size() > 1 ? points[1] : m_status.lastMousePoint;
            QRect r = QRect(points[0], to).normalized();
            // A QRect built from two points includes both of them, so 10 to 30 would be 21 wide.
            // The size is set to the plain difference, 20, to agree with the 3-pixel limit used
            // when the region is applied.
            r.setSize(QSize(std::abs(to.x() - points[0].x()), std::abs(to.y() - points[0].y())));
            if (r.width() >= 3 && r.height() >= 3) {
                if (mode == 4) {
                    g.fillRectangle(fill, r);
                    g.drawRectangle(pen, r);
                } else {
                    g.fillEllipse(fill, r);
                    g.drawEllipse(pen, r);
                }
            }
        }
    } else if (mode == 6 || mode == 7) {
        QPolygonF polygon;
        for (const QPoint &p : points)
            polygon << QPointF(p);
        const QPoint last = m_status.lastMousePoint;
        if (last.x() != 0 && last.y() != 0)
            polygon << QPointF(last);
        // The alternate rule leaves parts enclosed twice unfilled when the outline crosses itself.
        g.fillPolygon(fill, polygon, platform::FillMode::Alternate);
        if (mode == 6)
            g.drawPolygon(pen, polygon);
        else
            g.drawLines(pen, polygon);
    }
    g.restore();
}
