// The least a wheel step to the screen can cost under X with Qt's widgets, whatever the viewer
// draws: a window of the viewer's size whose one child, where the viewer's image cell lies,
// shows one of two pictures made beforehand and swaps them at each notch. run-wheel-floor.sh
// times its notches with the same watcher as the viewer's.
// Qt
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

namespace {

class Cell : public QWidget {
public:
    explicit Cell(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        for (int k = 0; k < 2; ++k) {
            m_pictures[k] = QImage(size(), QImage::Format_RGB32);
            for (int y = 0; y < height(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(m_pictures[k].scanLine(y));
                for (int x = 0; x < width(); ++x) {
                    const int v = (x + y + k * 97) & 0xFF;
                    row[x] = qRgb(v, v, v);
                }
            }
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).drawImage(0, 0, m_pictures[m_shown]);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        m_shown ^= 1;
        update();
        event->accept();
    }

private:
    QImage m_pictures[2];
    int m_shown = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Wheel floor"));
    window.resize(1600, 1000);
    // Where the viewer's frame shows its cell, below the ribbon and above the thumbnails.
    auto *cell = new Cell(&window);
    cell->setGeometry(0, 163, 1600, 652);
    window.show();
    return app.exec();
}
