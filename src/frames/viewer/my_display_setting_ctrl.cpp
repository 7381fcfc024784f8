/*
 * Turns up to four monitor rectangles and four custom rectangles from desktop coordinates into
 * boxes inside the control, and paints them. The setters store a desktop rectangle and work out
 * the drawn boxes at once, so Draw only reads finished results. Custom boxes are computed from the
 * drawn monitors, so monitors have to be placed first, both when the owner fills the control and
 * after a resize.
 */
#include "frames/viewer/my_display_setting_ctrl.h"

// Qt
#include <QMouseEvent>
#include <QPainter>
// Local
#include "platform/graphics.h"
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"

namespace {

bool valid(int index)
{
    return index >= 0 && index < 4;
}

// A label centred on (centreX, and either centred vertically or with its bottom at `bottom`).
void drawLabel(platform::Graphics &g, const QString &text, float pixels, const QRectF &area, bool aboveBottom)
{
    // The text is measured in a 10000 x 10000 area so that a small box cannot wrap or trim it. In
    // an area 100 high starting at 0, a label box 20 high gets top 75 with `aboveBottom`, which
    // leaves 5 below it, and top 40 otherwise.
    platform::Font font = platform::Font::of(GetGlobalData().fontRegular.face, pixels, true);
    platform::StringFormat format = platform::StringFormat::typographic();
    format.alignment = platform::StringAlignment::Center;
    format.lineAlignment = platform::StringAlignment::Center;
    format.trimming = platform::StringTrimming::EllipsisCharacter;
    const QRectF measured = g.measureString(text, font, QRectF(0, 0, 10000, 10000), format).bounds;
    const QSizeF box(measured.width() + 2, measured.height() + 2);
    const qreal left = area.x() + area.width() / 2 - box.width() / 2;
    const qreal top = aboveBottom ? area.y() + area.height() - (box.height() + 5)
                                  : area.y() + area.height() / 2 - box.height() / 2;
    g.drawString(text, font, platform::Brush::solid(Qt::black), QRectF(QPointF(left, top), box), format);
}

} // namespace

CMyDisplaySettingCtrl::CMyDisplaySettingCtrl(QWidget *parent)
    : CMyWnd(parent)
{
    // Qt does not clear the background under this attribute, so Draw has to fill the whole client
    // area itself before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

void CMyDisplaySettingCtrl::Reset()
{
    // The main display index and the custom layout switch are not touched here.
    m_monitors = DisplayRects();
    m_custom = DisplayRects();
    m_drawnMonitors = DrawnRects();
    m_drawnCustom = DrawnRects();
}

void CMyDisplaySettingCtrl::SetMonitorRect(int index, const platform::Rect &rect)
{
    if (!valid(index))
        return;
    m_monitors[index] = rect;
    // The drawn custom boxes are not refreshed here, so a caller that moves a monitor sets the
    // custom rectangles afterwards.
    LayoutMonitors(m_monitors, m_rectClient.size(), m_drawnMonitors);
}

void CMyDisplaySettingCtrl::SetCustomLayout(bool on)
{
    m_bCustomLayout = on;
    update();
}

bool CMyDisplaySettingCtrl::SetCustomRect(int index, const platform::Rect &rect)
{
    if (!valid(index))
        return false;
    // Stored before it is judged, so a caller that gets false must set the former rectangle again
    // to undo the change.
    m_custom[index] = rect;
    const bool accepted = layoutCustomRects();
    update();
    return accepted;
}

bool CMyDisplaySettingCtrl::layoutCustomRects()
{
    return LayoutCustomRects(m_monitors, m_drawnMonitors, m_custom, m_rectClient.size(), m_drawnCustom);
}

platform::Rect CMyDisplaySettingCtrl::GetCustomRect(int index) const
{
    if (!valid(index))
        return {};
    const QRectF &r = m_drawnCustom[index];
    // Left and right edges are truncated separately, so the size is not simply the truncated size:
    // x 10.6 with width 20.6 gives 10 to 31, a width of 21.
    return platform::Rect(int(r.x()), int(r.y()), int(r.x() + r.width()), int(r.y() + r.height()));
}

void CMyDisplaySettingCtrl::Draw(platform::Graphics &g) const
{
    g.gdiFillRect(m_rectClient, QColor(242, 242, 242));
    g.setTextRenderingHint(platform::TextRenderingHint::AntiAlias);
    platform::Pen outline;
    outline.color = QColor(48, 48, 48);
    outline.width = 2;
    for (int k = 0; k < 4; ++k) {
        const QRectF &monitor = m_drawnMonitors[k];
        // Slots without a monitor keep a zero-sized box and are passed over.
        if (monitor.width() == 0 || monitor.height() == 0)
            continue;
        g.fillRectangle(platform::Brush::solid(QColor(218, 218, 218)), monitor);
        g.drawRectangle(outline, monitor);
        if (k == m_nMainDisplay)
            drawLabel(g, QStringLiteral("Main\r\nDisplay"), 12, monitor, true);
    }
    if (!m_bCustomLayout)
        return;
    // Alpha 96 lets the monitors painted before show through.
    const QColor fills[] = {QColor(255, 0, 0, 96), QColor(0, 255, 0, 96), QColor(0, 0, 255, 96),
                            QColor(0, 255, 255, 96)};
    for (int i = 0; i < 4; ++i) {
        const QRectF &custom = m_drawnCustom[i];
        if (custom.width() == 0 || custom.height() == 0)
            continue;
        g.fillRectangle(platform::Brush::solid(fills[i]), custom);
        drawLabel(g, QString::number(i + 1), 9, custom, false);
    }
}

void CMyDisplaySettingCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyDisplaySettingCtrl::resizeEvent(QResizeEvent *event)
{
    CMyWnd::resizeEvent(event);
    // An empty control keeps its last layout. Otherwise monitors come first, since the custom
    // boxes are derived from them.
    if (width() > 0 && height() > 0) {
        LayoutMonitors(m_monitors, m_rectClient.size(), m_drawnMonitors);
        layoutCustomRects();
    }
}

void CMyDisplaySettingCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_bButtonDown = true;
        m_ptLast = event->position().toPoint();
    }
    CMyWnd::mousePressEvent(event);
}

void CMyDisplaySettingCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bButtonDown = false;
    CMyWnd::mouseReleaseEvent(event);
}

void CMyDisplaySettingCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_bCustomLayout)
        layoutCustomRects();
    update();
    CMyWnd::mouseDoubleClickEvent(event);
}

void CMyDisplaySettingCtrl::mouseMoveEvent(QMouseEvent *event)
{
    m_ptLast = event->position().toPoint();
    CMyWnd::mouseMoveEvent(event);
}

void CMyDisplaySettingCtrl::leaveEvent(QEvent *event)
{
    m_bButtonDown = false;
    update();
    CMyWnd::leaveEvent(event);
}
