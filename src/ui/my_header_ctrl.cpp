/*
 * Keeps the display order, shown flags and sort word of each mode and view pair, applies the
 * current pair to the sections, and paints the items with the toolkit's own drawing. SetLayout
 * picks the pair, and most calls then act on it until the next SetLayout. The sort word holds a
 * display position, not an item, so whatever changes an order must be followed by
 * ReapplySortColumn to keep the same column sorted. A drag by the user goes through
 * onSectionMoved, which stores the old order and then signals the list. Mouse handlers only track
 * the hovered item and the button for painting, and leave clicking, moving and resizing to the
 * base class.
 */
#include "ui/my_header_ctrl.h"

// Qt
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
// std
#include <algorithm>
#include <cmath>
#include <vector>
// Local
#include "platform/graphics.h"
#include "platform/qpainter_graphics.h"
#include "platform/text_measurer.h"

namespace {

const QColor kItemPressed(69, 69, 69);
const QColor kItemHighlighted(46, 46, 46);
const QColor kItemRegular(33, 33, 33);

// True when the first n entries hold each of 0 ... n-1 exactly once: n values in range without a
// repeat must cover them all. With n = 3, {2, 0, 1} passes and {0, 0, 1} fails at the second
// entry. The table of seen values has kMaxItems places, so n may not exceed that; zero items pass.
bool isPermutation(const int *order, int n)
{
    std::array<bool, CMyHeaderCtrl::kMaxItems> seen {};
    for (int k = 0; k < n; ++k) {
        if (order[k] < 0 || order[k] >= n || seen[order[k]])
            return false;
        seen[order[k]] = true;
    }
    return true;
}

} // namespace

CMyHeaderCtrl::CMyHeaderCtrl(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // Every pair starts with the natural order and all columns shown, so the getters have defined
    // entries to copy before any settings are stored.
    for (int m = 0; m < kModes; ++m)
        for (int v = 0; v < kViews; ++v)
            for (int k = 0; k < kMaxItems; ++k) {
                m_order[m][v][k] = k;
                m_shown[m][v][k] = 1;
            }
    setSectionsMovable(true);
    setFirstSectionMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMouseTracking(true);
    SetHeaderFont(GetGlobalData().fontBold);
    connect(this, &QHeaderView::sectionMoved, this, &CMyHeaderCtrl::onSectionMoved);
}

CMyHeaderCtrl::~CMyHeaderCtrl() = default;

// A negative index stands for the current one and a too large one is cut to the last, so mode 7
// becomes 2. The results can index the tables without further checks.
void CMyHeaderCtrl::resolvePair(int *mode, int *view) const
{
    *mode = *mode < 0 ? m_mode : std::min(*mode, kModes - 1);
    *view = *view < 0 ? m_view : std::min(*view, kViews - 1);
}

void CMyHeaderCtrl::SetLayout(int mode, int view)
{
    m_mode = std::clamp(mode, 0, kModes - 1);
    m_view = std::clamp(view, 0, kViews - 1);
    // The order goes first: applyOrder may replace a bad stored order, and GetSortedColumn
    // translates the sort position through whatever order is stored then.
    applyOrder();
    m_lastSortColumn = GetSortedColumn();
    UpdateSortMark();
}

void CMyHeaderCtrl::GetLayout(int *mode, int *view) const
{
    if (mode)
        *mode = m_mode;
    if (view)
        *view = m_view;
}

void CMyHeaderCtrl::GetColumnOrder(int *destination, int mode, int view) const
{
    if (!destination)
        return;
    resolvePair(&mode, &view);
    std::copy_n(m_order[mode][view], kMaxItems, destination);
}

void CMyHeaderCtrl::GetColumnVisibility(int *destination, int mode, int view) const
{
    if (!destination)
        return;
    resolvePair(&mode, &view);
    std::copy_n(m_shown[mode][view], kMaxItems, destination);
}

// Copies kMaxItems entries unchecked, so the source must have that many. No section moves here;
// the order is checked and applied when SetLayout next makes the pair current.
void CMyHeaderCtrl::SetColumnOrder(const int *source, int mode, int view)
{
    if (!source)
        return;
    resolvePair(&mode, &view);
    std::copy_n(source, kMaxItems, m_order[mode][view]);
}

// Changes the stored flags only and neither hides nor shows a section.
void CMyHeaderCtrl::SetColumnVisibility(const int *source, int mode, int view)
{
    if (!source)
        return;
    resolvePair(&mode, &view);
    std::copy_n(source, kMaxItems, m_shown[mode][view]);
}

bool CMyHeaderCtrl::IsColumnShown(int item) const
{
    return item >= 0 && item < kMaxItems && m_shown[m_mode][m_view][item] != 0;
}

