// A bare Qt window that ends its process once its first paint has reached the screen: the
// floor that the viewer's start to its first image is measured against (run-startup-bench.sh).
// Qt
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
// std
#include <cstdio>
#include <cstdlib>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::black);
        if (m_painted)
            return;
        m_painted = true;
        // After the paint's flush, as the viewer does after its first image.
        QTimer::singleShot(0, [] {
            std::fflush(nullptr);
            std::_Exit(0);
        });
    }

private:
    bool m_painted = false;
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
