// The visual manager as Qt's style: which Qt element each drawing operation stands for. Kept apart
// from my_visual_manager.cpp, which holds the operations themselves and needs no QStyle.
#include "ui/my_visual_manager.h"

// Qt
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
// Local
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"

namespace {

// Gives 0 for unchecked, 1 for checked and 2 for partly checked. State_NoChange is tested first,
// so an option that carries both flags still counts as partly checked.
int checkState(const QStyleOption *option)
{
    if (option->state & QStyle::State_NoChange)
        return 2;
    return (option->state & QStyle::State_On) ? 1 : 0;
}

// The desktop's left edge in the widget's coordinates; the rect's own left edge without a widget.
int virtualScreenLeft(const QWidget *widget, const QRect &rect)
{
    if (!widget || !widget->screen())
        return rect.left();
    // Maps one fixed desktop point into the widget, so two widgets get values that differ by their
    // offset on screen. With a desktop that starts at x = -1920 and a widget at global x = 100,
    // the result is -2020.
    return widget->mapFromGlobal(widget->screen()->virtualGeometry().topLeft()).x();
}

// A divider runs along its longer side.
CMyVisualManagerWindows7Ex::Alignment dividerAlignment(const QRect &rect)
{
    // A 4x200 strip gives Left and a 200x4 strip gives Top; a square falls to Left because of the
    // <=.
    return rect.width() <= rect.height() ? CMyVisualManagerWindows7Ex::Alignment::Left
                                         : CMyVisualManagerWindows7Ex::Alignment::Top;
}

} // namespace

// Fusion is the base style, owned by the proxy: whatever the overrides below do not handle is
// drawn and measured by it.
CMyVisualManagerWindows7Ex::CMyVisualManagerWindows7Ex()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    GetGlobalData().UpdateSysColors();
}

CMyVisualManagerWindows7Ex *CMyVisualManagerWindows7Ex::Install()
{
    // The application takes ownership in setStyle, so the returned pointer is only for use:
    // callers must not delete it, and it dangles once another style is set.
    auto *style = new CMyVisualManagerWindows7Ex;
    QApplication::setStyle(style);
    // Setting a style may hand the application the style's palette; the dark one wins.
    QApplication::setPalette(GetGlobalData().Palette());
    return style;
}

// Answers with the same palette that Install sets, so code that asks the style for its palette
// does not get Fusion's.
QPalette CMyVisualManagerWindows7Ex::standardPalette() const
{
    return GetGlobalData().Palette();
}

void CMyVisualManagerWindows7Ex::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                               const QWidget *widget) const
{
    // Each handled case wraps the painter in its own short-lived graphics object and returns;
    // elements without a case go on to Fusion.
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck: {
        platform::QPainterGraphics g(*painter);
        DrawCheckBox(g, option->rect, option->state & State_MouseOver, checkState(option),
                     option->state & State_Enabled, option->state & State_Sunken);
        return;
    }
    case PE_FrameDockWidget: {
        platform::QPainterGraphics g(*painter);
        OnDrawMiniFrameBorder(g, option->rect);
        return;
    }
    // The handle between docked panes is drawn by the same call as CE_Splitter in drawControl, so
    // both kinds of divider look alike; change them together.
    case PE_IndicatorDockWidgetResizeHandle: {
        platform::QPainterGraphics g(*painter);
        OnDrawPaneDivider(g, option->rect, dividerAlignment(option->rect), virtualScreenLeft(widget, option->rect));
        return;
    }
    case PE_IndicatorToolBarSeparator: {
        platform::QPainterGraphics g(*painter);
        // State_Horizontal describes the tool bar's direction, not that of the separator line.
        OnDrawSeparator(g, option->rect, option->state & State_Horizontal);
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void CMyVisualManagerWindows7Ex::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                             const QWidget *widget) const
{
    switch (element) {
    // Covers the section's background and border only. The label is a control element of its own
    // and still reaches Fusion through the default branch.
    case CE_HeaderSection: {
        platform::QPainterGraphics g(*painter);
        OnDrawHeaderCtrlBorder(g, option->rect, option->state & State_Sunken, option->state & State_MouseOver);
        return;
    }
    case CE_Splitter: {
        platform::QPainterGraphics g(*painter);
        OnDrawPaneDivider(g, option->rect, dividerAlignment(option->rect), virtualScreenLeft(widget, option->rect));
        return;
    }
    case CE_DockWidgetTitle: {
        // The cast yields null for an option of another type; the caption bar is then still drawn,
        // just without a title.
        const auto *dock = qstyleoption_cast<const QStyleOptionDockWidget *>(option);
        platform::QPainterGraphics g(*painter);
        const QColor text = OnDrawPaneCaption(g, option->rect, option->state & State_Active);
        if (dock && !dock->title.isEmpty()) {
            const QFont font = widget ? widget->font() : QApplication::font();
            // QFontInfo resolves the real pixel size; QFont::pixelSize() would be -1 for a font
            // set in points.
            const platform::Font face = platform::Font::of(font.family(), float(QFontInfo(font).pixelSize()));
            // The text rectangle loses 4 pixels at each side and moves down by 1 with its height
            // kept: 200x20 at (0, 0) becomes 192x20 at (4, 1).
            g.gdiDrawText(dock->title, face, text, option->rect.adjusted(4, 1, -4, 1),
                          platform::DtSingleLine | platform::DtVCenter | platform::DtEndEllipsis);
        }
        return;
    }
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

int CMyVisualManagerWindows7Ex::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                          QStyleHintReturn *returnData) const
{
    // Disabled text is drawn plainly, without the offset light copy that etching adds.
    if (hint == SH_EtchDisabledText)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int CMyVisualManagerWindows7Ex::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    // The contents of a floating pane are inset by this much, so keep it in step with the border
    // drawn for PE_FrameDockWidget.
    case PM_DockWidgetFrameWidth:
        return 1; // the rim of a floating pane's frame
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