void CMyHeaderCtrl::ToggleColumnVisibility(int item)
{
    if (item >= 0 && item < kMaxItems)
        m_shown[m_mode][m_view][item] = m_shown[m_mode][m_view][item] ? 0 : 1;
}

void CMyHeaderCtrl::applyOrder()
{
    const int n = itemCount();
    int *order = m_order[m_mode][m_view];
    // A stored order that is no arrangement of the present items (settings from another
    // version, or damaged) gives way to the natural one rather than scrambling the columns.
    if (!isPermutation(order, n))
        for (int k = 0; k < kMaxItems; ++k)
            order[k] = k;
    // moveSection emits sectionMoved at once. Without this flag onSectionMoved would take each
    // step for a drag by the user and overwrite the very order being read here.
    m_applying = true;
    // Fills the positions from the left, so those before k are final and each later move leaves
    // them alone. For {2, 0, 1} over sections in natural order, moving item 2 to the front already
    // gives 2, 0, 1 and the other two steps find nothing to do.
    for (int k = 0; k < n; ++k) {
        const int from = visualIndex(order[k]);
        if (from != k)
            moveSection(from, k);
    }
    m_applying = false;
}

// Entries past the present item count keep their old values.
void CMyHeaderCtrl::ReadColumnOrder()
{
    const int n = itemCount();
    for (int k = 0; k < n; ++k)
        m_order[m_mode][m_view][k] = logicalIndex(k);
}

void CMyHeaderCtrl::onSectionMoved(int logical, int oldVisual, int newVisual)
{
    if (m_applying)
        return;
    // The pair keeps the order from before the move, so that the list can still read its rows
    // the old way; the list takes the new order (ReadColumnOrder) once it has rearranged them.
    const int n = itemCount();
    std::vector<int> before;
    before.reserve(n);
    for (int k = 0; k < n; ++k)
        before.push_back(logicalIndex(k));
    // Undoes the move on a copy: the item is taken out at its new position and put back at its old
    // one. If item 0 of 0, 1, 2, 3 was dragged to position 2, the view now reads 1, 2, 0, 3;
    // erasing position 2 leaves 1, 2, 3 and inserting 0 at the front restores 0, 1, 2, 3.
    if (newVisual >= 0 && newVisual < n && oldVisual >= 0 && oldVisual < n) {
        before.erase(before.begin() + newVisual);
        before.insert(before.begin() + oldVisual, logical);
    }
    for (int k = 0; k < n; ++k)
        m_order[m_mode][m_view][k] = before[k];
    // The pair is copied because SetLayout may make another one current before the timer fires.
    // The header is the timer's context object, so the call is dropped if the header is gone by
    // then.
    const int mode = m_mode;
    const int view = m_view;
    QTimer::singleShot(0, this, [this, mode, view] { emit columnOrderChanged(mode, view); });
}

void CMyHeaderCtrl::SetSortColumn(int item, bool toggle)
{
    m_lastSortColumn = item;
    const int n = itemCount();
    int position = n;
    for (int k = 0; k < n; ++k)
        if (m_order[m_mode][m_view][k] == item) {
            position = k;
            break;
        }
    // The direction belongs to the pair, not to the column: sorting by another column without
    // toggle keeps it. An item at position 2 toggled from ascending gives 2 | 1 << 16 = 65538.
    int descending = (m_sortState[m_mode][m_view] >> 16) & 0xFFFF;
    if (toggle)
        descending = descending ? 0 : 1;
    m_sortState[m_mode][m_view] = (position & 0xFFFF) | (descending << 16);
}

// For use after the stored order has changed. If sorted item 0 went from position 0 to 2, the old
// low word would now name another item; looking the remembered item up again makes it 2 and keeps
// the direction.
void CMyHeaderCtrl::ReapplySortColumn()
{
    SetSortColumn(m_lastSortColumn, false);
}

// The item to remember is found through the current pair's order, so that order has to be stored
// before the state is set.
void CMyHeaderCtrl::SetSortState(int state)
{
    m_sortState[m_mode][m_view] = state;
    m_lastSortColumn = GetSortedColumn();
}

int CMyHeaderCtrl::GetSortState() const
{
    return m_sortState[m_mode][m_view];
}

int CMyHeaderCtrl::GetSortState(int mode, int view) const
{
    resolvePair(&mode, &view);
    return m_sortState[mode][view];
}

int CMyHeaderCtrl::GetSortedColumn() const
{
    const int position = m_sortState[m_mode][m_view] & 0xFFFF;
    // The low word can hold up to 65535, so a position beyond the table gives -1 instead of
    // reading past it.
    return position < kMaxItems ? m_order[m_mode][m_view][position] : -1;
}

