/*
 * Builds a synthetic DICOM medium in a temporary folder and keeps it for the benchmarks. The
 * constructor nests patient, study, series and image records under the writer's root, creating an
 * empty file for every image record as it goes. The DICOMDIR itself is written only at the end,
 * from the finished tree. The lookup function builds a medium the first time its size and shape
 * are asked for, so later callers share the same files and must leave them unchanged.
 */
#include "bench_medium.h"

// std
#include <algorithm>
#include <map>
#include <memory>
#include <string>
// Qt
#include <QDir>
#include <QFile>
// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicdir.h>
#include <dcmtk/dcmdata/dcdirrec.h>
#include <dcmtk/dcmdata/dcuid.h>

namespace {

std::string uid(const char *kind, int a, int b = 0, int c = 0)
{
    return std::string("1.2.826.0.1.3680043.10.543.") + kind + "." + std::to_string(a) + "." + std::to_string(b) + "."
        + std::to_string(c);
}

// The new record belongs to the parent once inserted, so the returned pointer must not be deleted
// and is good only while the writer lives.
DcmDirectoryRecord *record(E_DirRecType type, DcmDirectoryRecord &above)
{
    auto *r = new DcmDirectoryRecord(type, nullptr, OFFilename());
    r->putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 100");
    above.insertSub(r);
    return r;
}

} // namespace

Medium::Medium(int images, int imagesPerStudy)
{
    // At least 1, since 0 would make the divisor of the study count below zero.
    imagesPerStudy = std::max(imagesPerStudy, 1);
    const int seriesPerStudy = imagesPerStudy >= 100 ? 10 : 1;
    const int imagesPerSeries = imagesPerStudy / seriesPerStudy;
    dicomDir = dir.filePath(QStringLiteral("DICOMDIR"));
    const QByteArray path = QFile::encodeName(dicomDir);
    DcmDicomDir writer(path.constData(), "BENCH");
    // Integer division drops remainders: 20,000 images at 1,000 per study give 10 series of 100
    // and 20 studies, while 105 per study would give only 100 in each.
    const int studies = images / (seriesPerStudy * imagesPerSeries);
    for (int p = 0; p < studies; ++p) {
        DcmDirectoryRecord *patient = record(ERT_Patient, writer.getRootRecord());
        // Byte 0xFC is u-umlaut in ISO_IR 100, the character set record() declares, so readers
        // have a non-ASCII name to convert.
        patient->putAndInsertString(DCM_PatientName,
                                    ("M\xFC"
                                     "ller^Patient "
                                     + std::to_string(p))
                                        .c_str());
        patient->putAndInsertString(DCM_PatientID, ("ID" + std::to_string(p)).c_str());
        patient->putAndInsertString(DCM_PatientBirthDate, "19600101");
        patient->putAndInsertString(DCM_PatientSex, "F");
        DcmDirectoryRecord *study = record(ERT_Study, *patient);
        study->putAndInsertString(DCM_StudyDate, "20240102");
        study->putAndInsertString(DCM_StudyTime, "101500");
        study->putAndInsertString(DCM_StudyDescription, "Bench study");
        study->putAndInsertString(DCM_StudyInstanceUID, uid("1", p).c_str());
        study->putAndInsertString(DCM_StudyID, std::to_string(p).c_str());
        study->putAndInsertString(DCM_AccessionNumber, ("A" + std::to_string(p)).c_str());
        for (int s = 0; s < seriesPerStudy; ++s) {
            DcmDirectoryRecord *series = record(ERT_Series, *study);
            series->putAndInsertString(DCM_Modality, "CT");
            series->putAndInsertString(DCM_SeriesInstanceUID, uid("2", p, s).c_str());
            series->putAndInsertString(DCM_SeriesNumber, std::to_string(s + 1).c_str());
            const QString folder
                = QStringLiteral("P%1/S%2").arg(p, 4, 10, QLatin1Char('0')).arg(s, 3, 10, QLatin1Char('0'));
            QDir(dir.path()).mkpath(folder);
            for (int i = 0; i < imagesPerSeries; ++i) {
                const QString name = QStringLiteral("I%1").arg(i, 4, 10, QLatin1Char('0'));
                // Opening for writing creates the file, which needs the folder made above; the
                // temporary closes it at once.
                QFile(dir.filePath(folder + u'/' + name)).open(QIODevice::WriteOnly);
                auto *image = new DcmDirectoryRecord(ERT_Image, nullptr, OFFilename());
                // DICOM separates file ID components with backslashes, for example
                // P0012\S003\I0007.
                const QString fileId = QString(folder + u'/' + name).replace(u'/', u'\\');
                image->putAndInsertString(DCM_ReferencedFileID, fileId.toLatin1().constData());
                image->putAndInsertString(DCM_ReferencedSOPClassUIDInFile, UID_CTImageStorage);
                image->putAndInsertString(DCM_ReferencedSOPInstanceUIDInFile, uid("3", p, s, i).c_str());
                image->putAndInsertString(DCM_ReferencedTransferSyntaxUIDInFile,
                                          UID_LittleEndianExplicitTransferSyntax);
                image->putAndInsertString(DCM_InstanceNumber, std::to_string(i + 1).c_str());
                series->insertSub(image);
            }
        }
    }
    if (writer.write(EXS_LittleEndianExplicit, EET_ExplicitLength, EGL_withoutGL).bad())
        dicomDir.clear();
}

const Medium &medium(int images, int imagesPerStudy)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Medium>> made;
    auto &slot = made[{images, imagesPerStudy}];
    // A medium that failed to write is kept too, with its empty path, and is not tried again.
    if (!slot)
        slot = std::make_unique<Medium>(images, imagesPerStudy);
    return *slot;
}
