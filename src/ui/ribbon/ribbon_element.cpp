/*
 * Supplies what ribbon elements share: text measuring, the image strips, and the base element's
 * copying, sizing, searching and command sending. An element takes its pictures from its category
 * and sends commands through its owner; both pointers are handed down the tree of sub-items. Mouse
 * and key-tip input ends in NotifyCommand, and ApplyCommandState brings the enabled, checked and
 * text state back. Derived classes take part through CreateEmpty, CopyFrom, GetSubItems and the
 * three size methods.
 */
#include "ui/ribbon/ribbon_element.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QHash>
#include <QPainter>
#include <QPair>
#include <QWidget>
// Local
#include "platform/command_target.h"
#include "platform/text_measurer.h"
#include "ui/command_pictures.h"
#include "ui/my_global_data.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/ribbon_drawing.h"
#include "ui/ribbon/ribbon_options.h"

// One object for the whole program, created on first use and returned by reference. RibbonMetrics
// copies its flags, so a change reaches only metrics made afterwards.
RibbonOptions &GetRibbonOptions()
{
    static RibbonOptions options;
    return options;
}

RibbonMetrics RibbonMetrics::current()
{
    RibbonMetrics m;
    m.measurer = &platform::QtTextMeasurer::instance();
    m.font = GetGlobalData().fontRegular.toFont();
    m.imageScale = GetGlobalData().m_dblRibbonImageScale;
    m.largeQuickAccess = GetRibbonOptions().largeQuickAccess;
    m.largeRibbonIcon = GetRibbonOptions().largeRibbonIcon;
    return m;
}

// Keeps only the measurer's address, so the measurer must outlive the metrics. The image scale is
// left at its default instead of being read from the global data.
RibbonMetrics RibbonMetrics::withMeasurer(const platform::TextMeasurer &measurer, const platform::Font &font)
{
    RibbonMetrics m;
    m.measurer = &measurer;
    m.font = font;
    m.largeQuickAccess = GetRibbonOptions().largeQuickAccess;
    m.largeRibbonIcon = GetRibbonOptions().largeRibbonIcon;
    return m;
}

// Rounded up so that a fractional advance still fits: 41.2 gives 42.
int RibbonMetrics::textWidth(const QString &text) const
{
    return int(std::ceil(measurer->advance(font, text)));
}

int RibbonMetrics::textHeight() const
{
    const int h = int(std::ceil(measurer->metrics(font).lineSpacing));
    // Makes an odd height even: 17 becomes 18, and 18 stays.
    return h + (h & 1);
}

// Held through a shared pointer, so copies of a RibbonImageStrips use the same painter and the
// same cached pictures.
struct RibbonImageStrips::DrawnPictures {
    int count = 0;
    bool withLarge = false;
    RibbonPicturePainter painter;
    // By index and size in pixels.
    QHash<QPair<int, int>, QImage> pictures;
};

// Switches from ready-made strips to painting on demand. A new cache object is made each time, so
// strips copied earlier keep their old painter and pictures. The sizes are not touched and must be
// set for hasImage to succeed.
void RibbonImageStrips::SetDrawnPictures(int count, RibbonPicturePainter painter, bool withLarge)
{
    small = QImage();
    large = QImage();
    m_drawn = std::make_shared<DrawnPictures>();
    m_drawn->count = std::max(count, 0);
    m_drawn->withLarge = withLarge;
    m_drawn->painter = std::move(painter);
}

bool RibbonImageStrips::hasImage(int index, bool isLarge) const
{
    const QImage &strip = isLarge ? large : small;
    const QSize size = isLarge ? largeSize : smallSize;
    if (index < 0 || size.width() <= 0)
        return false;
    // With a painter set, the count decides and the strips are ignored.
    if (m_drawn)
        return index < m_drawn->count && (!isLarge || m_drawn->withLarge) && m_drawn->painter;
    // The strip must reach the picture's right edge: index 3 at 16 pixels needs a width of 64. The
    // 64-bit arithmetic keeps a huge index from overflowing.
    return !strip.isNull() && (qint64(index) + 1) * size.width() <= strip.width();
}