void CMyHeaderCtrl::UpdateSortMark()
{
    if (m_sortMarksOff)
        return;
    // Formats are kept by item and shared by all pairs, so the marks of the previous layout or
    // column are cleared before one is set. Alignment bits stay.
    for (int &format : m_format)
        format &= ~(HDF_SORTUP | HDF_SORTDOWN);
    const int sorted = GetSortedColumn();
    if (sorted >= 0 && sorted < itemCount())
        m_format[sorted] |= (GetSortState() >> 16) ? HDF_SORTDOWN : HDF_SORTUP;
    viewport()->update();
}

int CMyHeaderCtrl::ItemFormat(int item) const
{
    return item >= 0 && item < kMaxItems ? m_format[item] : 0;
}

// Replaces the justify bits alone, so a sort mark survives: 0x401 set to centre becomes 0x402. It
// asks for no repaint.
void CMyHeaderCtrl::SetItemAlignment(int item, int hdfAlignment)
{
    if (item >= 0 && item < kMaxItems)
        m_format[item] = (m_format[item] & ~HDF_JUSTIFYMASK) | (hdfAlignment & HDF_JUSTIFYMASK);
}

void CMyHeaderCtrl::SetHeaderFont(const LogFont &font)
{
    m_font = font;
    const QFont qfont = font.toQFont();
    setFont(qfont);
    // The height of "A" is the font's cell height, as text extents measure it.
    m_height = QFontMetrics(qfont).size(Qt::TextSingleLine, QStringLiteral("A")).height() + 7;
    // sizeHint returns the height just computed, so the layout has to be told to ask again.
    updateGeometry();
}

QSize CMyHeaderCtrl::sizeHint() const
{
    // The height is the font's; the base's hint would shape every section's text to find it
    // again each time the sections change, which a list that refills often pays for.
    return QSize(length(), m_height);
}

// PaintHeader recognises a hidden item by the null rectangle.
QRect CMyHeaderCtrl::ItemRect(int item) const
{
    if (item < 0 || item >= count() || isSectionHidden(item))
        return QRect();
    return QRect(sectionViewportPosition(item), 0, sectionSize(item), height());
}

int CMyHeaderCtrl::TextFitWidth(const QString &text) const
{
    // As OnDrawItem lays an item out in the strip the list gives the header (the font's
    // height): the mark's square (the height less a third above and below) ends a third of the
    // height from the right, the text ends a pixel before it and is kept 5 pixels from either
    // end of its area.
    const int third = m_height / 3;
    // The third to the right of the mark, the square itself and the pixel before it. For a height
    // of 22 that is 7 + 8 + 1 = 16, so a text 40 wide needs 5 + 40 + 5 + 16 = 66; OnDrawItem then
    // leaves it an area of exactly 40.
    const int mark = third + (m_height - 2 * third) + 1;
    const int advance = int(std::ceil(platform::QtTextMeasurer::instance().advance(m_font.toFont(), text)));
    return 5 + advance + 5 + mark;
}

void CMyHeaderCtrl::OnDrawItem(platform::Graphics &g, int item, const QRect &rect, bool pressed, bool highlighted) const
{
    const QColor fill = pressed ? kItemPressed : highlighted ? kItemHighlighted : kItemRegular;
    // The top row and the right column of pixels are left out, so the black laid down by
    // PaintHeader shows there as dividing lines.
    g.gdiFillRect(QRect(rect.left(), rect.top() + 1, rect.width() - 1, rect.height() - 1), fill);
    if (item < 0)
        return;

    const QString text = model() ? model()->headerData(item, orientation(), Qt::DisplayRole).toString() : QString();
    const int format = ItemFormat(item);
    int textRight = rect.left() + rect.width(); // exclusive
    if (format & (HDF_SORTUP | HDF_SORTDOWN)) {
        const int third = rect.height() / 3;
        int left = rect.left() + third;
        int top = rect.top() + third;
        int right = rect.left() + rect.width() - third;
        int bottom = rect.top() + rect.height() - third;
        // The left edge is measured from the right one, which makes the mark as wide as it is high
        // whatever the column's width.
        left = right - (bottom - top);
        // Under the mouse button the mark grows a pixel to the right and downwards.
        if (pressed) {
            ++right;
            ++bottom;
        }
        textRight = left - 1;
        // Flattens the triangle within its square: 8 wide, it loses 1 above and 1 below and is 6
        // high.
        const int shrink = int(std::trunc(0.134 * (right - left)));
        top += shrink;
        bottom -= shrink;
        QPolygonF triangle;
        if (format & HDF_SORTUP)
            triangle << QPointF(left, bottom) << QPointF(right, bottom) << QPointF((left + right) / 2.0, top);
        else
            triangle << QPointF(left, top) << QPointF(right, top) << QPointF((left + right) / 2.0, bottom);
        g.save();
        g.setSmoothingMode(platform::SmoothingMode::AntiAlias);
        g.fillPolygon(platform::Brush::solid(GetGlobalData().clrCaptionText), triangle);
        g.restore();
    }
    if (text.isEmpty())
        return;
    // Ends 5 pixels before the mark, or before the item's right edge when there is none. A column
    // too narrow for both margins shows no text.
    const QRect area(rect.left() + 5, rect.top(), textRight - 5 - (rect.left() + 5), rect.height());
    if (area.width() <= 0)
        return;
    // Without prefix handling an ampersand in a title is drawn as it is.
    unsigned flags = platform::DtSingleLine | platform::DtVCenter | platform::DtNoPrefix | platform::DtEndEllipsis;
    if ((format & HDF_JUSTIFYMASK) == HDF_CENTER)
        flags |= platform::DtCenter;
    else if ((format & HDF_JUSTIFYMASK) == HDF_RIGHT)
        flags |= platform::DtRight;
    g.gdiDrawText(text, m_font.toFont(), GetGlobalData().clrBtnText, area, flags);
}

