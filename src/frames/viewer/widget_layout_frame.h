#pragma once

// Qt
#include <QPointer>
#include <QWidget>
// Local
#include "frames/viewer/display_layout_host.h"

// A widget as a frame the layout manager places: rectangles with outside right and bottom edges
// become the widget's geometry. Does nothing once the widget is gone. User-interface thread only.
class WidgetLayoutFrame : public DisplayLayoutFrame {
public:
    explicit WidgetLayoutFrame(QWidget *widget)
        : m_widget(widget)
    { }

    void setGeometry(const platform::Rect &rect) override;
    void show() override;
    void hide() override;
    void repaintNow() override;

    QWidget *widget() const { return m_widget; }

private:
    QPointer<QWidget> m_widget;
};
