#include "dicomdir_media.h"

// Qt
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcddirif.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>

// Local
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/directory_records.h"

namespace media {

namespace {

OFString text(const QByteArray &bytes)
{
    return OFString(bytes.constData(), size_t(bytes.size()));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void putUint32(QByteArray &bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Position of an explicit little-endian element header (tag and VR) at or after `from`.
qsizetype findElement(const QByteArray &bytes, std::uint16_t group, std::uint16_t element, const char *vr,
                      qsizetype from)
{
    QByteArray header;
    header.append(char(group & 0xFF)).append(char(group >> 8));
    header.append(char(element & 0xFF)).append(char(element >> 8));
    header.append(vr, 2);
    return bytes.indexOf(header, from);
}

} // namespace

std::string newUid()
{
    char uid[100];
    return dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT);
}

bool writeImage(const QString &folder, const ImageSpec &spec)
{
    const QString path = QDir(folder).filePath(spec.path);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    DcmFileFormat file;
    DcmDataset *ds = file.getDataset();
    if (!spec.characterSet.isEmpty())
        ds->putAndInsertOFStringArray(DCM_SpecificCharacterSet, text(spec.characterSet));
    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, newUid().c_str());
    ds->putAndInsertString(DCM_StudyInstanceUID, (spec.studyUid.empty() ? newUid() : spec.studyUid).c_str());
    ds->putAndInsertString(DCM_SeriesInstanceUID, (spec.seriesUid.empty() ? newUid() : spec.seriesUid).c_str());
    ds->putAndInsertOFStringArray(DCM_PatientName, text(spec.patientName));
    ds->putAndInsertOFStringArray(DCM_PatientID, text(spec.patientId));
    ds->putAndInsertOFStringArray(DCM_StudyDate, text(spec.studyDate));
    ds->putAndInsertString(DCM_StudyTime, "101500");
    ds->putAndInsertOFStringArray(DCM_StudyID, text(spec.studyId));
    ds->putAndInsertOFStringArray(DCM_AccessionNumber, text(spec.accession));
    ds->putAndInsertOFStringArray(DCM_Modality, text(spec.modality));
    ds->putAndInsertString(DCM_ConversionType, "WSD");
    ds->putAndInsertString(DCM_SeriesNumber, std::to_string(spec.seriesNumber).c_str());
    ds->putAndInsertString(DCM_InstanceNumber, std::to_string(spec.instanceNumber).c_str());
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_Rows, 2);
    ds->putAndInsertUint16(DCM_Columns, 2);
    ds->putAndInsertUint16(DCM_BitsAllocated, 8);
    ds->putAndInsertUint16(DCM_BitsStored, 8);
    ds->putAndInsertUint16(DCM_HighBit, 7);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    const Uint8 pixels[4] = {0, 64, 128, 255};
    ds->putAndInsertUint8Array(DCM_PixelData, pixels, 4);
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

bool makeDicomDir(const QString &folder, const QStringList &paths, QString *error, bool undefinedLengths)
{
    // The writer reports every file it adds.
    OFLog::configure(OFLogger::WARN_LOG_LEVEL);
    DicomDirInterface writer;
    auto failed = [error](const char *step, const OFCondition &cond) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(step), QLatin1String(cond.text()));
        return false;
    };
    const QByteArray dicomDir = QFile::encodeName(QDir(folder).filePath(QStringLiteral("DICOMDIR")));
    OFCondition cond = writer.createNewDicomDir(DicomDirInterface::AP_GeneralPurpose, OFFilename(dicomDir.constData()),
                                                "ZAVRIX_TEST");
    if (cond.bad())
        return failed("create", cond);
    const QByteArray base = QFile::encodeName(folder);
    for (const QString &path : paths) {
        cond = writer.addDicomFile(OFFilename(QFile::encodeName(path).constData()), OFFilename(base.constData()));
        if (cond.bad())
            return failed("add", cond);
    }
    cond = writer.writeDicomDir(undefinedLengths ? EET_UndefinedLength : EET_ExplicitLength, EGL_withoutGL);
    if (cond.bad())
        return failed("write", cond);
    return true;
}

