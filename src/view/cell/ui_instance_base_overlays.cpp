// The overlays of CUIInstanceBase that follow the mouse and the cell's state: outlined text,
// the notices (calibration, objects that are not images), the magnifier, the rotation
// indicator, the selection band, the hover buttons, the drop mark and the full-mouth mark.
#include "view/cell/ui_instance_base.h"

// std
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
// Qt
#include <QTimer>
// Local
#include "dicom/dicom_tables.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/color_ref.h"
#include "platform/dicom/sop_class.h"
#include "ui/symbol_draw_utils.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/cell_text_style.h"
#include "view/cell/corner_texts.h"
#include "platform/cursor_service.h"
#include "view/cell/overlay_geometry.h"
#include "view/cell/overlay_item_list.h"

namespace {

// Interaction modes of the measuring tools that need a pixel spacing.
bool isCalibratedToolMode(int mode)
{
    static const int modes[] = {14, 23, 24, 32, 33, 61, 62, 64, 65, 68, 70, 76, 84};
    for (int m : modes)
        if (m == mode)
            return true;
    return (mode >= 44 && mode <= 56) || (mode >= 86 && mode <= 88) || (mode >= 90 && mode <= 92);
}

} // namespace

void CUIInstanceBase::DrawShadowText(platform::Graphics &g, int x, int y, const QColor &text, const QColor &outline,
                                     const QString &s, const _IMAGE_TEXT_MENU_ *item)
{
    if (s.isEmpty())
        return;
    ShadowText shadow {QPoint(x, y), text, outline, s, m_font, m_textAlign, QRect(), QColor()};
    if (item && item->hover && !item->rect.isEmpty()) {
        shadow.hover = item->rect.toQRect();
        shadow.hoverColour = GetStyleMarkerColor(m_style, m_status.kindCode);
    }
    if (m_takenTexts)
        m_takenTexts->push_back(std::move(shadow));
    else
        paintShadowText(g, shadow);
}

