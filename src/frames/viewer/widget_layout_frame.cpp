#include "frames/viewer/widget_layout_frame.h"

// std
#include <algorithm>

void WidgetLayoutFrame::setGeometry(const platform::Rect &rect)
{
    // A placement may leave no area (a screen without a rectangle): the widget gets size 0
    // rather than a negative one.
    if (m_widget)
        m_widget->setGeometry(rect.left, rect.top, std::max(rect.width(), 0), std::max(rect.height(), 0));
}

void WidgetLayoutFrame::show()
{
    if (m_widget)
        m_widget->show();
}

void WidgetLayoutFrame::hide()
{
    if (m_widget)
        m_widget->hide();
}

void WidgetLayoutFrame::repaintNow()
{
    if (m_widget && m_widget->isVisible())
        m_widget->repaint();
}
