/*
 * Lays out, draws and runs a bar of owned buttons, and turns mouse input into commands for the
 * owner window. Inserting, removing or resizing leads to AdjustLayout, which gives each button a
 * rectangle or hides it; drawing and hit testing then work from those results. A left press
 * captures a button index, and either the release or the long-press timer uses that capture up, so
 * one press gives at most one of the two commands. The captured, highlighted and long-press
 * buttons are kept as indexes, with -1 for none, so code that changes the button list must shift
 * or reset them.
 */
#include "ui/toolbar/my_tool_bar.h"

// std
#include <algorithm>
// Qt
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
// Local
#include "platform/command_target.h"
#include "platform/message.h"
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"
#include "ui/my_tool_tip_ctrl.h"
#include "ui/toolbar/command_text_table.h"
#include "ui/toolbar/my_customize_button.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/toolbar_codes.h"
#include "ui/toolbar/toolbar_drawing.h"
#include "ui/toolbar/toolbar_geometry.h"

CMyToolBar::CMyToolBar(QWidget *parent)
    : CMyWnd(parent)
{
    // Without tracking, Qt reports moves only while a mouse button is held, and buttons would not
    // highlight under a passing pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Defined here and not in the header, because the unique_ptr to CMyToolTipCtrl needs the complete
// class to delete it.
CMyToolBar::~CMyToolBar() = default;

QWidget *CMyToolBar::GetOwner() const
{
    // m_pOwner is a QPointer, so it reads as null once the owner is destroyed and commands go to
    // the parent widget again.
    return m_pOwner ? m_pOwner.data() : parentWidget();
}

// --- Images and sizes -----------------------------------------------------------------------

int CMyToolBar::LoadImageStrip(const QImage &strip, QSize imageSize)
{
    if (imageSize.isEmpty())
        return -1;
    // Drawn images take the indexes that follow the last strip image. Another strip appended after
    // them would claim the same indexes, so it is refused.
    if (m_images.drawn)
        return -1;
    const int offset = int(m_images.images.size());
    // Whole images only: a strip 100 pixels wide with 16-pixel images gives 6, and the last 4
    // pixels are dropped.
    const int count = strip.width() / imageSize.width();
    for (int i = 0; i < count; ++i)
        m_images.images.push_back(strip.copy(i * imageSize.width(), 0, imageSize.width(), imageSize.height()));
    m_images.size = imageSize;
    if (!m_bSizesSet)
        m_sizeButton = imageSize + QSize(7, 7);
    // Buttons inserted earlier keep the index they were given. If 6 images were loaded before, a
    // button inserted from now on with image 2 shows image 8.
    m_iImagesOffset = offset;
    AdjustLayout();
    return offset;
}

int CMyToolBar::LoadDrawnImages(int count, std::function<QImage(int)> draw, QSize imageSize)
{
    if (imageSize.isEmpty() || count < 0 || m_images.drawn)
        return -1;
    const int offset = int(m_images.images.size());
    m_images.drawn = std::make_shared<ToolBarImages::Drawn>();
    m_images.drawn->count = count;
    m_images.drawn->draw = std::move(draw);
    m_images.size = imageSize;
    if (!m_bSizesSet)
        m_sizeButton = imageSize + QSize(7, 7);
    m_iImagesOffset = offset;
    AdjustLayout();
    return offset;
}

void CMyToolBar::SetSizes(QSize button, QSize image)
{
    m_sizeButton = button;
    m_images.size = image;
    m_bSizesSet = true;
    AdjustLayout();
}

void CMyToolBar::EnableTextLabels(bool enable)
{
    m_bTextLabels = enable;
    AdjustLayout();
}

// --- Buttons --------------------------------------------------------------------------------

int CMyToolBar::InsertButton(std::unique_ptr<ToolBarButton> button, int index)
{
    const int count = GetCount();
    if (!button || (index != -1 && (index < 0 || index > count)))
        return -1;
    // Shifts the caller's image index to the latest loaded set. A negative index passes through
    // unchanged.
    if (!m_bLocked && button->GetImage() >= 0)
        button->SetImage(button->GetImage() + m_iImagesOffset);
    if (index == -1 || index == count)
        index = m_pCustomizeBtn ? count - 1 : count;
    ToolBarButton *raw = button.get();
    m_Buttons.insert(m_Buttons.begin() + index, std::move(button));
    // Indexes at or after the new button move on by one.
    for (int *tracked : {&m_iButtonCapture, &m_iHighlighted, &m_iLongPressButton})
        if (*tracked >= index)
            ++*tracked;
    raw->OnChangeParentWnd(this);
    AdjustLayout();
    update();
    return index;
}

int CMyToolBar::InsertButton(const ToolBarButton &button, int index)
{
    return InsertButton(button.Clone(), index);
}

int CMyToolBar::InsertSeparator(int index)
{
    return InsertButton(ToolBarButton::Separator(), index);
}

bool CMyToolBar::RemoveButton(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    // m_pCustomizeBtn does not own its button, so it is cleared before the erase frees the object.
    if (m_Buttons[size_t(index)].get() == m_pCustomizeBtn)
        m_pCustomizeBtn = nullptr;
    m_Buttons.erase(m_Buttons.begin() + index);
    // The erase moves later buttons down by one, so the tracked indexes are dropped rather than
    // adjusted. A long-press timer still running then finds no captured button and does nothing.
    clearPressState();
    AdjustLayout();
    update();
    return true;
}

void CMyToolBar::RemoveAllButtons()
{
    m_Buttons.clear();
    m_pCustomizeBtn = nullptr;
    clearPressState();
    AdjustLayout();
    update();
}

ToolBarButton *CMyToolBar::GetButton(int index) const
{
    // Takes any index, including the -1 that HitTest and CommandToIndex return for no match, so
    // callers can pass their result straight in and test for null.
    return index >= 0 && index < GetCount() ? m_Buttons[size_t(index)].get() : nullptr;
}

int CMyToolBar::ButtonToIndex(const ToolBarButton *button) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_Buttons[size_t(i)].get() == button)
            return i;
    return -1;
}

