#pragma once

// Media made inside a test: small DICOM images written with DCMTK and the DICOMDIR that
// DCMTK's DICOMDIR writer (the engine of dcmmkdir) makes of them, plus byte patches that
// damage a DICOMDIR the way broken or crafted media do.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

namespace media {

struct ImageSpec {
    QString path;            // relative to the medium's folder, '/'-separated, parts of up to 8 capitals
    QByteArray characterSet; // Specific Character Set (0008,0005), empty: none
    QByteArray patientName;  // raw bytes in that character set
    QByteArray patientId = "P1";
    std::string studyUid;  // empty: a new one
    std::string seriesUid; // empty: a new one
    int seriesNumber = 1;
    int instanceNumber = 1;
    QByteArray studyDate = "20240102";
    QByteArray studyId = "1";
    QByteArray accession = "A1";
    QByteArray modality = "OT";
};

// A fresh UID under DCMTK's root.
std::string newUid();
// Writes the image (explicit VR little endian with meta header); false on failure.
bool writeImage(const QString &folder, const ImageSpec &spec);
// Writes <folder>/DICOMDIR for the images (paths relative to folder) as dcmmkdir would
// (general-purpose profile, items of explicit length unless asked otherwise); the error
// text on failure.
bool makeDicomDir(const QString &folder, const QStringList &paths, QString *error = nullptr,
                  bool undefinedLengths = false);

// One patient with one study of `seriesCount` series of `imagesPerSeries` images,
// written under <folder>/IMAGES/SER<series>/IM<n> and listed in <folder>/DICOMDIR.
// Returns the image paths (relative) in series and instance order.
QStringList makeStudyMedium(const QString &folder, const QByteArray &patientName, int seriesCount, int imagesPerSeries,
                            bool undefinedLengths = false);

// A DICOMDIR written byte by byte, as a crafted medium may hold it: one patient, one study and
// one series over `images` image records (explicit VR little endian, items of explicit length,
// each record linked to the next; files IMAGES/IM0000001...), with no files behind the
// records. The file's size is returned; 0 when it could not be written.
qint64 writeFlatDicomDir(const QString &path, int images);

// ---- patches --------------------------------------------------------------------------------

// Offsets of the records of a DICOMDIR by type, in file order ("PATIENT", "STUDY", ...),
// read with the program's own record access.
QHash<QByteArray, QList<std::uint32_t>> recordOffsets(const QString &dicomDir);
// Overwrites the 32-bit value of the offset element (0004,1400), (0004,1420) or, with
// recordOffset 0, (0004,1200) of a little-endian explicit DICOMDIR.
bool patchOffset(const QString &dicomDir, std::uint32_t recordOffset, std::uint16_t element, std::uint32_t value);
// Overwrites the length field of the first Directory Record Type (0004,1430).
bool patchRecordTypeLength(const QString &dicomDir, std::uint16_t length);
// Overwrites the value of the Referenced File ID at or after the record offset with the
// text, padded with blanks to the old length (false when it is longer).
bool patchFileId(const QString &dicomDir, std::uint32_t recordOffset, const QByteArray &fileId);

// Names, sizes, modification times and SHA-256 of every entry under the folder.
QStringList snapshot(const QString &folder);

} // namespace media
