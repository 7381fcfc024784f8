// The least that a start on one image has to do before that image is on the screen, with the
// windows the viewer's start-up shows: the libraries that read DICOM, a cover over the screen
// while the program starts, the study list's window (shown behind the viewer, painted only after
// the image, as the viewer holds it), and the viewer's window with the image and one line of
// text. No configuration, no ribbons, no thumbnails, no measurements. The file is read on a
// thread from the first line of main(), as the viewer reads its command-line file ahead.
// run-startup-bench.sh pairs it with the bare window: the ratio below which the viewer cannot go
// without showing less. Usage: zavrix-startup-floor FILE (uncompressed 16-bit grey).
// Qt
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QWidget>
// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
// std
#include <algorithm>
#include <cstdio>
#include <thread>
// Local
#include "end_after_first_paint.h"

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

class Cover : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Starting Portable Program"));
    }
};

class Cell : public QWidget {
public:
    Cell(std::thread &reader, const QImage &image) : m_reader(reader), m_image(image) {}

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
        endAfterFirstPaint();
    }

private:
    std::thread &m_reader;
    const QImage &m_image;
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
    viewer.setCentralWidget(new Cell(reader, image));
    viewer.showMaximized();
    const int result = app.exec();
    if (reader.joinable())
        reader.join();
    return result;
}