int CMyToolBar::CommandToIndex(int id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_Buttons[size_t(i)]->GetID() == id)
            return i;
    return -1;
}

ToolBarButton *CMyToolBar::FindButtonById(int id) const
{
    return GetButton(CommandToIndex(id));
}

// Separators count as hits too, so callers that want a real button test IsSeparator themselves.
int CMyToolBar::HitTest(QPoint point) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const ToolBarButton *button = m_Buttons[size_t(i)].get();
        if (!button->IsHidden() && button->Rect().contains(point))
            return i;
    }
    return -1;
}

QRect CMyToolBar::GetItemRect(int index) const
{
    const ToolBarButton *button = GetButton(index);
    return button ? button->Rect() : QRect();
}

// The pointers still belong to the toolbar and are valid only until their buttons are removed.
std::vector<ToolBarButton *> CMyToolBar::GetHiddenButtons() const
{
    std::vector<ToolBarButton *> hidden;
    for (const auto &button : m_Buttons)
        if (button.get() != m_pCustomizeBtn && button->IsHidden())
            hidden.push_back(button.get());
    return hidden;
}

// --- States and commands --------------------------------------------------------------------

void CMyToolBar::UpdateButtons()
{
    // A cross-cast from the widget to its CommandTarget side. It gives null for a null owner or
    // one that is no CommandTarget, and the buttons then keep their states.
    auto *target = dynamic_cast<platform::CommandTarget *>(static_cast<QObject *>(GetOwner()));
    if (target) {
        for (const auto &button : m_Buttons) {
            if (button->IsSeparator() || button.get() == m_pCustomizeBtn || button->GetID() <= 0)
                continue;
            platform::CommandState state;
            if (!target->updateCommand(button->GetID(), state))
                continue;
            // Only the disabled and checked bits are rewritten; others, such as TBBS_WRAPPED and
            // TBBS_PRESSED, survive an update in the middle of a press.
            unsigned style = button->GetStyle() & ~(TBBS_DISABLED | TBBS_CHECKED);
            if (!state.enabled)
                style |= TBBS_DISABLED;
            if (state.checked)
                style |= TBBS_CHECKED;
            button->SetStyle(style);
        }
    }
    update();
}

