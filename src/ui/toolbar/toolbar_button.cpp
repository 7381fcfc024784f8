/*
 * Copies, measures and draws toolbar buttons and the items of toolbar popup menus. OnCalculateSize
 * and OnDraw work from a context holding the bar's sizes, font and images, and both turn to menu
 * mode first. Their tests for showing text and image must stay in step, or a label would be drawn
 * in a place not measured for it. Pictures come from the ready images or are drawn on first
 * request and kept.
 */
#include "ui/toolbar/toolbar_button.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "platform/text_measurer.h"
#include "ui/my_global_data.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/toolbar_drawing.h"

namespace {

constexpr int kSeparatorWidth = 8;
constexpr int kMenuSeparatorHeight = 7;
constexpr int kTextMargin = 8;

// Used for measuring only: "&Open" is measured as "Open", while the drawing calls get the text
// with its mark.
QString withoutPrefixes(const QString &text)
{
    QString shown = text;
    shown.remove(QLatin1Char('&'));
    return shown;
}

} // namespace

int ToolBarTextWidth(const QString &text, const platform::Font &font)
{
    // Rounded up, so that a text 41.2 pixels wide gets 42 and is not cut short.
    return int(std::ceil(platform::QtTextMeasurer::instance().advance(font, text)));
}

const QImage *ToolBarImages::at(int index) const
{
    if (index < 0)
        return nullptr;
    if (std::size_t(index) < images.size())
        return &images[std::size_t(index)];
    // Drawn pictures are numbered after the ready ones: with 30 images, index 32 is drawn picture
    // 2.
    const int drawnIndex = index - int(images.size());
    if (!drawn || drawnIndex >= drawn->count || !drawn->draw)
        return nullptr;
    // The result is stored even when it is empty, so the draw function runs once for an index and
    // a failed picture is not tried again.
    auto it = drawn->pictures.find(drawnIndex);
    if (it == drawn->pictures.end())
        it = drawn->pictures.emplace(drawnIndex, drawn->draw(drawnIndex)).first;
    return it->second.isNull() ? nullptr : &it->second;
}

// The number is not used; the pointer's lifetime is what counts. Each button makes its own and
// CopyFrom leaves it out, so a reference to the source does not follow a copy.
ToolBarButton::ToolBarButton()
    : m_alive(std::make_shared<int>(0))
{ }

ToolBarButton::ToolBarButton(int id, int image, const QString &text, bool userImage, bool locked)
    : m_nID(id)
    , m_iImage(image)
    , m_strText(text)
    , m_bUserButton(userImage)
    , m_bLocked(locked)
    , m_alive(std::make_shared<int>(0))
{ }

ToolBarButton::~ToolBarButton() = default;

std::unique_ptr<ToolBarButton> ToolBarButton::Separator()
{
    auto separator = std::make_unique<ToolBarButton>();
    separator->m_nStyle = TBBS_SEPARATOR;
    return separator;
}

std::unique_ptr<ToolBarButton> ToolBarButton::CreateSame() const
{
    return std::make_unique<ToolBarButton>();
}

// Both calls are virtual. A subclass that overrides CopyFrom but not CreateSame would be cloned as
// its base class and lose its own fields.
std::unique_ptr<ToolBarButton> ToolBarButton::Clone() const
{
    std::unique_ptr<ToolBarButton> copy = CreateSame();
    copy->CopyFrom(*this);
    return copy;
}

void ToolBarButton::CopyFrom(const ToolBarButton &source)
{
    m_nID = source.m_nID;
    m_iImage = source.m_iImage;
    m_strText = source.m_strText;
    m_nStyle = source.m_nStyle;
    m_bText = source.m_bText;
    m_bImage = source.m_bImage;
    m_bUserButton = source.m_bUserButton;
    m_bLocked = source.m_bLocked;
}

CMyToolBar *ToolBarButton::GetParentToolBar() const
{
    // Null also when the button lies on a popup menu bar, or when its parent has been destroyed.
    return qobject_cast<CMyToolBar *>(m_pWndParent.data());
}

QSize ToolBarButton::OnCalculateSize(const ToolBarButtonContext &ctx) const
{
    if (ctx.menuMode) {
        // Width 0 makes no demand on the width of the menu.
        if (IsSeparator())
            return QSize(0, kMenuSeparatorHeight);
        const QSize box = MenuImageBox(ctx);
        // An image box 16 high and a text 15 high give max(20, 23) = 23.
        const int height = std::max(box.height() + 4, ctx.textHeight + 8);
        return QSize(ctx.menuGutter + 6 + ToolBarTextWidth(withoutPrefixes(m_strText), ctx.font) + 16, height);
    }
    // The 8 pixels run along the bar: width on a horizontal bar, height on a vertical one.
    if (IsSeparator())
        return ctx.horizontal ? QSize(kSeparatorWidth, ctx.buttonSize.height())
                              : QSize(ctx.buttonSize.width(), kSeparatorWidth);
    QSize size = ctx.buttonSize;
    const bool image = m_bImage && ctx.images && ctx.images->at(m_iImage);
    const bool text = (m_bText || ctx.textLabels) && !m_strText.isEmpty();
    if (text) {
        const int width = ToolBarTextWidth(withoutPrefixes(m_strText), ctx.font) + kTextMargin;
        // A text hidden behind an image must not widen the button. With labels on, a text 50 wide
        // needs 58, so a button 23 wide grows to 58.
        if (!image || ctx.textLabels)
            size.setWidth(std::max(size.width(), width));
        if (ctx.textLabels)
            size.setHeight(ctx.rowHeight);
    }
    return size;
}

