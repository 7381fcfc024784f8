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
    if (isViewerKind()) {
        static const int codes[3][4] = {{0, 1, 2, 3}, {0, 1, 4, 5}, {2, 3, 4, 5}};
        const int side = std::clamp(GetMammoSide(), 0, 2);
        for (int corner = 0; corner < 4; ++corner)
            DrawCornerTexts(g, corner, &record->displayTexts(corner), codes[side][corner]);
    } else if (isPrintKind()) {
        for (int corner = 0; corner < 4; ++corner)
            DrawCornerTexts(g, corner, &record->printTexts(corner), corner);
    }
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
    // The lines are laid out (their overlay items placed) at every paint, and taken down
    // rather than drawn: what they are and where they go is the key of their picture.
    std::vector<ShadowText> taken;
    m_takenTexts = &taken;
    DrawImageTexts(g, m_status.onScreen, texts, code);
    m_takenTexts = nullptr;
    if (!m_cornerPictures)
        m_cornerPictures = std::make_unique<CornerPictures>();
    platform::KeptPicture &kept = m_cornerPictures->corners[slot];
    if (taken.empty()) {
        kept.clear();
        return;
    }
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << qint32(code);
        for (const ShadowText &t : taken) {
            const platform::Font &f = t.font;
            out << t.at << t.text.rgba() << t.outline.rgba() << t.line << f.family << f.size << qint32(f.unit)
                << f.bold << f.italic << f.underline << f.antialias << f.averageCharWidth << quint32(t.align)
                << t.hover << t.hoverColour.rgba();
        }
    }
    keeping->drawKeptOver(kept, key, [&](platform::Graphics &into) {
        for (const ShadowText &t : taken)
            paintShadowText(into, t);
    });
}

void CUIInstanceBase::DrawImageTexts(platform::Graphics &g, int onScreen, const std::vector<IMAGE_TEXT> *texts,
                                     int code)
{
    if (!texts)
        return;
    const QColor textColour = GetStyleTextColor(m_style, m_status.kindCode);
    const QColor selected = GetStyleSelectedColor(m_style, m_status.kindCode);
    const platform::Rect r = onScreen ? m_status.imageArea : m_status.outputImageRect;
    const int side = GetMammoSide();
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
    // The marks return the bottom they reach; the lines continue below the marks alone.
    const int markBottom = DrawKeyImageMark(g, onScreen, code);
    const int markHeight = markBottom > 0 ? std::max(0, markBottom - (r.top + 1)) : 0;
    const int closeWidth = m_status.closeButtonFlag ? CloseButtonSize().width() : 0;
    const unsigned savedAlign = m_textAlign;
    const int n = int(texts->size());
    int lastHeight = 0;
    // An object without pixels (an RT Plan, a report) has no window to tell.
    const bool noWindow = record && record->IsNonImageObject();
    for (int i = 0; i < n; ++i) {
        const IMAGE_TEXT &item = (*texts)[size_t(i)];
        QString line = item.Value;
        // Only the pseudo entries hold placeholders: a stored value that happens to read like
        // one stays as it is.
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
        case pseudo_tag::Histogram: {
            const int x = r.left + 1, y = r.top + 1 + i * lastHeight;
            DrawHistogram(g, x, y, x + 200, y + 100);
            continue;
        }
        default:
            break;
        }
        const QSize extent = g.gdiTextExtent(line.isEmpty() ? QStringLiteral(" ") : line, m_font);
        lastHeight = extent.height();
        const overlay::TextPlace place
            = overlay::cornerTextPlace(code, r, i, n, extent.height(), markHeight, side, closeWidth);
        m_textAlign = place.align;
        _IMAGE_TEXT_MENU_ *menu = FindOverlayItem(int(item.Tag), corner, i);
        if (menu) {
            int x = place.at.x();
            int alignment = itemAlignment(place.align);
            if ((place.align & platform::TaCenter) == platform::TaCenter) {
                x -= extent.width() / 2;
                alignment &= 1;
            }
            PlaceOverlayItemRect(&menu->rect, alignment, x, place.at.y(), extent);
            menu->selectedColor = int(platform::refFromColor(selected));
            menu->textColor = int(platform::refFromColor(textColour));
        }
        DrawShadowText(g, place.at.x(), place.at.y(), textColour, Qt::black, line, menu);
    }
    m_textAlign = savedAlign;
}