void CMyToolBar::SetLongPressCommand(int id, int longPressId)
{
    m_mapLongPressCommands[id] = longPressId;
}

int CMyToolBar::GetLongPressCommand(int id) const
{
    const auto it = m_mapLongPressCommands.find(id);
    return it == m_mapLongPressCommands.end() ? 0 : it->second;
}

void CMyToolBar::sendCommand(int id)
{
    if (auto *target = dynamic_cast<platform::CommandTarget *>(static_cast<QObject *>(GetOwner())))
        target->onCommand(id);
}

void CMyToolBar::clearPressState()
{
    m_iButtonCapture = -1;
    m_iHighlighted = -1;
    m_iLongPressButton = -1;
    // Clears the pressed look on every button, since after a removal the captured index may no
    // longer name the button that was pressed.
    for (const auto &button : m_Buttons)
        button->SetStyle(button->GetStyle() & ~TBBS_PRESSED);
}

// --- Overflow button ------------------------------------------------------------------------

bool CMyToolBar::EnableCustomizeButton(bool enable, int customizeCmd, const QString &text, bool quickCustomize)
{
    if (!enable) {
        if (m_pCustomizeBtn)
            RemoveButton(ButtonToIndex(m_pCustomizeBtn));
        return true;
    }
    if (m_pCustomizeBtn) {
        m_pCustomizeBtn->SetCustomizeCmdId(customizeCmd);
        m_pCustomizeBtn->SetCustomizeText(text);
    } else {
        // InsertButton stores a clone of this temporary. As m_pCustomizeBtn is still null, the
        // clone goes to the very end, which is why m_Buttons.back() is the right object below.
        const int index = InsertButton(CMyCustomizeButton(customizeCmd, text), -1);
        if (index < 0)
            return false;
        m_pCustomizeBtn = static_cast<CMyCustomizeButton *>(m_Buttons.back().get());
    }
    m_bQuickCustomize = quickCustomize;
    // The insertion has already laid the bar out, but with the new button treated as an ordinary
    // one. This pass places it as the overflow button.
    AdjustLayout();
    update();
    return true;
}

// --- Geometry -------------------------------------------------------------------------------

int CMyToolBar::GetRowHeight() const
{
    // With labels on, a row grows by one text line and 4 pixels: a 22-pixel button and 13-pixel
    // text give 39.
    return m_sizeButton.height() + (m_bTextLabels ? ToolkitTextHeight() + 4 : 0);
}

QSize CMyToolBar::CalcUniformSize() const
{
    std::vector<UniformSizeItem> items;
    items.reserve(m_Buttons.size());
    const QSize size(m_sizeButton.width(), m_bTextLabels ? GetRowHeight() : m_sizeButton.height());
    for (const auto &button : m_Buttons) {
        UniformSizeItem item;
        item.size = size;
        item.textButton = dynamic_cast<const CMyToolBarTextButton *>(button.get()) != nullptr;
        item.separator = button->IsSeparator();
        item.wraps = button->GetStyle() & TBBS_WRAPPED;
        items.push_back(item);
    }
    return UniformToolBarSize(items, m_sizeButton, GetColumnWidth(), GetRowHeight());
}

ToolBarButtonContext CMyToolBar::ButtonContext() const
{
    ToolBarButtonContext ctx;
    // Points into this toolbar, so a context must not outlive it.
    ctx.images = &m_images;
    ctx.buttonSize = m_sizeButton;
    ctx.rowHeight = GetRowHeight();
    ctx.textLabels = m_bTextLabels;
    ctx.font = GetGlobalData().fontRegular.toFont();
    ctx.textHeight = ToolkitTextHeight();
    return ctx;
}