QColor ToolBarButton::TextColor() const
{
    const CMyGlobalData &look = GetGlobalData();
    return IsDisabled() ? look.clrGrayedText : look.clrBtnText;
}

void ToolBarButton::DrawImage(platform::Graphics &g, const QRect &box, const ToolBarButtonContext &ctx) const
{
    const QImage *image = m_bImage && ctx.images ? ctx.images->at(m_iImage) : nullptr;
    if (!image || image->isNull())
        return;
    // A picture drawn for a high-density screen has more pixels than its size on the screen.
    QSize size = image->deviceIndependentSize().toSize();
    // Pictures are only shrunk, not enlarged: 32 x 16 in a box of 16 x 16 becomes 16 x 8, and a
    // smaller one is centred at its own size.
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    const QRect target(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                       size.width(), size.height());
    const bool grey = IsDisabled() && ctx.grayDisabled;
    // The source rect counts the image's own pixels and the target screen units, so 32 x 32 pixels
    // at ratio 2 fill 16 x 16.
    g.drawImage(grey ? DisabledButtonImage(*image) : *image, QRectF(target), QRectF(image->rect()), true);
}

void ToolBarButton::OnDraw(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx)
{
    if (ctx.menuMode) {
        DrawMenuItem(g, rect, ctx, MenuImageBox(ctx));
        return;
    }
    if (ctx.drawBorder) {
        ButtonInteriorState state;
        state.disabled = IsDisabled();
        state.pressed = m_nStyle & TBBS_PRESSED;
        state.checked = IsChecked();
        state.highlighted = ctx.highlighted;
        FillToolBarButtonInterior(g, rect, state);
    }
    const bool text = (m_bText || ctx.textLabels) && !m_strText.isEmpty();
    const bool image = m_bImage && ctx.images && ctx.images->at(m_iImage);
    QRect imageBox = rect;
    QRect textRect = rect;
    // The image keeps the normal button height and the label takes the rest. QRect's bottom is
    // inclusive: a box of height 22 from 0 ends at 21, so the text starts at 22.
    if (text && image && ctx.textLabels) {
        imageBox.setHeight(ctx.buttonSize.height());
        textRect.setTop(imageBox.bottom() + 1);
    }
    if (image)
        DrawImage(g, imageBox, ctx);
    if (text && (!image || ctx.textLabels))
        g.gdiDrawText(m_strText, ctx.font, TextColor(), textRect,
                      platform::DtCenter | platform::DtVCenter | platform::DtSingleLine | platform::DtEndEllipsis);
}

void ToolBarButton::DrawMenuItem(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx,
                                 QSize imageBox)
{
    if (IsSeparator()) {
        const int y = rect.y() + rect.height() / 2;
        // Leaves 2 pixels free at both ends: in an item 120 wide with a gutter of 20, the line
        // starts at 22 and is 96 wide.
        g.gdiFillRect(QRect(rect.x() + ctx.menuGutter + 2, y, rect.width() - ctx.menuGutter - 4, 1),
                      QColor(118, 118, 118));
        return;
    }
    ButtonInteriorState state;
    state.menuButtonOnPopup = true;
    state.disabled = IsDisabled();
    state.highlighted = ctx.highlighted;
    state.pressed = m_nStyle & TBBS_PRESSED;
    FillToolBarButtonInterior(g, rect, state);

    const QRect box(rect.x() + (ctx.menuGutter - imageBox.width()) / 2,
                    rect.y() + (rect.height() - imageBox.height()) / 2, imageBox.width(), imageBox.height());
    // Filled before the image, one pixel larger on each side, so that the mark shows as a frame
    // around the picture.
    if (IsChecked())
        g.gdiFillRect(box.adjusted(-1, -1, 1, 1), QColor::fromRgb(kButtonCheckedFill));
    DrawImage(g, box, ctx);
    // The same gutter + 6 offset that OnCalculateSize counts; its further 16 pixels stay free to
    // the right of the text.
    const QRect text(rect.x() + ctx.menuGutter + 6, rect.y(), rect.width() - ctx.menuGutter - 6, rect.height());
    g.gdiDrawText(m_strText, ctx.font, IsDisabled() ? GetGlobalData().clrGrayedText : GetGlobalData().clrWindowText,
                  text, platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtEndEllipsis);
}
