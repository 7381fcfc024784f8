/*
 * Measures, places and paints a tooltip from the texts, icon and options set on it. OnShow takes
 * the size from ComputeSize, lets PlaceToolTip choose a position in the monitor's work area and
 * sets the geometry; Draw then fills that rectangle. ComputeSize and Draw each lay out the content
 * with the same margins and fonts, so a change to one needs the same change in the other. The
 * setters neither resize nor repaint, so they belong before ShowAt.
 */
#include "ui/my_tool_tip_ctrl.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QPainter>
#include <QToolTip>
// Local
#include "app/desktop_geometry.h"
#include "platform/qpainter_graphics.h"
#include "platform/text_measurer.h"
#include "ui/my_global_data.h"
#include "ui/ui_geometry.h"

namespace {

// Used both for painting here and for Qt's own tooltips, which keeps the two alike.
const QColor kFace(41, 41, 41);
const QColor kBorder(190, 190, 190);

platform::Font labelFont(bool withDescription)
{
    // The label stands out in bold above a description.
    const LogFont &tip = GetGlobalData().fontTooltip;
    return withDescription ? tip.withWeight(700).toFont() : tip.toFont();
}

QSize textSize(const QString &text, const platform::Font &font)
{
    const platform::QtTextMeasurer &measurer = platform::QtTextMeasurer::instance();
    int width = 0;
    // Lines break only at newlines, never by width. An empty text still counts as one line, and a
    // trailing newline adds another.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        width = std::max(width, int(std::ceil(measurer.advance(font, line))));
    return QSize(width, int(std::ceil(measurer.metrics(font).lineSpacing)) * int(lines.size()));
}

} // namespace

CMyToolTipCtrl::CMyToolTipCtrl(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    // The tooltip takes neither activation, focus nor mouse events, so typing and hovering stay
    // with the window it describes.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QSize CMyToolTipCtrl::ComputeSize() const
{
    const QPoint m = kInnerMargin;
    const QSize label = textSize(m_label, labelFont(drawsDescription()));
    int cx = label.width();
    int cy = label.height();
    // A 100 x 16 label, a 150 x 16 description and a 32 x 32 icon give 150 x 40 for the texts, 188
    // x 40 with the icon and its gap, and 200 x 48 with the margins.
    if (drawsDescription()) {
        const QSize description = textSize(m_description, GetGlobalData().fontTooltip.toFont());
        cx = std::max(cx, description.width());
        cy += description.height() + 2 * m.y();
    }
    if (drawsIcon()) {
        cy = std::max(cy, m_icon.height());
        cx += m_icon.width() + m.x();
    }
    cx += 2 * m.x();
    cy += 2 * m.y();
    // This is a minimum, not a limit: 300 widens a 200-pixel tooltip, while 120 leaves it at 200.
    if (m_fixedWidth > 0 && drawsDescription())
        cx = std::max(cx, m_fixedWidth);
    return QSize(cx, cy);
}

bool CMyToolTipCtrl::OnShow(QPoint cursor)
{
    const CMyGlobalData &look = GetGlobalData();
    const QSize size = ComputeSize();
    // Where a tooltip opens by itself: below the cursor's hot spot.
    const QPoint start = m_location ? *m_location : cursor + QPoint(0, look.GetSystemMetrics(SM_CYCURSOR) / 2);
    const DesktopGeometry desktop = CurrentDesktopGeometry();
    // The monitor is chosen by the opening point, not the cursor, as an explicit location may lie
    // on another one. An empty work area falls back to the desktop's general one.
    DesktopRect work = desktop.MonitorWorkArea(desktop.NearestMonitor(start.x(), start.y()));
    if (work.IsEmpty())
        work = desktop.WorkArea;
    const ToolTipPlacement placed = PlaceToolTip(start, size, cursor, look.GetSystemMetrics(SM_CYCURSOR),
                                                 platform::Rect(work.Left, work.Top, work.Right, work.Bottom),
                                                 m_location.has_value(), m_ribbonTop);
    setGeometry(QRect(placed.moved ? placed.pos : start, size));
    return placed.moved;
}

void CMyToolTipCtrl::ShowAt(QPoint cursor)
{
    // Placed before it is shown, so it does not appear at its old position first. The update
    // covers a tooltip that is already visible and has new texts.
    OnShow(cursor);
    show();
    update();
}

void CMyToolTipCtrl::Draw(platform::Graphics &g) const
{
    const QPoint m = kInnerMargin;
    const QRect client = rect();
    g.gdiFillRect(client, kFace);
    g.gdiRectangle(kBorder, 1, client);
    QRect text = client.adjusted(m.x(), m.y(), -m.x(), -m.y());
    if (drawsIcon()) {
        g.drawImage(m_icon.toImage(), QRectF(text.topLeft(), m_icon.size()), QRectF(QPointF(0, 0), m_icon.size()));
        // Moving the left edge keeps the right one, so the texts get the width that remains beside
        // the icon.
        text.setLeft(text.left() + m_icon.width() + m.x());
    }
    const QColor color = GetGlobalData().clrWindowText;
    const platform::Font label = labelFont(drawsDescription());
    const QSize labelSize = textSize(m_label, label);
    g.gdiDrawText(m_label, label, color, QRect(text.topLeft(), QSize(text.width(), labelSize.height())),
                  platform::DtLeft | platform::DtNoPrefix | platform::DtNoClip);
    if (!drawsDescription())
        return;
    // With a margin of 4 the description starts 6 pixels below the label and the separator lies 2
    // above it, within the 8 pixels that ComputeSize reserves.
    const int top = text.top() + labelSize.height() + m.y() * 3 / 2;
    if (m_params.drawSeparator) {
        const int y = top - m.y() / 2;
        // QRect::right() is the last column inside the rectangle, hence the 1 added to reach its
        // edge.
        g.gdiLine(kBorder, 1, QPoint(text.left(), y), QPoint(text.right() + 1, y));
    }
    g.gdiDrawText(m_description, GetGlobalData().fontTooltip.toFont(), color,
                  QRect(text.left(), top, text.width(), std::max(0, client.height() - top)),
                  platform::DtLeft | platform::DtNoPrefix | platform::DtNoClip);
}

void CMyToolTipCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyToolTipCtrl::ApplyToQtToolTips()
{
    // Starting from the current palette leaves the other roles alone. Colours and font are taken
    // as they are now, so a later change in the global data needs another call.
    QPalette p = QToolTip::palette();
    p.setColor(QPalette::ToolTipBase, kFace);
    p.setColor(QPalette::ToolTipText, GetGlobalData().clrWindowText);
    p.setColor(QPalette::Window, kFace);
    p.setColor(QPalette::WindowText, GetGlobalData().clrWindowText);
    QToolTip::setPalette(p);
    QToolTip::setFont(GetGlobalData().fontTooltip.toQFont());
}