CMyToolBar::LayoutHold::LayoutHold(CMyToolBar *bar)
    : m_bar(bar)
{
    if (m_bar)
        ++m_bar->m_layoutHolds;
}

CMyToolBar::LayoutHold::~LayoutHold()
{
    // Holds may nest: only the one that brings the count to 0 goes on, and it lays out only if
    // AdjustLayout was called meanwhile. m_bar is null if the toolbar was destroyed during the
    // hold.
    if (!m_bar || --m_bar->m_layoutHolds > 0 || !m_bar->m_layoutHeld)
        return;
    m_bar->m_layoutHeld = false;
    m_bar->AdjustLayout();
}

void CMyToolBar::AdjustLayout()
{
    // Until the hold ends, rectangles and hidden flags keep their old values, and a newly inserted
    // button has not been placed yet.
    if (m_layoutHolds > 0) {
        m_layoutHeld = true;
        return;
    }
    const ToolBarButtonContext ctx = ButtonContext();
    const int rowHeight = ctx.rowHeight;
    const int right = width() - 1;

    // Places every button but the overflow one, hiding those that pass `limit`; true when all fit.
    auto place = [&](int limit) {
        bool all = true;
        bool rowFull = false;
        QPoint pen(1, 1);
        for (const auto &button : m_Buttons) {
            if (button.get() == m_pCustomizeBtn)
                continue;
            const int w = button->OnCalculateSize(ctx).width();
            // Once one button fails to fit, the rest of its row is hidden as well, even narrower
            // ones, so the visible buttons of a row are always its first ones.
            if (rowFull || pen.x() + w > limit) {
                rowFull = true;
                all = false;
                button->SetHidden(true);
                button->SetRect(QRect());
            } else {
                button->SetHidden(false);
                button->SetRect(QRect(pen.x(), pen.y(), w, rowHeight));
                pen.rx() += w;
            }
            // A wrap takes effect even on a hidden button, so the next row starts afresh at x 1, 5
            // pixels below this one.
            if (button->GetStyle() & TBBS_WRAPPED) {
                pen = QPoint(1, pen.y() + rowHeight + 5);
                rowFull = false;
            }
        }
        return all;
    };

    if (!m_pCustomizeBtn) {
        place(right);
        return;
    }
    const bool alwaysShown = m_pCustomizeBtn->GetCustomizeCmdId() > 0;
    bool showOverflow = alwaysShown;
    // The first pass tries the full width. If something does not fit, a second pass gives up 14
    // pixels to the overflow button. At width 100 the limit is 99, so four 23-pixel buttons fit (1
    // + 92 = 93); a fifth does not, and the second pass, with limit 85, shows three.
    if (alwaysShown || !place(right)) {
        place(right - kOverflowButtonWidth);
        showOverflow = true;
    }
    m_pCustomizeBtn->SetHidden(!showOverflow);
    m_pCustomizeBtn->SetRect(showOverflow ? QRect(right - kOverflowButtonWidth, 1, kOverflowButtonWidth, rowHeight)
                                          : QRect());
}

QSize CMyToolBar::sizeHint() const
{
    const ToolBarButtonContext ctx = ButtonContext();
    int width = 0;
    int rowWidth = 0;
    int rows = 1;
    for (const auto &button : m_Buttons) {
        // An overflow button without a positive command is needed only when buttons do not fit, so
        // it takes no room in the ideal size.
        if (button.get() == m_pCustomizeBtn && m_pCustomizeBtn->GetCustomizeCmdId() <= 0)
            continue;
        rowWidth += button.get() == m_pCustomizeBtn ? kOverflowButtonWidth : button->OnCalculateSize(ctx).width();
        width = std::max(width, rowWidth);
        if (button->GetStyle() & TBBS_WRAPPED) {
            rowWidth = 0;
            ++rows;
        }
    }
    // The 2 extra pixels match AdjustLayout, which starts at x 1 and stops at width() - 1, so at
    // this width the rows just fit. Two rows of 22 give a height of 44 + 5 + 2 = 51.
    return QSize(width + 2, rows * ctx.rowHeight + (rows - 1) * 5 + 2);
}