QImage RibbonImageStrips::image(int index, bool isLarge) const
{
    if (!hasImage(index, isLarge))
        return QImage();
    const QSize size = isLarge ? largeSize : smallSize;
    if (m_drawn) {
        // The width is part of the key, so after a size change a picture is painted anew instead
        // of being returned at the old size.
        const QPair<int, int> key(index, size.width());
        auto it = m_drawn->pictures.constFind(key);
        if (it == m_drawn->pictures.constEnd()) {
            // At the screens' pixel ratio, so that the picture stays sharp there; its logical
            // size is the strip's.
            const qreal ratio = command_pictures::ScreenPixelRatio();
            // At ratio 1.5 a 16-pixel picture gets 24 real pixels. The ratio is set before the
            // painter opens, so the painter callback still works in logical units of 16.
            const int pixels = int(std::ceil(size.width() * ratio));
            QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            picture.setDevicePixelRatio(ratio);
            {
                // The scope ends the painter before the picture goes into the cache.
                QPainter p(&picture);
                p.setRenderHint(QPainter::Antialiasing);
                m_drawn->painter(p, index, size.width());
            }
            it = m_drawn->pictures.insert(key, picture);
        }
        return *it;
    }
    // Cuts one picture out of the strip: index 2 at 16 pixels starts at x = 32.
    return (isLarge ? large : small).copy(index * size.width(), 0, size.width(), size.height());
}

CMyRibbonBaseElement::CMyRibbonBaseElement() = default;
CMyRibbonBaseElement::~CMyRibbonBaseElement() = default;

// CreateEmpty picks the concrete type and the virtual CopyFrom fills it, so a derived class with
// fields of its own has to extend both.
std::unique_ptr<CMyRibbonBaseElement> CMyRibbonBaseElement::Clone() const
{
    std::unique_ptr<CMyRibbonBaseElement> copy = CreateEmpty();
    copy->CopyFrom(*this);
    return copy;
}

// The rect, the display widget and the quick-access flag are not copied, so the copy still has to
// be laid out and attached. It points to the same category and owner as its source until
// SetParentCategory or SetOwner changes them.
void CMyRibbonBaseElement::CopyFrom(const CMyRibbonBaseElement &s)
{
    m_id = s.m_id;
    m_text = s.m_text;
    m_keys = s.m_keys;
    m_toolTip = s.m_toolTip;
    m_description = s.m_description;
    m_smallImage = s.m_smallImage;
    m_largeImage = s.m_largeImage;
    m_disabled = s.m_disabled;
    m_disabledReason = s.m_disabledReason;
    m_checked = s.m_checked;
    m_visible = s.m_visible;
    m_menuMode = s.m_menuMode;
    m_mode = s.m_mode;
    m_category = s.m_category;
    m_panel = s.m_panel;
    m_owner = s.m_owner;
}

// The part after the first line break is the key tip: "Print\nP" gives text "Print" and keys "P".
// Without a break the present keys stay.
void CMyRibbonBaseElement::SetText(const QString &text)
{
    const qsizetype cut = text.indexOf(u'\n');
    if (cut < 0) {
        m_text = text;
        return;
    }
    m_text = text.left(cut);
    m_keys = text.mid(cut + 1);
}

void CMyRibbonBaseElement::SetImageIndex(int index, bool large)
{
    (large ? m_largeImage : m_smallImage) = index;
}

// Quick-access mode overrides the size mode, so a toolbar copy is compact even if its source was
// large.
QSize CMyRibbonBaseElement::GetSize(const RibbonMetrics &m)
{
    if (m_quickAccess)
        return GetCompactSize(m);
    switch (m_mode) {
    case SizeMode::Large: return GetRegularSize(m);
    case SizeMode::Compact: return GetCompactSize(m);
    default: return GetIntermediateSize(m);
    }
}

