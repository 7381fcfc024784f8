/*
 * Turns a plain byte array into a small uncompressed DICOM file. The writer fills a fresh dataset
 * with identity tags, has putGreyPixels add the pixel description and data, then saves; its result
 * reports the save alone.
 */
#include "grey_image.h"

// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

namespace testdata {

// pixels must hold columns x rows bytes, so 4 x 3 needs 12: the element's length comes from the
// vector, not from the dimensions.
void putGreyPixels(DcmDataset &data, int columns, int rows, const std::vector<uint8_t> &pixels)
{
    data.putAndInsertUint16(DCM_Rows, Uint16(rows));
    data.putAndInsertUint16(DCM_Columns, Uint16(columns));
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data.putAndInsertUint16(DCM_BitsAllocated, 8);
    data.putAndInsertUint16(DCM_BitsStored, 8);
    // Bits count from 0, so 8 stored bits end at bit 7.
    data.putAndInsertUint16(DCM_HighBit, 7);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
}

bool writeGreyImage(const QString &path, const GreyImage &image)
{
    DcmFileFormat file;
    DcmDataset &d = *file.getDataset();
    char uid[100];
    d.putAndInsertString(DCM_SOPClassUID,
                         image.sopClass.isEmpty() ? UID_SecondaryCaptureImageStorage : image.sopClass.constData());
    // The dataset copies each string, so one buffer can serve all three UIDs.
    d.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    d.putAndInsertString(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT));
    d.putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
    d.putAndInsertString(DCM_Modality, image.modality.constData());
    d.putAndInsertString(DCM_PatientName, image.patientName.constData());
    // An empty ID leaves the tag out altogether, whereas modality and name are written even when
    // empty.
    if (!image.patientId.isEmpty())
        d.putAndInsertString(DCM_PatientID, image.patientId.constData());
    if (!image.pixelSpacing.isEmpty())
        d.putAndInsertString(DCM_PixelSpacing, image.pixelSpacing.constData());
    if (image.identityWindow) {
        // 127.5 ± 128 spans -0.5 to 255.5, so every 8-bit value falls inside the window.
        d.putAndInsertString(DCM_WindowCenter, "127.5");
        d.putAndInsertString(DCM_WindowWidth, "256");
    }
    putGreyPixels(d, image.columns, image.rows, image.pixels);
    return file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good();
}

} // namespace testdata