// --- Tooltips -------------------------------------------------------------------------------

QString CMyToolBar::GetToolTipText(int index) const
{
    const ToolBarButton *button = GetButton(index);
    if (!s_bToolTips || !button || button->IsSeparator())
        return QString();
    const CommandTextTable &table = CommandTextTable::instance();
    QString tip;
    if (!button->Text().isEmpty()) {
        tip = button->Text();
        tip.remove(QLatin1Char('&'));
    } else if (button->GetID() > 0) {
        tip = table.toolTip(button->GetID());
    }
    if (tip.isEmpty())
        return QString();
    const QString shortcut = button->GetID() > 0 ? table.shortcut(button->GetID()) : QString();
    // No space goes before the bracket: text "&Open" with shortcut Ctrl+O reads "Open(Ctrl+O)".
    if (!shortcut.isEmpty())
        tip += QLatin1Char('(') + shortcut + QLatin1Char(')');
    return tip;
}

void CMyToolBar::hideToolTip()
{
    if (m_pToolTip)
        m_pToolTip->hide();
}

// --- Drawing --------------------------------------------------------------------------------

void CMyToolBar::Draw(platform::Graphics &g)
{
    g.gdiFillRect(rect(), m_clrBackground);
    ToolBarButtonContext ctx = ButtonContext();
    for (int i = 0; i < GetCount(); ++i) {
        ToolBarButton *button = m_Buttons[size_t(i)].get();
        if (button->IsHidden())
            continue;
        if (button->IsSeparator()) {
            DrawToolBarSeparator(g, button->Rect(), ctx.horizontal, m_clrSeparator);
            continue;
        }
        // While a button is held, only that button may show the highlight; with no capture, the
        // one under the mouse does.
        ctx.highlighted = i == m_iHighlighted && (m_iButtonCapture < 0 || m_iButtonCapture == i);
        button->OnDraw(g, button->Rect(), ctx);
    }
}

void CMyToolBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

// --- Events ---------------------------------------------------------------------------------

void CMyToolBar::OnTimer(int id)
{
    if (id != kLongPressTimerId)
        return;
    KillTimer(kLongPressTimerId);
    // The timer is not stopped on release, so it can fire after the press has ended or another
    // button was pressed. It counts only if the captured button is still the one being timed.
    if (m_iButtonCapture < 0 || m_iButtonCapture != m_iLongPressButton)
        return;
    ToolBarButton *button = GetButton(m_iButtonCapture);
    if (!button)
        return;
    // The press becomes the long press: the release that follows finds no pressed button, so
    // the button's own command is not sent.
    button->SetStyle(button->GetStyle() & ~TBBS_PRESSED);
    m_iButtonCapture = -1;
    m_iHighlighted = -1;
    update();
    const int longPress = GetLongPressCommand(button->GetID());
    if (longPress != 0) {
        m_iLongPressButton = -1;
        sendCommand(longPress);
    }
}

bool CMyToolBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = HitTest(help->pos());
        const QString text = index >= 0 ? GetToolTipText(index) : QString();
        if (!m_pToolTip || text.isEmpty()) {
            hideToolTip();
            // Ignoring the event lets Qt offer the tooltip request to the parent widget.
            event->ignore();
            return true;
        }
        m_pToolTip->SetLabel(text);
        m_pToolTip->ShowAt(help->globalPos());
        return true;
    }
    return CMyWnd::event(event);
}

void CMyToolBar::resizeEvent(QResizeEvent *event)
{
    CMyWnd::resizeEvent(event);
    // The tooltip window exists only while the bar has an area to point at.
    if (rect().isEmpty())
        m_pToolTip.reset();
    else if (!m_pToolTip)
        m_pToolTip = std::make_unique<CMyToolTipCtrl>(this);
    AdjustLayout();
}

