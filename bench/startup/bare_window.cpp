// A bare Qt window that ends its process once its first paint has reached the screen: the
// reference that the viewer's start to its first image is measured against
// (run-startup-bench.sh).
// Qt
#include <QApplication>
#include <QPainter>
#include <QWidget>
// Local
#include "end_after_first_paint.h"

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::black);
        endAfterFirstPaint();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