void CMyHeaderCtrl::PaintHeader(platform::Graphics &g, int highlighted, bool pressed) const
{
    g.gdiFillRect(rect(), Qt::black);
    int end = 0;
    bool any = false;
    for (int visual = 0; visual < count(); ++visual) {
        const int item = logicalIndex(visual);
        const QRect r = ItemRect(item);
        if (r.isNull())
            continue;
        g.save();
        // Mark and text are placed by the item's height and margins, so in a narrow column they
        // could reach into the neighbour.
        g.setClip(QRectF(r));
        OnDrawItem(g, item, r, pressed && item == highlighted, item == highlighted);
        g.restore();
        end = std::max(end, r.left() + r.width());
        any = true;
    }
    const int left = any ? end : 0;
    // One pixel wider than the space left, because OnDrawItem leaves out the last column of pixels
    // and the strip should have no dividing line at the edge.
    if (left <= width())
        OnDrawItem(g, -1, QRect(left, 0, width() + 1 - left, height()), false, false);
}

void CMyHeaderCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    platform::QPainterGraphics g(painter);
    PaintHeader(g, m_hover, m_pressed);
}

int CMyHeaderCtrl::DividerAt(int x) const
{
    // Where the view puts its resize grips: the margin at either end of an item; the one at
    // the left end belongs to the item shown before.
    const int visual = visualIndexAt(x);
    if (visual < 0)
        return -1;
    const int item = logicalIndex(visual);
    const int left = sectionViewportPosition(item);
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    // With a margin of 4 and an item starting at 100, x = 102 belongs to the item before. Hidden
    // items are passed over, and the first shown item has no divider on its left.
    if (x < left + grip) {
        for (int v = visual - 1; v >= 0; --v)
            if (!isSectionHidden(logicalIndex(v)))
                return logicalIndex(v);
        return -1;
    }
    return x > left + sectionSize(item) - grip ? item : -1;
}

void CMyHeaderCtrl::mousePressEvent(QMouseEvent *event)
{
    // A column hidden in the current layout keeps its width: its divider does not drag.
    const int divider = DividerAt(event->position().toPoint().x());
    // Accepted without reaching the base class, which would otherwise begin the resize.
    if (divider >= 0 && !IsColumnShown(divider)) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QHeaderView::mousePressEvent(event);
    viewport()->update();
}

void CMyHeaderCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class would report a double click on the divider, on which a tree view fits the
    // column to its contents.
    const int divider = DividerAt(event->position().toPoint().x());
    if (divider >= 0 && !IsColumnShown(divider)) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

void CMyHeaderCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before the base class runs, since that is where sectionClicked is emitted and its
    // handlers may repaint.
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QHeaderView::mouseReleaseEvent(event);
    viewport()->update();
}

void CMyHeaderCtrl::mouseMoveEvent(QMouseEvent *event)
{
    const int hover = logicalIndexAt(event->position().toPoint());
    // Repaints only when the mouse enters another item, not at every move. Past the last item the
    // index is -1, which highlights nothing.
    if (hover != m_hover) {
        m_hover = hover;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void CMyHeaderCtrl::leaveEvent(QEvent *event)
{
    m_hover = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

void CMyHeaderCtrl::contextMenuEvent(QContextMenuEvent *event)
{
    emit rightClicked(event->globalPos());
    // Accepting keeps the event from travelling on to the parent widget.
    event->accept();
}