void CMyToolBar::showEvent(QShowEvent *event)
{
    CMyWnd::showEvent(event);
    AdjustLayout();
    UpdateButtons();
}

void CMyToolBar::mousePressEvent(QMouseEvent *event)
{
    hideToolTip();
    if (event->button() != Qt::LeftButton)
        return;
    // OnClick may run code that destroys this toolbar. The guard turns null in that case, and no
    // member may be touched afterwards.
    const QPointer<CMyToolBar> self(this);
    const int hit = HitTest(event->position().toPoint());
    m_iButtonCapture = -1;
    if (ToolBarButton *button = GetButton(hit); button && !button->IsSeparator() && !button->IsDisabled()) {
        // Such a button acts on the press and is never captured, so its release sends no command
        // and no long press is timed for it.
        if (button->OpensOnPress()) {
            button->OnClick(this, false);
            if (!self)
                return;
        } else {
            m_iButtonCapture = hit;
            m_iHighlighted = hit;
            button->SetStyle(button->GetStyle() | TBBS_PRESSED);
        }
        update();
    }
    if (m_mapLongPressCommands.empty()) {
        m_iLongPressButton = -1;
        return;
    }
    if (const ToolBarButton *pressed = GetButton(m_iButtonCapture);
        pressed && m_mapLongPressCommands.count(pressed->GetID())) {
        m_iLongPressButton = m_iButtonCapture;
        SetTimer(kLongPressTimerId, int(m_nLongPressDelay));
    }
}

void CMyToolBar::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        onRightButtonUp(point);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Posted before the capture is looked at, so the window also hears of releases that click
    // nothing.
    if (m_pWndButtonUpNotify)
        platform::postMessage(m_pWndButtonUpNotify, platform::Message {WM_LBUTTONUP, kToolBarButtonUpNotice, 0});
    const int pressed = m_iButtonCapture;
    // The capture ends whatever follows. After a long press it is already -1, GetButton returns
    // null and the release stops there.
    m_iButtonCapture = -1;
    ToolBarButton *button = GetButton(pressed);
    if (!button)
        return;
    button->SetStyle(button->GetStyle() & ~TBBS_PRESSED);
    update();
    // Letting go over another button or outside the bar cancels the click, as does the button
    // having been disabled while held.
    if (HitTest(point) != pressed || button->IsDisabled())
        return;
    // Read before OnClick, so the button object is not used again after its handler has run. The
    // command is sent only when OnClick returns false.
    const int id = button->GetID();
    if (!button->OnClick(this, false))
        sendCommand(id);
}

void CMyToolBar::onRightButtonUp(QPoint point)
{
    ToolBarButton *button = GetButton(HitTest(point));
    if (!button || button->IsSeparator())
        return;
    const int id = button->IsDisabled() ? 0 : button->GetID();
    // A button that handles the right click itself returns true here, and the owner gets no
    // message.
    if (button->OnClickUp())
        return;
    platform::sendMessage(GetOwner(), platform::Message {WM_COMMAND, 0, MakeLParam(id, WM_RBUTTONUP)});
}

void CMyToolBar::mouseMoveEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    const ToolBarButton *button = GetButton(hit);
    int hot = button && !button->IsSeparator() && !button->IsDisabled() ? hit : -1;
    // During a press the pointer lights up no other button: leaving the held one turns its
    // highlight off, and coming back turns it on again.
    if (m_iButtonCapture >= 0 && hot != m_iButtonCapture)
        hot = -1;
    if (hot != m_iHighlighted) {
        m_iHighlighted = hot;
        update();
    }
}

void CMyToolBar::leaveEvent(QEvent *event)
{
    CMyWnd::leaveEvent(event);
    hideToolTip();
    if (m_iHighlighted >= 0) {
        m_iHighlighted = -1;
        update();
    }
}

void CMyToolBar::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click reaches the owner as a command on the release; no other menu opens.
    event->accept();
}
