#include "bench_medium.h"

// std
#include <cstdint>
#include <functional>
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

constexpr int kSeriesPerStudy = 10;
constexpr int kImagesPerSeries = 100;

std::string uid(const char *kind, int a, int b = 0, int c = 0)
{
    return std::string("1.2.826.0.1.3680043.10.543.") + kind + "." + std::to_string(a) + "." + std::to_string(b) + "."
        + std::to_string(c);
}

DcmDirectoryRecord *record(E_DirRecType type, DcmDirectoryRecord &above)
{
    auto *r = new DcmDirectoryRecord(type, nullptr, OFFilename());
    r->putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 100");
    above.insertSub(r);
    return r;
}

} // namespace

Medium::Medium(int images)
{
    dicomDir = dir.filePath(QStringLiteral("DICOMDIR"));
    const QByteArray path = QFile::encodeName(dicomDir);
    DcmDicomDir writer(path.constData(), "BENCH");
    const int studies = images / (kSeriesPerStudy * kImagesPerSeries);
    for (int p = 0; p < studies; ++p) {
        DcmDirectoryRecord *patient = record(ERT_Patient, writer.getRootRecord());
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
        for (int s = 0; s < kSeriesPerStudy; ++s) {
            DcmDirectoryRecord *series = record(ERT_Series, *study);
            series->putAndInsertString(DCM_Modality, "CT");
            series->putAndInsertString(DCM_SeriesInstanceUID, uid("2", p, s).c_str());
            series->putAndInsertString(DCM_SeriesNumber, std::to_string(s + 1).c_str());
            const QString folder
                = QStringLiteral("P%1/S%2").arg(p, 4, 10, QLatin1Char('0')).arg(s, 3, 10, QLatin1Char('0'));
            QDir(dir.path()).mkpath(folder);
            for (int i = 0; i < kImagesPerSeries; ++i) {
                const QString name = QStringLiteral("I%1").arg(i, 4, 10, QLatin1Char('0'));
                QFile(dir.filePath(folder + u'/' + name)).open(QIODevice::WriteOnly);
                auto *image = new DcmDirectoryRecord(ERT_Image, nullptr, OFFilename());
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

const Medium &medium(int images)
{
    static std::map<int, std::unique_ptr<Medium>> made;
    auto &slot = made[images];
    if (!slot)
        slot = std::make_unique<Medium>(images);
    return *slot;
}

namespace {

// Little-endian explicit VR elements into a growing buffer.
class Writer {
public:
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
        if (value.size() % 2)
            value.append(pad);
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

qint64 writeFlatDicomDir(const QString &path, int images)
{
    Writer w;
    w.bytes = QByteArray(128, '\0');
    w.bytes.append("DICM", 4);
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
        const std::uint32_t offset = std::uint32_t(w.bytes.size());
        w.u16(0xFFFE);
        w.u16(0xE000);
        const qsizetype length = w.bytes.size();
        w.u32(0);
        Links links;
        links.next = w.ul(0x00041400, 0);
        w.element(0x00041410, "US", QByteArray("\xFF\xFF", 2));
        links.lower = w.ul(0x00041420, 0);
        w.element(0x00041430, "CS", type);
        fields();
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
    w.u16(0xFFFE);
    w.u16(0xE0DD);
    w.u32(0);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(w.bytes) != w.bytes.size())
        return 0;
    return w.bytes.size();
}
