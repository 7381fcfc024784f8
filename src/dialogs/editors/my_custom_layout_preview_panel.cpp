/*
 * Lays thumbnails out in rows and shows the rows that fit from m_nPosition on, which counts rows
 * and not pixels. Adding, removing, resizing, the wheel and the scroll bar all change their part
 * of the state and then call RecalcLayout, which alone clamps the position, sets up the bar and
 * places the thumbnails. The bar is therefore a mirror of m_nPosition, except when the user moves
 * it and onScrolled copies its value back.
 */
#include "dialogs/editors/my_custom_layout_preview_panel.h"

// Qt
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
// Local
#include "dialogs/editors/my_custom_layout_element.h"

CMyCustomLayoutPreviewPanel::CMyCustomLayoutPreviewPanel(QWidget *parent)
    : CMyWnd(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(QStringLiteral("panelScrollBar"));
    m_scroll->setRange(0, 0);
    m_scroll->setPageStep(1);
    m_scroll->setSingleStep(1);
    // An empty panel has nothing to scroll; RecalcLayout enables the bar once the maximum is above
    // 0.
    m_scroll->setEnabled(false);
    connect(m_scroll, &QScrollBar::valueChanged, this, &CMyCustomLayoutPreviewPanel::onScrolled);
}

CMyCustomLayoutPreviewPanel::~CMyCustomLayoutPreviewPanel() = default;

void CMyCustomLayoutPreviewPanel::Create(QWidget *parent)
{
    setParent(parent);
    hide();
}

int CMyCustomLayoutPreviewPanel::ThumbnailsWidth() const
{
    return width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void CMyCustomLayoutPreviewPanel::AddElement(CMyCustomLayoutElement *element)
{
    if (!element)
        return;
    element->setParent(this);
    connect(element, &CMyCustomLayoutElement::chosen, this, &CMyCustomLayoutPreviewPanel::onChosen);
    m_elements.push_back(element);
    RecalcLayout();
}

CMyCustomLayoutElement *CMyCustomLayoutPreviewPanel::GetElement(int index) const
{
    return index >= 0 && index < GetCount() ? m_elements[std::size_t(index)] : nullptr;
}

void CMyCustomLayoutPreviewPanel::RemoveChosen()
{
    for (auto it = m_elements.begin(); it != m_elements.end();) {
        if ((*it)->IsCurrent()) {
            // The pointer dangles until the erase on the next line, so nothing may walk m_elements
            // in between; RecalcLayout waits until the loop is done.
            delete *it;
            it = m_elements.erase(it);
        } else {
            ++it;
        }
    }
    m_nPosition = 0;
    RecalcLayout();
}

void CMyCustomLayoutPreviewPanel::ScrollToEnd()
{
    if (m_nMaximum == 0)
        return;
    // The maximum dates from the last RecalcLayout. AddElement runs one, so calling this right
    // after an addition reaches the new row.
    m_nPosition = m_nMaximum;
    RecalcLayout();
}

void CMyCustomLayoutPreviewPanel::RecalcLayout()
{
    // The flag stops a nested call, such as one from an event raised while widgets are being moved
    // and shown.
    if (width() <= 0 || height() <= 0 || m_bLayingOut)
        return;
    m_bLayingOut = true;
    // One repaint for the whole move, however many thumbnails change place.
    setUpdatesEnabled(false);
    // Thumbnails outside the visible rows simply stay hidden, since the loop below shows only
    // those it places.
    for (CMyCustomLayoutElement *element : m_elements)
        element->hide();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_scroll->setGeometry(width() - bar, 0, bar, height());
    m_scroll->show();
    const customlayout::PanelGeometry g
        = customlayout::PanelLayout(width() - bar, height(), GetCount(), kMargin, kColumns);
    m_nVisibleRows = g.visibleRows;
    m_nMaximum = g.maximum;
    m_nPosition = std::clamp(m_nPosition, 0, m_nMaximum);
    {
        // Without the blocker, setRange could pull the bar's old value in and onScrolled would
        // overwrite m_nPosition. With the bar at 5, the position reset to 0 and a new maximum of
        // 3, the panel would land on row 3 instead of the top.
        const QSignalBlocker block(m_scroll);
        m_scroll->setRange(0, m_nMaximum);
        m_scroll->setPageStep(1);
        m_scroll->setValue(m_nPosition);
    }
    m_scroll->setEnabled(m_nMaximum != 0);
    int x = kMargin, y = kMargin;
    const int first = m_nPosition * kColumns;
    // The last row may be partly filled: with 14 thumbnails, position 1 and 3 visible rows, first
    // is 4 and shown is min(10, 12) = 10.
    const int shown = std::min(GetCount() - first, m_nVisibleRows * kColumns);
    for (int i = 0; i < shown; ++i) {
        CMyCustomLayoutElement *element = m_elements[std::size_t(first + i)];
        element->setGeometry(x, y, g.thumbnail.width(), g.thumbnail.height());
        element->show();
        x += g.thumbnail.width() + kMargin;
        if ((i + 1) % kColumns == 0) {
            x = kMargin;
            y += g.thumbnail.height() + kMargin;
        }
    }
    setUpdatesEnabled(true);
    update();
    m_bLayingOut = false;
}

void CMyCustomLayoutPreviewPanel::onScrolled(int value)
{
    m_nPosition = value;
    RecalcLayout();
}

void CMyCustomLayoutPreviewPanel::onChosen(QPointer<CMyCustomLayoutElement> element)
{
    // The signal goes out before the other marks are cleared, so a directly connected receiver can
    // still find the previous thumbnail current. The null check afterwards covers a receiver that
    // deleted the element.
    emit chosen(element);
    if (!element)
        return;
    for (CMyCustomLayoutElement *other : m_elements)
        if (other != element && other->IsCurrent())
            other->ClearCurrent();
}

void CMyCustomLayoutPreviewPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void CMyCustomLayoutPreviewPanel::resizeEvent(QResizeEvent *event)
{
    CMyWnd::resizeEvent(event);
    RecalcLayout();
}

void CMyCustomLayoutPreviewPanel::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // Each event moves one row whatever the size of its delta. At either end, or with no vertical
    // delta, the event is ignored so that a parent may use it.
    if (delta < 0 && m_nPosition < m_nMaximum)
        ++m_nPosition;
    else if (delta > 0 && m_nPosition > 0)
        --m_nPosition;
    else {
        event->ignore();
        return;
    }
    RecalcLayout();
    event->accept();
}
