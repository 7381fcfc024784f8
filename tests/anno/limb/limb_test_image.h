#pragma once

// Images for the limb tests, made with DCMTK: black, with 3 x 3 markers of distinct greys
// centred on given (column, row) pixels, shown with an identity window, and where they show in
// a rendered window.
// std
#include <map>
#include <vector>
// Qt
#include <QImage>
#include <QPoint>
#include <QString>

namespace limbtest {

// A columns x rows, 8-bit image in the folder with the given Pixel Spacing ("row\column") and
// markers; its path, or an empty text when it could not be written.
QString MarkerImage(const QString &folder, const QString &name, int columns, int rows, const QString &pixelSpacing,
                    const std::vector<QPoint> &markers, const std::vector<int> &greys);

// Where each marker grey shows: the centre of the pixels whose 3 x 3 neighbourhood all hold that
// grey (within 2), less origin.
std::map<int, QPoint> FindMarkers(const QImage &shot, QPoint origin, const std::vector<int> &greys);

} // namespace limbtest