void CMyRibbonBaseElement::SetParentCategory(CMyRibbonCategory *category)
{
    m_category = category;
    for (CMyRibbonBaseElement *sub : GetSubItems())
        sub->SetParentCategory(category);
}

void CMyRibbonBaseElement::SetOwner(RibbonElementOwner *owner)
{
    m_owner = owner;
    for (CMyRibbonBaseElement *sub : GetSubItems())
        sub->SetOwner(owner);
}

CMyRibbonBar *CMyRibbonBaseElement::GetTopLevelRibbonBar() const
{
    return m_owner ? m_owner->RibbonBar() : nullptr;
}

// Searches depth first, the element before its sub-items, and returns the first match. With
// visibleOnly a hidden element hides its whole subtree.
CMyRibbonBaseElement *CMyRibbonBaseElement::FindByID(int id, bool visibleOnly)
{
    if (visibleOnly && !m_visible)
        return nullptr;
    if (m_id == id)
        return this;
    for (CMyRibbonBaseElement *sub : GetSubItems())
        if (CMyRibbonBaseElement *found = sub->FindByID(id, visibleOnly))
            return found;
    return nullptr;
}

// Unlike FindByID this goes on below a match and ignores visibility. It appends to out without
// clearing it.
void CMyRibbonBaseElement::GetElementsByID(int id, std::vector<CMyRibbonBaseElement *> &out)
{
    if (m_id == id)
        out.push_back(this);
    for (CMyRibbonBaseElement *sub : GetSubItems())
        sub->GetElementsByID(id, out);
}

void CMyRibbonBaseElement::CollectAll(std::vector<CMyRibbonBaseElement *> &out)
{
    out.push_back(this);
    for (CMyRibbonBaseElement *sub : GetSubItems())
        sub->CollectAll(out);
}

// Only schedules a repaint, one pixel beyond the rect on each side; an element without a widget or
// with an empty rect is skipped.
void CMyRibbonBaseElement::Redraw() const
{
    if (m_display && !m_rect.isEmpty())
        m_display->update(m_rect.adjusted(-1, -1, 1, 1));
}

CMyRibbonBaseElement *CMyRibbonBaseElement::HitTest(QPoint point)
{
    return m_rect.contains(point) ? this : nullptr;
}

// Moving off the element before releasing the button sends nothing.
void CMyRibbonBaseElement::OnLButtonUp(QPoint point)
{
    if (!m_disabled && m_rect.contains(point))
        NotifyCommand();
}

bool CMyRibbonBaseElement::OnKeyTip()
{
    if (!m_disabled)
        NotifyCommand();
    return false;
}

// The ids 0 and -1 stand for no command. Disabled is tested again here for callers that pass an id
// directly.
void CMyRibbonBaseElement::NotifyCommand(int id)
{
    if (id == 0 || id == -1 || m_disabled || !m_owner)
        return;
    m_owner->SendCommand(id);
}

// Text goes through SetText, so a state can replace the key tip as well; without text both stay.
// Enabling clears the old reason.
void CMyRibbonBaseElement::ApplyCommandState(const platform::CommandState &state)
{
    m_disabled = !state.enabled;
    m_disabledReason = state.enabled ? QString() : state.disabledReason;
    m_checked = state.checked;
    if (state.hasText)
        SetText(state.text);
}

QImage CMyRibbonBaseElement::StripImage(bool large) const
{
    if (!m_category)
        return QImage();
    return m_category->GetImages().image(large ? m_largeImage : m_smallImage, large);
}

// Asks hasImage first, so a missing picture measures 0 by 0 rather than the strip's nominal size.
QSize CMyRibbonBaseElement::StripImageSize(bool large) const
{
    if (!m_category || !m_category->GetImages().hasImage(large ? m_largeImage : m_smallImage, large))
        return QSize(0, 0);
    return large ? m_category->GetImages().largeSize : m_category->GetImages().smallSize;
}
