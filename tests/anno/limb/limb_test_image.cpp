// Self
#include "limb_test_image.h"

// Qt
#include <QDir>
// Local
#include "grey_image.h"

namespace limbtest {

// Writes black test images with small grey squares, then finds those squares again in a rendered
// picture by their grey value. The same list of greys should go to both functions, since the grey
// alone ties a spot on screen to its source pixel. The identity window matters because the search
// compares screen greys with the stored ones.
QString MarkerImage(const QString &folder, const QString &name, int columns, int rows, const QString &pixelSpacing,
                    const std::vector<QPoint> &markers, const std::vector<int> &greys)
{
    std::vector<uint8_t> pixels(size_t(columns) * size_t(rows), 0);
    // Markers pair with greys by index, and the longer list's surplus is ignored. Each centre must
    // lie at least one pixel inside the image: with 10 columns, (3, 2) fills indices 12-14, 22-24
    // and 32-34.
    for (size_t i = 0; i < markers.size() && i < greys.size(); ++i) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                pixels[size_t((markers[i].y() + dy) * columns + markers[i].x() + dx)] = uint8_t(greys[i]);
    }
    const QString path = QDir(folder).filePath(name);
    const bool written = testdata::writeGreyImage(path, {.columns = columns,
                                                         .rows = rows,
                                                         .pixels = std::move(pixels),
                                                         .modality = "CR",
                                                         .patientName = "Limb^Markers",
                                                         .patientId = "LIMB1",
                                                         .pixelSpacing = pixelSpacing.toLatin1(),
                                                         .identityWindow = true});
    return written ? path : QString();
}

std::map<int, QPoint> FindMarkers(const QImage &shot, QPoint origin, const std::vector<int> &greys)
{
    std::map<int, QPoint> found;
    // Greys need to differ by more than 4, and exceed 2 to stand apart from black, or their
    // matches mix.
    for (int grey : greys) {
        qint64 sx = 0, sy = 0, n = 0;
        for (int y = 1; y + 1 < shot.height(); ++y) {
            for (int x = 1; x + 1 < shot.width(); ++x) {
                bool flat = true;
                for (int dy = -1; dy <= 1 && flat; ++dy)
                    for (int dx = -1; dx <= 1 && flat; ++dx)
                        flat = std::abs(qGray(shot.pixel(x + dx, y + dy)) - grey) <= 2;
                if (flat) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        }
        // An enlarged marker matches at several pixels, so their mean is taken, truncated: x 11 to
        // 14 gives 12. A grey not found gets no entry.
        if (n > 0)
            found[grey] = QPoint(int(sx / n), int(sy / n)) - origin;
    }
    return found;
}

} // namespace limbtest
