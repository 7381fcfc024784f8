#pragma once

// Qt
#include <QByteArray>
#include <QString>
// std
#include <cstdint>
#include <vector>

class DcmDataset;

namespace testdata {

// The image pixel module of an 8-bit grey (MONOCHROME2) image of columns x rows; the pixels run
// row by row from the top.
void putGreyPixels(DcmDataset &data, int columns, int rows, const std::vector<uint8_t> &pixels);

// An 8-bit grey image in a study, series and instance of its own: the image the tests make
// when only its pixels and geometry matter.
struct GreyImage {
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> pixels; // columns x rows, row by row from the top
    QByteArray sopClass;         // empty: secondary capture
    QByteArray modality = "OT";
    QByteArray patientName;
    QByteArray patientId;        // empty: not written
    QByteArray pixelSpacing;     // "row\column"; empty: not written
    bool identityWindow = false; // window centre 127.5 and width 256
};

// Writes the image to path in explicit little endian; false when the file could not be written.
bool writeGreyImage(const QString &path, const GreyImage &image);

} // namespace testdata
