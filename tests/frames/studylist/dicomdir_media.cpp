/*
 * Builds small DICOM media in a folder for the tests, damages them on purpose and records their
 * state for comparison. One path goes through DCMTK: image files are written first, since the
 * DICOMDIR is then made from them. The other writes a DICOMDIR byte by byte, with no image files
 * behind it. The patch functions take record offsets as the project's own record reader reports
 * them, search for an element header from there and overwrite bytes without changing the file's
 * size, so the other offsets stay valid.
 */
#include "dicomdir_media.h"

// std
#include <cstdint>
#include <functional>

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
#include "platform/dicom/directory_record_file.h"

namespace media {

namespace {

OFString text(const QByteArray &bytes)
{
    return OFString(bytes.constData(), size_t(bytes.size()));
}

// A file that cannot be opened gives the same empty array as an empty one; the patch functions
// then find no element and return false.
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

// Overwrites four bytes that must already exist, lowest byte first: 0x1400 becomes 00 14 00 00.
void putUint32(QByteArray &bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Position of an explicit little-endian element header (tag and VR) at or after `from`.
qsizetype findElement(const QByteArray &bytes, std::uint16_t group, std::uint16_t element, const char *vr,
                      qsizetype from)
{
    // For (0004,1400) UL the pattern is 04 00 00 14 55 4C. The search runs on to the end of the
    // file, not of the record, so the caller must start at a record that holds the element;
    // otherwise a later record's element is found.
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

// Writes one 2 x 2 greyscale image, making its folders as needed. An empty study or series UID in
// the spec is replaced by a new one, so images meant to share a study or series must be given the
// same UIDs.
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
    // The texts go in as raw bytes without conversion, so the spec must hold them already encoded
    // in the character set it names, such as the byte FC for ü under ISO_IR 100.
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
    // Must agree with the attributes above: 2 rows x 2 columns x 1 sample of 8 bits is 4 bytes.
    const Uint8 pixels[4] = {0, 64, 128, 255};
    ds->putAndInsertUint8Array(DCM_PixelData, pixels, 4);
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

// The paths are relative to the folder, and the images must already be there. The first step that
// fails ends the work, and its name and DCMTK's text go to `error` unless that is null.
bool makeDicomDir(const QString &folder, const QStringList &paths, QString *error, bool undefinedLengths)
{
    // The writer reports every file it adds.
    OFLog::configure(OFLogger::WARN_LOG_LEVEL);
    DicomDirInterface writer;
    // Returns false in every case, so that a failing step can report and leave in one statement.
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
        // The folder is passed apart from the path, so that the file ID holds only the relative
        // part, such as IMAGES\SER1\IM000001.
        cond = writer.addDicomFile(OFFilename(QFile::encodeName(path).constData()), OFFilename(base.constData()));
        if (cond.bad())
            return failed("add", cond);
    }
    // With undefined lengths the sequence and its items end in delimiters instead of stating their
    // size, which takes a reader through different parsing.
    cond = writer.writeDicomDir(undefinedLengths ? EET_UndefinedLength : EET_ExplicitLength, EGL_withoutGL);
    if (cond.bad())
        return failed("write", cond);
    return true;
}

// Makes the images of one patient and one study, then the DICOMDIR over them. An empty list
// signals failure, which is distinct from success only when both counts are at least 1.
QStringList makeStudyMedium(const QString &folder, const QByteArray &patientName, int seriesCount, int imagesPerSeries,
                            bool undefinedLengths)
{
    QStringList paths;
    // The shared study UID, and one series UID per outer pass, make the writer group the records:
    // 2 series of 2 images give one study, two series and four image records.
    const std::string study = newUid();
    for (int s = 1; s <= seriesCount; ++s) {
        const std::string series = newUid();
        for (int i = 1; i <= imagesPerSeries; ++i) {
            ImageSpec spec;
            // Six digits after IM make eight characters, the most a part of a DICOM file ID may
            // have: series 2, image 1 is IMAGES/SER2/IM000001.
            spec.path = QStringLiteral("IMAGES/SER%1/IM%2").arg(s).arg(i, 6, 10, QLatin1Char('0'));
            spec.characterSet = "ISO_IR 100";
            spec.patientName = patientName;
            // "ROOT^PATIENT" is cut to "ROOT^PAT" and becomes "ROOT_PAT". Names that agree in
            // their first eight characters therefore get the same ID.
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

// Groups the offsets by record type, keeping within each type the order in which the reader lists
// the records. A DICOMDIR that cannot be opened gives an empty hash, so callers should check a
// list's size before indexing it.
QHash<QByteArray, QList<std::uint32_t>> recordOffsets(const QString &dicomDir)
{
    QHash<QByteArray, QList<std::uint32_t>> offsets;
    using Type = platform::dicom::DirectoryRecordFile::RecordType;
    platform::dicom::DirectoryRecordFile file;
    if (!file.open(dicomDir))
        return offsets;
    for (const auto &record : file.records()) {
        const QByteArray type = record.type == Type::Patient ? "PATIENT"
            : record.type == Type::Study                     ? "STUDY"
            : record.type == Type::Series                    ? "SERIES"
            : record.type == Type::Image                     ? "IMAGE"
                                                             : "OTHER";
        offsets[type].append(record.offset);
    }
    return offsets;
}

// Redirects one link of a record. Offset 0 stands for the file itself: then the first-root-record
// offset (0004,1200) is patched and `element` is ignored.
bool patchOffset(const QString &dicomDir, std::uint32_t recordOffset, std::uint16_t element, std::uint32_t value)
{
    QByteArray bytes = readAll(dicomDir);
    const qsizetype at = findElement(bytes, 0x0004, recordOffset == 0 ? 0x1200 : element, "UL", recordOffset);
    if (at < 0)
        return false;
    // The value follows 4 bytes of tag, 2 of VR and 2 of length: a header found at 500 has its
    // value at 508 to 511.
    putUint32(bytes, at + 8, value);
    return writeAll(dicomDir, bytes);
}

// Changes only the length field of the first record type in the file; the value's bytes stay. With
// 0x41 the value claims 65 bytes and so swallows the elements behind it.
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

// Replaces a file ID in place. An ID longer than the old one is rejected, because growing the
// value would shift every later record away from the offsets that point to it.
bool patchFileId(const QString &dicomDir, std::uint32_t recordOffset, const QByteArray &fileId)
{
    QByteArray bytes = readAll(dicomDir);
    const qsizetype at = findElement(bytes, 0x0004, 0x1500, "CS", recordOffset);
    if (at < 0)
        return false;
    // The casts matter where char is signed: a byte of 0x80 or more would otherwise become
    // negative and spoil the sum.
    const int length = std::uint8_t(bytes[at + 6]) | (std::uint8_t(bytes[at + 7]) << 8);
    if (fileId.size() > length)
        return false;
    QByteArray value = fileId;
    // Spaces fill the old length: "\ETC" in place of the 20 characters of IMAGES\SER1\IM000001
    // gets 16 of them.
    value.append(QByteArray(length - fileId.size(), ' '));
    bytes.replace(at + 8, length, value);
    return writeAll(dicomDir, bytes);
}

// One line for each entry below the folder, so that two snapshots compare equal only if names,
// kinds, link targets and file data agree. Hidden and system entries are included so that a stray
// file of that sort shows up too.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString line = base.relativeFilePath(info.filePath()) + u' ';
        // Tested before isDir(), which follows links and would report a link to a folder as a
        // folder.
        if (info.isSymLink()) {
            line += QStringLiteral("link ") + info.symLinkTarget();
        } else if (info.isDir()) {
            // No time is noted for a folder; an entry added to it or removed from it shows as a
            // line of its own.
            line += QStringLiteral("folder");
        } else {
            // The hash reveals a change that leaves both size and modification time as they were.
            line += QStringLiteral("%1 %2 %3")
                        .arg(info.size())
                        .arg(info.lastModified().toMSecsSinceEpoch())
                        .arg(QString::fromLatin1(
                            QCryptographicHash::hash(readAll(info.filePath()), QCryptographicHash::Sha256).toHex()));
        }
        entries << line;
    }
    // The iterator promises no order, so unsorted lists could differ with nothing changed.
    entries.sort();
    return entries;
}

namespace {

// Little-endian explicit VR elements into a growing buffer.
class Writer {
public:
    // Open to callers, who append raw bytes and use the size as the position of whatever is
    // written next.
    QByteArray bytes;

    void u16(std::uint16_t v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); }
    void u32(std::uint32_t v)
    {
        u16(std::uint16_t(v & 0xFFFF));
        u16(std::uint16_t(v >> 16));
    }
    // A short-form element (2-byte length), padded to even length with `pad`.
    void element(std::uint32_t tag, const char vr[2], QByteArray value, char pad = ' ')
    {
        // DICOM values have even length: "1" becomes "1 ", while UIDs are padded with NUL by their
        // callers.
        if (value.size() % 2)
            value.append(pad);
        // Group and element are written as two separate 16-bit numbers, since a single
        // little-endian 32-bit write would put the element first.
        u16(std::uint16_t(tag >> 16));
        u16(std::uint16_t(tag & 0xFFFF));
        bytes.append(vr, 2);
        u16(std::uint16_t(value.size()));
        bytes.append(value);
    }
    // An UL element; the place of its value, to set it later.
    qsizetype ul(std::uint32_t tag, std::uint32_t value)
    {
        u16(std::uint16_t(tag >> 16));
        u16(std::uint16_t(tag & 0xFFFF));
        bytes.append("UL", 2);
        u16(4);
        // An index rather than a pointer, because the buffer may move as it grows.
        const qsizetype at = bytes.size();
        u32(value);
        return at;
    }
    void setU32(qsizetype at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    }
};

} // namespace

// Writes one patient, study and series with all images in a single chain, and returns the file's
// size, or 0 if it could not be written. The image files that the records name are not created.
qint64 writeFlatDicomDir(const QString &path, int images)
{
    Writer w;
    w.bytes = QByteArray(128, '\0');
    w.bytes.append("DICM", 4);
    // Built in a buffer of its own because the group length, which comes first in the file, counts
    // the bytes that follow it.
    Writer meta;
    // (0002,0001) is OB: 2 reserved bytes and a 4-byte length.
    meta.u16(0x0002);
    meta.u16(0x0001);
    meta.bytes.append("OB\0\0", 4);
    meta.u32(2);
    meta.bytes.append("\0\1", 2);
    meta.element(0x00020002, "UI", "1.2.840.10008.1.3.10", '\0');
    meta.element(0x00020003, "UI", "1.2.826.0.1.3680043.10.543.99", '\0');
    meta.element(0x00020010, "UI", "1.2.840.10008.1.2.1", '\0');
    meta.element(0x00020012, "UI", "1.2.826.0.1.3680043.10.543", '\0');
    w.ul(0x00020000, std::uint32_t(meta.bytes.size()));
    w.bytes.append(meta.bytes);

    w.element(0x00041130, "CS", "CRAFTED");
    const qsizetype firstRoot = w.ul(0x00041200, 0);
    const qsizetype lastRoot = w.ul(0x00041202, 0);
    w.element(0x00041212, "US", QByteArray("\0\0", 2));
    // The sequence, of undefined length.
    w.u16(0x0004);
    w.u16(0x1220);
    w.bytes.append("SQ\0\0", 4);
    w.u32(0xFFFFFFFF);

    struct Links {
        qsizetype next = 0, lower = 0;
    };
    // One record: its item, its links' places; the item's length is set when it is complete.
    auto record = [&w](const char *type, const std::function<void()> &fields) {
        // Record offsets count from the start of the file to the item's tag; the buffer already
        // holds the preamble, so its size is that offset.
        const std::uint32_t offset = std::uint32_t(w.bytes.size());
        w.u16(0xFFFE);
        w.u16(0xE000);
        const qsizetype length = w.bytes.size();
        w.u32(0);
        Links links;
        // Links start as 0, meaning none, and are set once the target record has been written and
        // its offset is known.
        links.next = w.ul(0x00041400, 0);
        w.element(0x00041410, "US", QByteArray("\xFF\xFF", 2));
        links.lower = w.ul(0x00041420, 0);
        w.element(0x00041430, "CS", type);
        fields();
        // Counts only what follows the length field: with the field at 1004 and the item ending at
        // 1100, the length is 92.
        w.setU32(length, std::uint32_t(w.bytes.size() - length - 4));
        return std::make_pair(offset, links);
    };
    const auto patient = record("PATIENT", [&] {
        w.element(0x00100010, "PN", "CRAFTED^PATIENT");
        w.element(0x00100020, "LO", "CRAFTED");
    });
    const auto study = record("STUDY", [&] {
        w.element(0x00080020, "DA", "20240102");
        w.element(0x00080030, "TM", "101500");
        w.element(0x0020000D, "UI", "1.2.826.0.1.3680043.10.543.1.1", '\0');
        w.element(0x00200010, "SH", "1");
    });
    const auto series = record("SERIES", [&] {
        w.element(0x00080060, "CS", "CT");
        w.element(0x0020000E, "UI", "1.2.826.0.1.3680043.10.543.2.1", '\0');
        w.element(0x00200011, "IS", "1");
    });
    w.setU32(firstRoot, patient.first);
    w.setU32(lastRoot, patient.first);
    w.setU32(patient.second.lower, study.first);
    w.setU32(study.second.lower, series.first);
    // Holds the place of the link that must point to the next image. It begins as the series'
    // lower link and then moves to each image's next link: for three images, series to 1, 1 to 2,
    // 2 to 3, and the third keeps 0, which ends the chain.
    qsizetype previousNext = series.second.lower;
    for (int i = 0; i < images; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        const auto image = record("IMAGE", [&] {
            w.element(0x00041500, "CS", "IMAGES\\IM" + n.rightJustified(7, '0'));
            w.element(0x00041510, "UI", "1.2.840.10008.5.1.4.1.1.2", '\0');
            w.element(0x00041511, "UI", "1.2.826.0.1.3680043.10.543.3.1.1." + n, '\0');
            w.element(0x00041512, "UI", "1.2.840.10008.1.2.1", '\0');
            w.element(0x00200013, "IS", n);
        });
        w.setU32(previousNext, image.first);
        previousNext = image.second.next;
    }
    // The sequence delimiter, needed because the sequence was opened with undefined length.
    w.u16(0xFFFE);
    w.u16(0xE0DD);
    w.u32(0);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(w.bytes) != w.bytes.size())
        return 0;
    return w.bytes.size();
}

} // namespace media
