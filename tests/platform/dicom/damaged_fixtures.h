#pragma once

// Damaged files made in the test from files DCMTK writes: a medium (one image and the
// DICOMDIR DCMTK's dcmmkdir code makes for it) with a Directory Record Type whose length runs
// past its value, and images whose header declares far more pixels than they hold.

// std
#include <memory>
#include <stdexcept>
#include <vector>
// Qt
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcuid.h>
// Local
#include "grey_image.h"

namespace damaged {

// A 4 x 4 8-bit secondary capture with everything a DICOMDIR record needs. The UIDs are fixed,
// so that every file made from it has the same layout on every run.
inline std::unique_ptr<DcmFileFormat> smallImage()
{
    auto file = std::make_unique<DcmFileFormat>();
    DcmDataset *ds = file->getDataset();
    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.13.1");
    ds->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1143.13.2");
    ds->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.2.1143.13.3");
    ds->putAndInsertString(DCM_PatientName, "Doe^John");
    ds->putAndInsertString(DCM_PatientID, "123");
    ds->putAndInsertString(DCM_Modality, "OT");
    ds->putAndInsertString(DCM_StudyDate, "20200101");
    ds->putAndInsertString(DCM_StudyTime, "101010");
    ds->putAndInsertString(DCM_StudyID, "1");
    ds->putAndInsertString(DCM_SeriesNumber, "1");
    ds->putAndInsertString(DCM_InstanceNumber, "1");
    testdata::putGreyPixels(*ds, 4, 4, {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240});
    return file;
}

inline QString save(DcmFileFormat &file, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good() ? path : QString();
}

// The small image as IMG/IM1 below folder and the DICOMDIR for it; the DICOMDIR's path.
inline QString writeMedium(const QString &folder)
{
    auto image = smallImage();
    if (save(*image, folder + QStringLiteral("/IMG/IM1")).isEmpty())
        return QString();
    const QString dicomDir = folder + QStringLiteral("/DICOMDIR");
    DicomDirInterface maker;
    if (maker.createNewDicomDir(DicomDirInterface::AP_GeneralPurpose, QFile::encodeName(dicomDir).constData(), "ZAVRIX")
            .bad()
        || maker.addDicomFile("IMG/IM1", QFile::encodeName(folder).constData()).bad() || maker.writeDicomDir().bad())
        return QString();
    return dicomDir;
}

// The small image with a directory record in its data set, as a DICOMDIR holds them.
inline QString writeImageWithRecord(const QString &path)
{
    auto image = smallImage();
    DcmItem *record = nullptr;
    image->getDataset()->findOrCreateSequenceItem(DCM_DirectoryRecordSequence, record, -2);
    record->putAndInsertString(DCM_DirectoryRecordType, "PATIENT");
    record->putAndInsertString(DCM_PatientName, "Doe^John");
    record->putAndInsertString(DCM_PatientID, "123");
    return save(*image, path);
}

// The bytes with the length of their first Directory Record Type (0004,1430) set to length.
inline QByteArray withRecordTypeLength(QByteArray bytes, int length)
{
    const QByteArray recordType("\x04\x00\x30\x14" "CS", 6);
    const qsizetype at = bytes.indexOf(recordType);
    if (at < 0)
        return QByteArray();
    bytes[at + 6] = char(length & 0xFF);
    bytes[at + 7] = char(length >> 8);
    return bytes;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Whether DCMTK itself throws while it loads the file.
inline bool dcmtkThrowsOnLoad(const QString &path)
{
    try {
        DcmFileFormat file;
        file.loadFile(QFile::encodeName(path).constData());
    } catch (...) {
        return true;
    }
    return false;
}

// Writes a copy of source whose record type length runs past its value far enough to make
// DCMTK throw while the copy loads (std::out_of_range from DcmByteString::verify); an empty
// path when no length does so any more.
inline QString writeThrowingCopy(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = in.readAll();
    for (int length = 10; length < 256; length += 2) {
        if (!writeBytes(target, withRecordTypeLength(bytes, length)))
            return QString();
        if (dcmtkThrowsOnLoad(target))
            return target;
    }
    return QString();
}

// A native image of about 10 KB whose header declares columns x rows 16-bit pixels.
inline QString writeOversizeImage(const QString &path, Uint16 columns, Uint16 rows)
{
    auto image = smallImage();
    DcmDataset *ds = image->getDataset();
    ds->putAndInsertString(DCM_Modality, "CT");
    ds->putAndInsertUint16(DCM_Rows, rows);
    ds->putAndInsertUint16(DCM_Columns, columns);
    ds->putAndInsertUint16(DCM_BitsAllocated, 16);
    ds->putAndInsertUint16(DCM_BitsStored, 16);
    ds->putAndInsertUint16(DCM_HighBit, 15);
    const std::vector<Uint16> pixels(5000, 1000);
    ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
    return save(*image, path);
}

} // namespace damaged