QStringList makeStudyMedium(const QString &folder, const QByteArray &patientName, int seriesCount, int imagesPerSeries,
                            bool undefinedLengths)
{
    QStringList paths;
    const std::string study = newUid();
    for (int s = 1; s <= seriesCount; ++s) {
        const std::string series = newUid();
        for (int i = 1; i <= imagesPerSeries; ++i) {
            ImageSpec spec;
            spec.path = QStringLiteral("IMAGES/SER%1/IM%2").arg(s).arg(i, 6, 10, QLatin1Char('0'));
            spec.characterSet = "ISO_IR 100";
            spec.patientName = patientName;
            spec.patientId = patientName.left(8).toUpper().replace('^', '_');
            spec.studyUid = study;
            spec.seriesUid = series;
            spec.seriesNumber = s;
            spec.instanceNumber = i;
            if (!writeImage(folder, spec))
                return {};
            paths << spec.path;
        }
    }
    QString error;
    if (!makeDicomDir(folder, paths, &error, undefinedLengths)) {
        qWarning("DICOMDIR not made: %s", qPrintable(error));
        return {};
    }
    return paths;
}

QHash<QByteArray, QList<std::uint32_t>> recordOffsets(const QString &dicomDir)
{
    QHash<QByteArray, QList<std::uint32_t>> offsets;
    platform::dicom::DicomDataSet dataSet;
    if (dataSet.load(dicomDir) != platform::dicom::DicomDataSet::Ok)
        return offsets;
    for (const auto &record : platform::dicom::readDirectoryRecords(dataSet).records)
        offsets[record.type].append(record.offset);
    return offsets;
}

bool patchOffset(const QString &dicomDir, std::uint32_t recordOffset, std::uint16_t element, std::uint32_t value)
{
    QByteArray bytes = readAll(dicomDir);
    const qsizetype at = findElement(bytes, 0x0004, recordOffset == 0 ? 0x1200 : element, "UL", recordOffset);
    if (at < 0)
        return false;
    putUint32(bytes, at + 8, value);
    return writeAll(dicomDir, bytes);
}

bool patchRecordTypeLength(const QString &dicomDir, std::uint16_t length)
{
    QByteArray bytes = readAll(dicomDir);
    const qsizetype at = findElement(bytes, 0x0004, 0x1430, "CS", 0);
    if (at < 0)
        return false;
    bytes[at + 6] = char(length & 0xFF);
    bytes[at + 7] = char(length >> 8);
    return writeAll(dicomDir, bytes);
}

bool patchFileId(const QString &dicomDir, std::uint32_t recordOffset, const QByteArray &fileId)
{
    QByteArray bytes = readAll(dicomDir);
    const qsizetype at = findElement(bytes, 0x0004, 0x1500, "CS", recordOffset);
    if (at < 0)
        return false;
    const int length = std::uint8_t(bytes[at + 6]) | (std::uint8_t(bytes[at + 7]) << 8);
    if (fileId.size() > length)
        return false;
    QByteArray value = fileId;
    value.append(QByteArray(length - fileId.size(), ' '));
    bytes.replace(at + 8, length, value);
    return writeAll(dicomDir, bytes);
}

QStringList snapshot(const QString &folder)
{
    QStringList entries;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString line = base.relativeFilePath(info.filePath()) + u' ';
        if (info.isSymLink()) {
            line += QStringLiteral("link ") + info.symLinkTarget();
        } else if (info.isDir()) {
            line += QStringLiteral("folder");
        } else {
            line += QStringLiteral("%1 %2 %3")
                        .arg(info.size())
                        .arg(info.lastModified().toMSecsSinceEpoch())
                        .arg(QString::fromLatin1(
                            QCryptographicHash::hash(readAll(info.filePath()), QCryptographicHash::Sha256).toHex()));
        }
        entries << line;
    }
    entries.sort();
    return entries;
}

} // namespace media
