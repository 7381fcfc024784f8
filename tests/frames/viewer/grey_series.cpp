/*
 * Writes a small synthetic DICOM series to disk. The study and series UIDs are made once per call
 * and the instance UID once per file, so the files load as separate images of one series. The
 * first save that fails returns false and leaves the files written before it in the folder.
 */
#include "grey_series.h"

// std
#include <string>
// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
// Local
#include "grey_image.h"

namespace testdata {

bool writeGreySeries(const QString &folder, const std::vector<int> &numbers, const char *patient)
{
    char uid[100];
    // Copied into a string because the generator returns its own buffer, which the next call
    // overwrites.
    const std::string study = dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT);
    const std::string series = dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT);
    for (size_t i = 0; i < numbers.size(); ++i) {
        DcmFileFormat file;
        DcmDataset *ds = file.getDataset();
        ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
        ds->putAndInsertString(DCM_StudyInstanceUID, study.c_str());
        ds->putAndInsertString(DCM_SeriesInstanceUID, series.c_str());
        ds->putAndInsertString(DCM_Modality, "OT");
        ds->putAndInsertString(DCM_PatientName, patient);
        ds->putAndInsertString(DCM_SeriesNumber, "1");
        ds->putAndInsertString(DCM_InstanceNumber, std::to_string(numbers[i]).c_str());
        // The grey fits a byte for numbers 0 to 25; 26 would give 260, which wraps to 4.
        putGreyPixels(*ds, 32, 32, std::vector<uint8_t>(32 * 32, uint8_t(10 * numbers[i])));
        const QString path = folder + QStringLiteral("/s%1").arg(i);
        if (file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).bad())
            return false;
    }
    return true;
}

} // namespace testdata
