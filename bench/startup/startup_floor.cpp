// The least that a start on one image has to do before that image is on the screen, with the
// windows the viewer's start-up shows: the libraries that read DICOM, a cover over the screen
// while the program starts, the study list's window (shown behind the viewer, painted only after
// the image, as the viewer holds it), and the viewer's window with the image and one line of
// text. No configuration, no ribbons, no thumbnails, no measurements. The file is read on a
// thread from the first line of main(), as the viewer reads its command-line file ahead.
// run-startup-bench.sh pairs it with the bare window: the ratio below which the viewer cannot go
// without showing less. Usage: zavrix-startup-floor FILE (uncompressed 16-bit grey). It ends at
// its first paint of the image, or with ZAVRIX_EXIT_AFTER_IMAGE_SHOWN set once its cover, stopped
// at that paint, has gone as the viewer's does.
// Qt
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
// std
#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>
// Local
#include "end_after_first_paint.h"
#include "ui/splash_animator.h"

namespace {

// The file's first frame as 8-bit grey, windowed over its range of values, or a null image.
QImage readImage(const char *path)
{
    DcmFileFormat file;
    if (file.loadFile(path).bad())
        return {};
    DcmDataset *data = file.getDataset();
    Uint16 rows = 0, columns = 0;
    const Uint16 *samples = nullptr;
    unsigned long count = 0;
    if (data->findAndGetUint16(DCM_Rows, rows).bad() || data->findAndGetUint16(DCM_Columns, columns).bad()
        || data->findAndGetUint16Array(DCM_PixelData, samples, &count).bad()
        || count < static_cast<unsigned long>(rows) * columns || rows == 0 || columns == 0)
        return {};
    const auto [low, high] = std::minmax_element(samples, samples + static_cast<size_t>(rows) * columns);
    const int lowest = *low;
    const int range = std::max(1, *high - lowest);
    QImage image(columns, rows, QImage::Format_Grayscale8);
    for (int y = 0; y < rows; ++y) {
        const Uint16 *in = samples + static_cast<size_t>(y) * columns;
        uchar *out = image.scanLine(y);
        for (int x = 0; x < columns; ++x)
            out[x] = static_cast<uchar>((in[x] - lowest) * 255 / range);
    }
    return image;
}

// Black, with the splash's turning sectors in a 540 x 540 square at its centre, driven as the
// viewer drives them: once stopped, the phase ends at five times the speed and the cover goes one
// second later.
class Cover : public QWidget {
public:
    Cover()
    {
        m_steps.setSingleShot(true);
        QObject::connect(&m_steps, &QTimer::timeout, [this] { step(); });
        m_steps.start(0);
    }
    void stop(std::function<void()> gone)
    {
        if (!m_running)
            return;
        m_running = false;
        m_gone = std::move(gone);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF square = spinner();
        for (int k = 0; k < SplashAnimator::kSectors; ++k) {
            const qreal d = square.width() * (1 - 0.075 * k);
            const QRectF sector(square.center().x() - d / 2, square.center().y() - d / 2, d, d);
            painter.setBrush(QColor(43, 87, 154, 200 - 20 * k));
            painter.setPen(Qt::NoPen);
            painter.drawPie(sector, int(-m_animator.start[size_t(k)] * 16), int(-m_animator.sweep[size_t(k)] * 16));
        }
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Starting Portable Program"));
    }

private:
    QRectF spinner() const { return QRectF(width() / 2.0 - 80, height() / 2.0 - 80, 160, 160); }
    void step()
    {
        const bool growingStep = m_animator.growing;
        const bool ended = m_animator.Step(m_running);
        update(QRect(width() / 2 - 270, height() / 2 - 270, 540, 540));
        if (!m_running && ended) {
            QTimer::singleShot(1000, this, [this] {
                hide();
                if (m_gone)
                    m_gone();
            });
            return;
        }
        m_steps.start(SplashAnimator::DelayAfter(growingStep));
    }

    SplashAnimator m_animator;
    QTimer m_steps;
    bool m_running = true;
    std::function<void()> m_gone;
};

class Cell : public QWidget {
public:
    Cell(std::thread &reader, const QImage &image, std::function<void()> painted)
        : m_reader(reader), m_image(image), m_painted(std::move(painted))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_reader.joinable())
            m_reader.join();
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!m_image.isNull()) {
            const QImage shown = m_image.scaled(size(), Qt::KeepAspectRatio, Qt::FastTransformation);
            painter.drawImage((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown);
        }
        painter.setPen(Qt::white);
        painter.drawText(8, 20, QStringLiteral("STARTUP BENCH"));
        m_painted();
    }

private:
    std::thread &m_reader;
    const QImage &m_image;
    std::function<void()> m_painted;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    QImage image;
    std::thread reader([&image, path = argv[1]] { image = readImage(path); });
    QApplication app(argc, argv);

    Cover cover;
    cover.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setGeometry(QApplication::primaryScreen()->geometry());
    cover.show();

    QMainWindow studyList;
    studyList.setCentralWidget(new QWidget);
    studyList.setUpdatesEnabled(false);
    studyList.showMaximized();

    QMainWindow viewer;
    // As the viewer: the end at the first paint, or once the image is also out from under the cover.
    const bool untilShown = qEnvironmentVariableIsSet("ZAVRIX_EXIT_AFTER_IMAGE_SHOWN");
    viewer.setCentralWidget(new Cell(reader, image, [&cover, untilShown] {
        if (untilShown)
            cover.stop(endAfterFirstPaint);
        else
            endAfterFirstPaint();
    }));
    viewer.showMaximized();
    const int result = app.exec();
    if (reader.joinable())
        reader.join();
    return result;
}