int CUIInstanceBase::DrawKeyImageMark(platform::Graphics &g, int onScreen, int code)
{
    if (code != 2 && code != 4)
        return 0;
    const platform::Rect r = onScreen ? m_status.imageArea : m_status.outputImageRect;
    const int m = 1;
    const CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_ATTRIBUTE_INFO_ *record = shown ? shown->GetAttributeInfo() : nullptr;
    const bool key = onScreen && record && record->keyImageFlag;
    const bool copied = onScreen && record && record->copiedImageFlag;
    const int side = GetMammoSide();
    if (code == 2 && (side == 1 || side == 2))
        return r.top + m;
    // Most images are neither: their paint does not measure the two texts in a font of its own
    // (the first measure of a font loads it).
    if (!key && !copied)
        return r.top + m;
    const platform::Font saved = m_font;
    const unsigned savedAlign = m_textAlign;
    m_font = CreateTextFontForKind(m_style, m_status.kindCode, m_status.textScale * 1.5f);
    const QColor colour = GetStyleSelectedColor(m_style, m_status.kindCode);
    const QString keyText = FormatCellText(QStringLiteral("Key Image"));
    const QString copiedText = FormatCellText(QStringLiteral("Copied Image"));
    const QSize keySize = g.gdiTextExtent(keyText, m_font);
    const QSize copiedSize = g.gdiTextExtent(copiedText, m_font);
    int x = 0;
    if (code == 4) {
        const QPoint c = r.center();
        m_textAlign = (side == 1       ? platform::TaRight
                           : side == 2 ? platform::TaLeft
                                       : platform::TaCenter)
            | platform::TaTop;
        x = side == 1 ? c.x() - m : side == 2 ? c.x() + m : c.x() - int(m * 0.5);
    } else {
        m_textAlign = platform::TaLeft | platform::TaTop;
    }
    int bottom = r.top + m;
    if (key) {
        DrawShadowText(g, code == 2 ? r.right - keySize.width() - m : x, r.top, colour, Qt::black, keyText);
        bottom += keySize.height();
    }
    if (copied) {
        const int y = key ? r.top + m + keySize.height() : r.top;
        DrawShadowText(g, code == 2 ? r.right - copiedSize.width() - m : x, y, colour, Qt::black, copiedText);
        bottom += copiedSize.height();
    }
    m_font = saved;
    m_textAlign = savedAlign;
    return bottom;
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
    // Centred labels centre on r itself, wherever it lies in the cell.
    const QString top = shown->GetTopLabel();
    if (!top.isEmpty()) {
        const QSize s = g.gdiTextExtent(top, m_font);
        DrawShadowText(g, r.left + r.width() / 2 - s.width() / 2, r.top + m, colour, Qt::black, top);
    }
    const QString bottom = shown->GetBottomLabel();
    if (!bottom.isEmpty()) {
        const QSize s = g.gdiTextExtent(bottom, m_font);
        DrawShadowText(g, r.left + r.width() / 2 - s.width() / 2, r.bottom - s.height() - m, colour, Qt::black, bottom);
    }
    const QString left = shown->GetLeftLabel();
    if (!left.isEmpty()) {
        const QSize s = g.gdiTextExtent(left, m_font);
        DrawShadowText(g, r.left + m, r.top + r.height() / 2 - s.height() / 2, colour, Qt::black, left);
    }
    const QString right = shown->GetRightLabel();
    if (!right.isEmpty()) {
        const QSize s = g.gdiTextExtent(right, m_font);
        int x = r.right - s.width() - m;
        const platform::Rect &box = m_status.scaleBarBox;
        if (!box.isEmpty())
            x = box.left - box.width() - s.width();
        DrawShadowText(g, x, r.top + r.height() / 2 - s.height() / 2, colour, Qt::black, right);
    }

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
