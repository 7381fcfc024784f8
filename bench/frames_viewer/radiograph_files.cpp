/*
 * Builds synthetic grey images in memory and saves them as uncompressed DICOM files through DCMTK.
 * One pixel buffer is refilled for each image and copied into a fresh dataset, which is saved
 * before the next begins.
 */
#include "radiograph_files.h"

// std
#include <string>
#include <vector>
// Qt
#include <QDir>
#include <QFile>
// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

QStringList writeRadiographs(const QString &folder, int count, int size)
{
    // A zero or negative count or size gives the same empty list as a failed write.
    if (count <= 0 || size <= 0 || !QDir().mkpath(folder))
        return {};
    const std::string root = "1.2.826.0.1.3680043.10.543.94";
    // Fixed UIDs, so a second run writes the same study, series and images again.
    const std::string study = root + ".1";
    const std::string series = root + ".2";
    // Widened before multiplying, since 50000 x 50000 would overflow an int.
    std::vector<Uint16> pixels(size_t(size) * size);
    QStringList written;
    for (int k = 0; k < count; ++k) {
        // The mask wraps the ramp within 12 bits: for k = 1, x + y = 1023 gives 4092 + 409 = 4501,
        // stored as 405.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels[size_t(y) * size + x] = Uint16(((x + y) * 4 + k * 409) & 0x0FFF);
        DcmFileFormat file;
        DcmDataset *data = file.getDataset();
        const std::string image = root + ".3." + std::to_string(k + 1);
        data->putAndInsertString(DCM_SOPClassUID, UID_ComputedRadiographyImageStorage);
        data->putAndInsertString(DCM_SOPInstanceUID, image.c_str());
        data->putAndInsertString(DCM_Modality, "CR");
        data->putAndInsertString(DCM_PatientName, "WHEEL^BENCH");
        data->putAndInsertString(DCM_PatientID, "WB94");
        data->putAndInsertString(DCM_StudyInstanceUID, study.c_str());
        data->putAndInsertString(DCM_SeriesInstanceUID, series.c_str());
        data->putAndInsertString(DCM_SeriesNumber, "1");
        data->putAndInsertString(DCM_InstanceNumber, std::to_string(k + 1).c_str());
        data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        data->putAndInsertUint16(DCM_Rows, Uint16(size));
        data->putAndInsertUint16(DCM_Columns, Uint16(size));
        data->putAndInsertUint16(DCM_BitsAllocated, 16);
        // Must agree with the mask above: unsigned values in bits 0 to 11.
        data->putAndInsertUint16(DCM_BitsStored, 12);
        data->putAndInsertUint16(DCM_HighBit, 11);
        data->putAndInsertUint16(DCM_PixelRepresentation, 0);
        data->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
        const QString path = QDir(folder).filePath(QStringLiteral("CR%1.dcm").arg(k + 1, 4, 10, QLatin1Char('0')));
        // Files saved before a failure stay on disk, though their paths are not returned.
        if (file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).bad())
            return {};
        written << path;
    }
    return written;
}