void CUIInstanceBase::paintShadowText(platform::Graphics &g, const ShadowText &t)
{
    // A dark rim two pixels wide: one pixel of it vanished against the bright parts of an image
    // (a near-white MR), where the letters then ran into the white.
    static const QPoint around[16] = {{1, 1},  {-1, -1}, {1, -1},  {-1, 1}, {-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                      {2, 2},  {-2, -2}, {2, -2},  {-2, 2}, {-2, 0}, {2, 0},  {0, -2}, {0, 2}};
    for (const QPoint &d : around)
        g.gdiTextOut(t.at + d, t.line, t.font, t.outline, t.align);
    if (!t.hover.isEmpty())
        g.gdiFillRect(t.hover, t.hoverColour);
    g.gdiTextOut(t.at, t.line, t.font, t.text, t.align);
}

void CUIInstanceBase::DrawCalibrationNote(platform::Graphics &g)
{
    const CInstance *shown = GetDisplayedInstance();
    if (!m_status.active || !isCalibratedToolMode(m_status.interactionMode) || !shown)
        return;
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown->GetAttributeInfo();
    QString text;
    QColor colour;
    if (!shown->HasAnyPixelSpacing()) {
        text = QStringLiteral("No Pixel Spacing");
        colour = platform::colorFromRef(0x41AFFB);
    } else if (record && !record->HasPixelSpacing() && !shown->HasMagnificationOverride()) {
        text = QStringLiteral("Image Not Calibrated");
        colour = platform::colorFromRef(0x2E1EBF);
    } else if (!shown->HasUsablePixelSpacing()) {
        text = QStringLiteral("Not Valid Pixel Spacing but Calibrated");
        colour = platform::colorFromRef(0x2E1EBF);
    } else {
        return;
    }
    const platform::Font font = platform::Font::fromPointTenths(
        GetTextFontNameForKind(m_style, m_status.kindCode),
        OverlayTextTenths(m_style, m_status.kindCode, m_status.textScale * 1.5f));
    text = FormatCellText(text);
    const QSize extent = g.gdiTextExtent(text, font);
    const QRect band = overlay::calibrationNoteRect(m_status.imageArea, extent);
    g.gdiDrawText(text, font, colour, band,
                  platform::DtCenter | platform::DtVCenter | platform::DtWordBreak | platform::DtEditControl
                      | platform::DtEndEllipsis);
}

namespace {

QString hiddenValuesNote(int count)
{
    return count == 1 ? QStringLiteral("1 value hidden") : QStringLiteral("%1 values hidden").arg(count);
}

} // namespace

QRect CUIInstanceBase::HiddenNoteRoom(platform::Graphics &g, const std::vector<QRect> &written) const
{
    // As long as the longest note a cell may need, so that its room holds whatever the count.
    const QSize extent = g.gdiTextExtent(hiddenValuesNote(888), m_font);
    // The outline drawn about the letters, and a pixel's room from the edge.
    constexpr int kAround = 2;
    const QRect area = m_status.imageArea.toQRect().adjusted(kAround, kAround, -kAround, -kAround);
    if (extent.isEmpty() || extent.width() > area.width() || extent.height() > area.height())
        return QRect();
    // The room keeps kAround off every box: it may not meet a box grown by as much.
    std::vector<QRect> keptOff;
    keptOff.reserve(written.size());
    for (const QRect &box : written)
        if (!box.isEmpty())
            keptOff.push_back(box.adjusted(-kAround, -kAround, kAround, kAround));
    const auto clear = [&](const QRect &room) {
        return std::none_of(keptOff.begin(), keptOff.end(), [&](const QRect &box) { return box.intersects(room); });
    };
    // Where a room fits at all, one fits with its top at the area's bottom or against a box
    // above or below it, and its left at the middle, at the area's edges or against a box beside
    // it: those places are tried, not a grid that steps over a gap a few pixels wider than the
    // note. Rows from the bottom up, each from its middle outwards: the corner lines and the
    // scale bar take the corners and the bottom, seldom all of a row.
    const int w = extent.width(), h = extent.height();
    const int middle = area.center().x() - w / 2;
    std::vector<int> tops = {area.bottom() + 1 - h, area.top()};
    std::vector<int> lefts = {middle, area.left(), area.right() + 1 - w};
    for (const QRect &box : keptOff) {
        tops.push_back(box.top() - h);
        tops.push_back(box.bottom() + 1);
        lefts.push_back(box.left() - w);
        lefts.push_back(box.right() + 1);
    }
    std::erase_if(tops, [&](int top) { return top < area.top() || top + h - 1 > area.bottom(); });
    std::erase_if(lefts, [&](int left) { return left < area.left() || left + w - 1 > area.right(); });
    std::sort(tops.begin(), tops.end(), std::greater<>());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    std::sort(lefts.begin(), lefts.end(), [&](int a, int b) {
        return std::pair(std::abs(a - middle), a) < std::pair(std::abs(b - middle), b);
    });
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
    for (const int top : tops) {
        for (const int left : lefts) {
            const QRect room(QPoint(left, top), extent);
            if (clear(room))
                return room;
        }
    }
    return QRect();
}

bool CUIInstanceBase::noteRoomMadeHolds() const
{
    return !m_noteRoomMade.isEmpty() && m_noteRoomArea == m_status.imageArea.toQRect() && m_status.onScreen
        && m_status.showAnnotations && !m_status.lensVisible;
}

void CUIInstanceBase::settleNoteRoom(platform::Graphics &g, int hidden, const QRect &noteRoom)
{
    const QRect area = m_status.imageArea.toQRect();
    if (hidden > 0 && noteRoom.isEmpty() && m_noteRoomArea != area && m_textPlacement) {
        // The lines left no room to say how many values are hidden: the lines of the lower ranks
        // give way to the note at the next paint, the scale bar too where nothing else will do.
        // The lines that go last, the markers and the marks keep their places.
        const TextPlacement &placed = *m_textPlacement;
        std::vector<QRect> withBar = placed.firm;
        withBar.insert(withBar.end(), placed.bar.begin(), placed.bar.end());
        QRect room = HiddenNoteRoom(g, withBar);
        if (room.isEmpty())
            room = HiddenNoteRoom(g, placed.firm);
        m_noteRoomArea = area;
        m_noteRoomMade = room;
        m_noteRoomFirmLines = placed.firmLines;
        if (!room.isEmpty())
            QTimer::singleShot(0, this, [this] { update(); });
    } else if (hidden == 0 && m_noteRoomArea == area) {
        // The values all fit (with the room made, or without the room none could be made): the
        // lines come back at the next paint, and a crowd after it is looked at afresh.
        m_noteRoomMade = QRect();
        m_noteRoomArea = QRect();
    }
}

void CUIInstanceBase::DrawHiddenValuesNote(platform::Graphics &g)
{
    if (m_hiddenValues <= 0 || m_hiddenNoteRoom.isEmpty())
        return;
    const QString note = FormatCellText(hiddenValuesNote(m_hiddenValues));
    const unsigned align = m_textAlign;
    m_textAlign = platform::TaLeft | platform::TaTop;
    // Centred in its room, which is as long as the longest note.
    const int width = g.gdiTextExtent(note, m_font).width();
    const int left = m_hiddenNoteRoom.left() + std::max(0, (m_hiddenNoteRoom.width() - width) / 2);
    DrawShadowText(g, left, m_hiddenNoteRoom.top(), GetStyleTextColor(m_style, m_status.kindCode), Qt::black, note);
    m_textAlign = align;
}

void CUIInstanceBase::DrawObjectNotice(platform::Graphics &g)
{
    const CInstance *shown = GetDisplayedInstance();
    if (!shown || !shown->GetAttributeInfo())
        return;
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown->GetAttributeInfo();
    const int kind = record->objectKind;
    const bool thumbnail = IsThumbnailKind(m_status.kindCode);
    const overlay::ObjectNotice n = overlay::objectNotice(m_status.imageArea, thumbnail, m_status.zoomFactor);
    CreateSymbolDrawUtils()->DrawSymbol564(g, n.symbol, 1.0f);

    platform::StringFormat format = platform::StringFormat::typographic();
    format.trimming = platform::StringTrimming::EllipsisCharacter;
    format.measureTrailingSpaces = true;
    format.alignment = platform::StringAlignment::Center;
    format.lineAlignment = platform::StringAlignment::Center;
    const QString family = GetTextFontNameForKind(m_style, kCellKindViewer);
    const auto draw
        = [&](const QString &text, float size, bool bold, const platform::Brush &brush, QRectF layout, qreal down) {
              if (size <= 0 || layout.isEmpty())
                  return;
              const platform::Font font
                  = platform::Font::of(family.isEmpty() ? QStringLiteral("Segoe UI") : family, size, bold);
              QRectF bounds = g.measureString(text, font, layout, format).bounds;
              bounds.translate(0, down);
              g.drawString(text, font, brush, bounds, format);
          };
    QString shortName = GetObjectKindShortName(kind);
    QString longName = GetObjectKindLongName(kind);
    QString hint = GetCellText(QStringLiteral("Please double click to review here for more details."));
    if (kind == platform::dicom::ObjectKindNoImage) {
        // Named from its SOP class: the kinds above have no name for an RT Plan or a bare header.
        shortName = SopClassModalityMap().value(record->sopClassUid.trimmed());
        if (shortName.isEmpty())
            shortName = record->modality.isEmpty() ? GetObjectKindShortName(kind) : record->modality;
        longName = GetSopClassKindName(record->sopClassUid);
        hint = GetCellText(QStringLiteral("This file holds no image to show."));
    }
    draw(shortName, n.fontSize, isCellKind(m_status.kindCode, kCellKindViewer), platform::Brush::solid(Qt::black),
         n.shortName, 0);
    if (thumbnail)
        return;
    draw(longName, 1.2f * n.fontSize, true, platform::Brush::solid(QColor(220, 220, 220)), n.longName, 0);
    draw(hint, 0.8f * n.fontSize, false, platform::Brush::solid(Qt::white), n.hint, 5.0);
}

int CUIInstanceBase::DrawMagnifier(platform::Graphics &g)
{
    if (m_status.magnifierFactor == 0)
        return 0;
    if (!m_status.lensVisible)
        return 1;
    overlay::Lens lens;
    if (!overlay::magnifierLens(m_status.imageArea, m_status.imageScreenRect, m_status.imageRect,
                                m_status.lensCentre, m_status.magnifierFactor, &lens))
        return 1;
    m_status.lensCentre = lens.centre;
    g.gdiFillRect(lens.lens.toQRect(), Qt::black);
    // The lens is the display buffer's square under the cursor, drawn again at lens size.
    QImage picture(lens.lens.size(), QImage::Format_RGB32);
    if (!picture.isNull()) {
        picture.fill(Qt::black);
        platform::Rect on = lens.sourceOn;
        on.offset(-lens.lens.left, -lens.lens.top);
        const platform::Rect shown(QPoint(0, 0), lens.lens.size());
        if (RenderImage(picture, on, lens.source, 0, &shown))
            g.drawImage(picture, QRectF(lens.lens.toQRect()), QRectF(picture.rect()));
    }
    const int x = lens.centre.x(), y = lens.centre.y(),
              h = std::min(m_status.imageArea.width(), m_status.imageArea.height()) / 4;
    const int side = lens.side;
    g.gdiPolyline(GetStyleMarkerColor(m_style, m_status.kindCode), 1,
                  QPolygon({QPoint(x - h, y - h), QPoint(x - h + side - 1, y - h),
                            QPoint(x - h + side - 1, y - h + side - 1), QPoint(x - h, y - h + side - 1),
                            QPoint(x - h, y - h)}));
    return 1;
}

namespace {

// Length of the centre cross arms: a share of the client width, or of its height when the
// image area is wider than the client is high.
int crossLength(const platform::Rect &client, const platform::Rect &area, double share)
{
    int n = client.width();
    if (area.width() > client.height())
        n = client.height();
    return int(n * share);
}

} // namespace

int CUIInstanceBase::DrawCenterCross(platform::Graphics &g)
{
    if (!m_status.active || !m_status.selected)
        return 1;
    const int n = crossLength(m_status.clientRect, m_status.imageArea, 0.2);
    const int w = m_status.clientRect.width(), h = m_status.clientRect.height();
    const QColor colour = GetStyleSelectedColor(m_style, m_status.kindCode);
    g.gdiLine(colour, 1, QPoint(w / 2 - n / 2, h / 2), QPoint(w / 2 + n / 2, h / 2));
    g.gdiLine(colour, 1, QPoint(w / 2, h / 2 - n / 2), QPoint(w / 2, h / 2 + n / 2));
    return 1;
}

int CUIInstanceBase::DrawCenterCrossGdiPlus(platform::Graphics &g)
{
    if (!m_status.active || !m_status.selected)
        return 1;
    const int n = crossLength(m_status.clientRect, m_status.imageArea, 0.4);
    const int w = m_status.clientRect.width(), h = m_status.clientRect.height();
    const platform::Pen pen = platform::Pen::of(QColor(255, 0, 0, 80), 3.0f);
    g.drawLine(pen, QPointF(w / 2 - n / 2, h / 2), QPointF(w / 2 + n / 2, h / 2));
    g.drawLine(pen, QPointF(w / 2, h / 2 - n / 2), QPointF(w / 2, h / 2 + n / 2));
    return 1;
}

int CUIInstanceBase::DrawRotationIndicator(platform::Graphics &g)
{
    if (!m_status.active || !m_status.selected)
        return 1;
    const int n = crossLength(m_status.clientRect, m_status.imageArea, 0.4);
    const int w = m_status.clientRect.width(), h = m_status.clientRect.height();
    const QColor selected = GetStyleSelectedColor(m_style, m_status.kindCode);
    const QPoint centre(w / 2, h / 2);
    g.gdiLine(selected, 1, QPoint(w / 2, h / 2 - n / 2), centre);
    if (!m_geometry.HasFreeRotation())
        return 1;
    const QPoint c = m_status.imageArea.center();
    const float r = float(m_status.imageArea.height()) * 0.25f;
    const float a = m_geometry.GetRotationRadians() - float(M_PI / 2);
    const QPoint tip(int(c.x() + r * std::cos(a)), int(c.y() + r * std::sin(a)));
    g.gdiLine(QColor(Qt::red), 1, centre, tip);

    QString label = QString::asprintf("%3.1f ", double(m_geometry.RotationAngle));
    label[label.size() - 1] = QChar(0x00B0);
    const platform::Font saved = m_font;
    m_font = platform::Font::fromPointTenths(GetTextFontNameForKind(m_style, m_status.kindCode),
                                             OverlayTextTenths(m_style, m_status.kindCode, m_status.textScale));
    const unsigned align = m_textAlign;
    m_textAlign = platform::TaLeft | platform::TaTop;
    const int width = g.gdiTextExtent(label, m_font).width();
    DrawShadowText(g, w / 2 - width / 2, h / 2 + 2, selected, Qt::black, label);
    m_font = saved;
    m_textAlign = align;
    return 1;
}

void CUIInstanceBase::DrawSelectionBand(platform::Graphics &g)
{
    if (m_status.temporaryMode || m_status.interactionMode != 0 || !m_status.leftDrag)
        return;
    if (CellAnnotationHost *host = GetAnnotationHost()) {
        if (host->HasSelection())
            return;
    }
    if (const CellStudyOwner *study = GetStudyOwner()) {
        if (study->GetViewMode() == cellgeometry::kViewModeCrossReference && study->IsSecondCrossReferenceOn()
            && study->GetCrossReferenceSubMode() == 1)
            return;
    }
    const QRect band = QRect(m_status.pressPoint, m_status.lastMousePoint).normalized();
    // QRect's normalised extent counts both corners; the band spans their difference.
    const int w = std::abs(m_status.lastMousePoint.x() - m_status.pressPoint.x());
    const int h = std::abs(m_status.lastMousePoint.y() - m_status.pressPoint.y());
    if (w < 3 || h < 3)
        return;
    const QRectF r(band.x(), band.y(), w, h);
    g.setSmoothingMode(platform::SmoothingMode::AntiAlias);
    g.fillRectangle(platform::Brush::solid(QColor(251, 236, 196, 51)), r);
    g.drawRectangle(platform::Pen::of(Qt::white, 1.0f), r);
    g.setSmoothingMode(platform::SmoothingMode::Default);
}

void CUIInstanceBase::DrawHoverButtons(platform::Graphics &g)
{
    CellStudyOwner *study = GetStudyOwner();
    if (!m_status.selected || m_status.interactionMode != 0 || !study || HoveredCell() != this
        || !study->AreHoverButtonsShown())
        return;
    if (study->GetViewMode() == cellgeometry::kViewModeCine && study->IsCinePlaying())
        return;
    const QPoint cursor = mapFromGlobal(CursorService::instance().position());
    const bool highlight = !m_status.leftDrag && !m_status.rightDrag;
    const std::array<QRectF, 3> buttons = overlay::hoverButtonRects(m_status.imageArea);
    // Buttons 1 to 3: the document with a pointing hand, the plain one, the moving one.
    using DrawSymbol = void (CSymbolDrawUtils::*)(platform::Graphics &, const QRectF &);
    static const DrawSymbol symbols[3]
        = {&CSymbolDrawUtils::DrawSymbol540, &CSymbolDrawUtils::DrawSymbol541, &CSymbolDrawUtils::DrawSymbol539};
    CSymbolDrawUtils *utils = CreateSymbolDrawUtils();
    const platform::Pen pen = platform::Pen::of(GetStyleSelectedColor(m_style, m_status.kindCode), 3.0f);
    g.setSmoothingMode(platform::SmoothingMode::HighQuality);
    for (int i = 0; i < 3; ++i) {
        const QRect integer = buttons[size_t(i)].toRect();
        SetHoverButtonRect(i + 1, platform::Rect::fromQRect(integer));
        if (!study->IsHoverButtonActive(i + 1))
            continue;
        const QRect hit(integer.x(), integer.y(), integer.width() + 1, integer.height() + 1);
        const bool hot = highlight && hit.contains(cursor);
        g.fillEllipse(platform::Brush::solid(QColor(255, 255, 255, hot ? 230 : 128)), buttons[size_t(i)]);
        (utils->*symbols[i])(g, buttons[size_t(i)]);
        if (hot)
            g.drawEllipse(pen, buttons[size_t(i)]);
    }
    g.setSmoothingMode(platform::SmoothingMode::Default);
}

void CUIInstanceBase::DrawDropInsertMark(platform::Graphics &g)
{
    const CellStudyOwner *study = GetStudyOwner();
    // Print pages and viewer studies both take image drops.
    const unsigned kind = study ? study->GetStudyKindCode() : 0;
    if (!study || !(isCellKind(kind, kCellKindPrint) || isCellKind(kind, kCellKindViewer))
        || study->GetDropTargetCellIndex() != m_status.cellIndex || m_status.cellIndex < 0)
        return;
    const int y = mapFromGlobal(CursorService::instance().position()).y();
    const overlay::DropMark mark = overlay::dropInsertMark(m_status.contentRect, y, m_status.dropBefore != 0);
    platform::Pen pen = platform::Pen::of(GetStyleSelectedColor(m_style, m_status.kindCode), mark.penWidth);
    pen.startCap = pen.endCap = platform::LineCap::Round;
    g.setSmoothingMode(platform::SmoothingMode::HighQuality);
    for (const QLineF &line : mark.lines)
        g.drawLine(pen, line.p1(), line.p2());
    g.setSmoothingMode(platform::SmoothingMode::Default);
}

void CUIInstanceBase::DrawFullMouthMark(platform::Graphics &g)
{
    const CellStudyOwner *study = GetStudyOwner();
    const CInstance *shown = GetDisplayedInstance();
    if (!study || !shown || study->GetViewMode() != cellgeometry::kViewModeFullMouth)
        return;
    const int code = shown->GetAttributeInfo()->fullMouthCode;
    if (code == 0)
        return;
    const int index = study->FullMouthIndexOfCode(code);
    if (index < 0)
        return;
    if (study->FullMouthImageCount(index) > 1) {
        const float w = float(m_status.imageArea.width()), h = float(m_status.imageArea.height());
        float size = 24;
        if (3 * 24 + 3 * 5 > w / 2)
            size = 24 * (w / 2) / 87;
        if (size > h)
            size = h / 2;
        const QRectF box = QRectF(m_status.imageArea.left, m_status.imageArea.top + h - size, size, size).toRect();
        g.setSmoothingMode(platform::SmoothingMode::HighQuality);
        CreateSymbolDrawUtils()->DrawSymbol572(g, box, 0.8f);
        g.setSmoothingMode(platform::SmoothingMode::Default);
    }
    if (study->FullMouthLabelsShown())
        DrawPositionLabel(g, study->FullMouthLabel(index));
}
