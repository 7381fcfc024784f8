// Self
#include "limb_test_image.h"

// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
// Qt
#include <QDir>

namespace limbtest {

QString MarkerImage(const QString &folder, const QString &name, int columns, int rows, const QString &pixelSpacing,
                    const std::vector<QPoint> &markers, const std::vector<int> &greys)
{
    std::vector<Uint8> pixels(size_t(columns) * size_t(rows), 0);
    for (size_t i = 0; i < markers.size() && i < greys.size(); ++i) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                pixels[size_t((markers[i].y() + dy) * columns + markers[i].x() + dx)] = Uint8(greys[i]);
    }
    DcmFileFormat file;
    DcmDataset *d = file.getDataset();
    char uid[100];
    d->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    d->putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    d->putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    d->putAndInsertString(DCM_Modality, "CR");
    d->putAndInsertString(DCM_PatientName, "Limb^Markers");
    d->putAndInsertString(DCM_PatientID, "LIMB1");
    d->putAndInsertUint16(DCM_Rows, Uint16(rows));
    d->putAndInsertUint16(DCM_Columns, Uint16(columns));
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d->putAndInsertUint16(DCM_BitsAllocated, 8);
    d->putAndInsertUint16(DCM_BitsStored, 8);
    d->putAndInsertUint16(DCM_HighBit, 7);
    d->putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (!pixelSpacing.isEmpty())
        d->putAndInsertString(DCM_PixelSpacing, pixelSpacing.toLatin1().constData());
    d->putAndInsertString(DCM_WindowCenter, "127.5");
    d->putAndInsertString(DCM_WindowWidth, "256");
    d->putAndInsertUint8Array(DCM_PixelData, pixels.data(), pixels.size());
    const QString path = QDir(folder).filePath(name);
    if (!file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good())
        return QString();
    return path;
}

std::map<int, QPoint> FindMarkers(const QImage &shot, QPoint origin, const std::vector<int> &greys)
{
    std::map<int, QPoint> found;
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
        if (n > 0)
            found[grey] = QPoint(int(sx / n), int(sy / n)) - origin;
    }
    return found;
}

} // namespace limbtest
