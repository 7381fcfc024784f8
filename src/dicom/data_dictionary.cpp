/*
 * Adds rows to the DICOM dictionary that the program looks tags up in. The tables at the top hold
 * the tags and their exceptions as compact text; DicomDictionaryRows expands them, takes name and
 * VR from the standard's row and lays the exceptions over it. BuildDicomDictionary then resets the
 * shared dictionary and inserts the result. kGroups alone decides which tags get a row: a tag
 * found only in one of the other tables has no effect.
 */
#include "dicom/data_dictionary.h"

// Qt
#include <QLoggingCategory>
#include <QStringList>

// Local
#include "platform/dicom/dicom_dictionary.h"

#include <map>
#include <memory>
#include <set>

namespace {

Q_LOGGING_CATEGORY(lcDicomTables, "zavrix.dicom")

using platform::dicom::DicomDictionary;
using platform::dicom::kVmUnbounded;

// Element numbers per group, in hexadecimal; "a-b" is every element from a to b.
struct GroupRows {
    std::uint16_t group;
    const char *elements;
};
// Both ends of a run are hexadecimal and included: "1010-1021" in group 4010 is 18 elements, not
// 12. Blanks separate the items.
const GroupRows kGroups[] = {
    {0x0002, "0017-0018"},
    {0x0008, "0015 0053 009C-009D 0101 0108 0117-0119 0120-0121 0300-0307 103F 1161-1164 1167 1190 1196 225C 3011-3012 9237"},
    {0x0010, "0200-0201 1021 1100 2155 2210"},
    {0x0012, "0081-0085"},
    {0x0014, "0023-0025 0028 0030 0032 0034 0042 0044-0046 0050 0052 0054 0056 1010 1020 1040 2002 2004 2006 2008 2012 2014 2016 2018 201A 201C 201E 2030 2032 2202 2204 2206 2208 220A 220C 220E 2210 2220 2222 2224 2226 2228 222A 222C 3011-3012 3020 3022 3024 3026 3028 3040 3050 3060 3070-3077 3080 3099 4002 4004 4006 4008 400A 400C 400E-401D 4020 4022 4024 4026 4028 4030-4036 4038 403A 403C 4040 4050-4052 4054 4056-405A 405C 4060 4062 4064 4070 4072 4074 4076 4078 407A 407C 407E 4080-4089 408B-408E 4091-4092 409A-409D 409F-40A2 5002 5004 5100-511F"},
    {0x0018, "0013 1019 11A4 1202 1411-1413 2041-2046 7036 7038 7056 7058 9092 9250-9260 9295-9298 9353 9410 9518-9519 9541-9549 9550-9559 9810"},
    {0x0020, "00AA 9154-9155 9170-9172 930B"},
    {0x0022, "001E 0028 1007-1009 1010 1012 1019 1024-1025 1028-1029 1033 1035 1037 1039 1040 1044 1050 1053-1054 1059 1065-1066 1090 1092-1097 1100-1101 1103 1121-1122 1125 1127-1128 1130-1135 1140 1150 1153 1155 1159 1210-1212 1220 1225 1230 1250 1255 1257 1260 1262 1265 1273 1300 1310 1330 1415 1420 1423 1436 1443 1445 1450 1452 1454 1458 1460 1463 1465-1468 1470 1472 1512-1513 1515 1517-1518 1525-1529 1530-1531"},
    {0x0024, "0010-0012 0016 0018 0020-0021 0024-0025 0028 0032-0039 0040 0042 0044-0046 0048 0050-0059 0060-0069 0070-0079 0080-0081 0083 0085-0089 0090-0098 0100 0102-0108 0110 0112-0115 0117-0118 0120 0122 0124 0126 0202 0306-0309 0317 0320 0325 0338 0341 0344"},
    {0x0028, "0122-0125 0302-0304 7000-702E 9478 9501-9503 9505-9507"},
    {0x0032, "1034"},
    {0x0038, "0101-0102"},
    {0x0040, "1012 1060 1104 2011 4040-4041 4050-4052 9092 9220 A007 A020-A024 A026 A028 A047 A057 A060 A066-A068 A070 A074 A076 A085 A089 A110 A112 A125 A161-A163 A167 A16A A171-A174 A192-A194 A224 A290 A296-A297 A29A A307 A313 A33A A340 A352 A358 A380 A402-A404 A496 A600-A601 A603 A731-A732 A744 A992 E008 E011 E020-E025 E030-E031"},
    {0x0046, "0201-0205 0207-0208 0210-0213 0215 0218 0220 0224 0227 0230 0232 0234 0236 0238 0242 0244 0247-0249 0250-0253"},
    {0x0048, "0001-0003 0006-0008 0010-0015 0100 0102 0105-0108 0110-0113 0120 0200-0202 0207 021A 021E-021F 0301"},
    {0x0052, "0001-0004 0006-0009 0011-0014 0016 0025-0029 0030-0031 0033-0034 0036 0038-003A"},
    {0x0054, "0501 1006"},
    {0x0062, "0011-0012"},
    {0x0066, "0037-0038 0040-0043"},
    {0x0068, "6210 6221-6226 6230 6260 6265 6270 6280 62A0 62A5 62C0 62D0 62D5 62E0 62F0 62F2 6300 6310 6320 6330 6340 6345-6347 6350 6360 6380 6390 63A0 63A4 63A8 63AC 63B0 63C0 63D0 63E0 63F0 6400 6410 6420 6430 6440 6450 6460 6470 6490 64A0 64C0 64D0 64F0 6500 6510 6520 6530 6540 6545 6550 6560 6590 65A0 65B0 65D0 65E0 65F0 6610 6620"},
    {0x0070, "0207-0209 0226-0229 0230-0234 0241-0249 0250-0258 0261-0262 0273-0274 0278-0279 0282 0284-0285 0287-0289 0294-0295"},
    {0x0072, "007F 0705"},
    {0x0074, "0120-0121 1025-1028 102A-102D 1057"},
    {0x0076, "0001 0003 0006 0008 000A 000C 000E 0010 0020 0030 0032 0034 0036 0038 0040 0055 0060 0070 0080 0090 00A0 00B0 00C0"},
    {0x0078, "0001 0010 0020 0024 0026 0028 002A 002E 0050 0060 0070 0090 00A0 00B0 00B2 00B4 00B6 00B8"},
    {0x0080, "0001-0009 0010-0013"},
    {0x3004, "0005"},
    {0x3006, "0018 00B9"},
    {0x3008, "0171-0173"},
    {0x300A, "008B-008F 00C5 00DE 00EF 0131-0133 021B-021C 0425 0431-0436 0440-0443 0450-0453"},
    {0x300C, "0111-0113"},
    {0x4008, "00FF"},
    {0x4010, "0001-0002 0004 1001 1004-100A 1010-1021 1023-102B 1031 1033-1034 1037-103A 1041-1048 1051-1056 1058-1059 1060-1062 1064 1067-1069 106C-1073 1075-107E"},
    {0x7FE0, "0008-0009"},
};

// Rows whose value multiplicity is not 1, with the VR they are read with; the standard's
// later editions changed some of them.
struct VmRows {
    // The allowed counts start at vmMin and grow by vmStep up to vmMax. {2, kVmUnbounded, 2}
    // allows 2, 4, 6 and so on; {6, kVmUnbounded, 1} allows six or more; a fixed count repeats the
    // same number three times.
    std::uint32_t vmMin, vmMax, vmStep;
    const char *rows; // "GGGGEEEEVR" separated by blanks
};
// "00081163FD" in the block {2, 2, 2} means that tag 0008,1163 takes exactly two FD values. The VR
// given here replaces the one from the standard's row, so it has to be right even where only the
// multiplicity differs. Should a tag stand in two blocks, the later one wins.
const VmRows kVmRows[] = {
    {1, kVmUnbounded, 1, "0008009CPN 00080304US 00080306US 00081161UL 00140023ST 00140024ST 00140025ST 00140028ST 00140030DS 00140032DS 00140034DS 00140042ST 00140044ST 00140045ST 0014201ACS 00142226IS 0014222ADS 0014222CDS 00144038DS 0014403ADS 0014403CDS 0014407CTM 0014407EDA 00181019LO 00187056FL 00187058FL 00287013CS 00287026CS 0040A057CS 0040A161FD 0040A162SL 0040A163UL 00660040UL 00660043UL 00686350US 0072007FUI 00741057IS 00800006US 00800010OF 00800011OF 40101021CS 40101029LO"},
    {2, kVmUnbounded, 2, "00289503SS 00289506US 00289507US 0040A29ASL 00460208IS 00660042UL"},
    {3, kVmUnbounded, 3, "00081162UL 00660041UL 00800007US"},
    {6, kVmUnbounded, 1, "4010101DFL"},
    {2, 2, 2, "00081163FD 00182043FL 00187036FL 00221463FL 00221467FL 00221468FL 00287018FL 0040A125CS 00460202FL 00460213FL 00480201US 00480202US 00686346FD 00686450FD 006864A0FD 00686560FD 00700273FL 00780090FD"},
    {3, 3, 3, "00182044FL 00189255FD 00189256FD 00189557FD 00460247FL 00480015US 00686490FD 006864C0FD 006864F0FD 00686590FD 00686610FD 00686620FD 00700241US 00700247US 00700251US 00700252US 00780050FD 300A0133FL 40101004FL 40101005FL 4010101BFL 4010101CFL 40101043FL 40101060FL 40101061FL 4010107AFL"},
    {4, 4, 4, "00686347FD 00686460FD 006865B0FD 006865F0FD 007800A0FD"},
    {6, 6, 6, "00189558FD 00480102DS 006865D0FD 4010107EDS"},
    {9, 9, 9, "006862F0FD 006864D0FD 00780060FD"},
};

// Retired rows: "GGGGEEEE", or "GGGGEEEE-EEEE" for a run.
const char kRetired[] =
    "0008225C 00140023 00140024 00140045 002000AA 00221094 00221153 00221265 00221273 00401060 "
    "0040A007 0040A020-A024 0040A026 0040A028 0040A047 0040A057 0040A060 0040A066-A068 0040A070 "
    "0040A074 0040A076 0040A085 0040A089 0040A110 0040A112 0040A125 0040A167 0040A16A "
    "0040A172-A174 0040A192-A194 0040A224 0040A290 0040A296 0040A297 0040A29A 0040A307 0040A313 "
    "0040A33A 0040A340 0040A352 0040A358 0040A380 0040A402-A404 0040A600 0040A601 0040A603 "
    "0040A731 0040A732 0040A744 0040A992 400800FF";

// Names held differently from the standard's text.
struct NamedRow {
    std::uint32_t tag;
    const char *name;
};
// These texts replace the whole name, including a "(Retired)" added before. That is why 0020,00AA,
// which is also in the retired list, spells the suffix out itself.
const NamedRow kNames[] = {
    {0x00143071, "KV Used in Gain Calibration"},
    {0x00143072, "MA Used in Gain Calibration"},
    {0x002000AA, "Report Number (Retired)"},
    {0x00221527, "Wide Field Ophthalmic Photography  Threshold Quality Rating"},
    // A later edition turned this FD attribute into a code sequence of a new name.
    {0x006862F0, "View Orientation Modifier"},
};

// Rows read with one VR where the standard allows several, or that newer editions moved
// to VRs this program's readers do not expect.
struct VrRow {
    std::uint32_t tag;
    // Two letters and the closing zero, which the conversion to QString needs to find the end.
    char vr[3];
};
const VrRow kVrs[] = {
    {0x00189810, "US"}, {0x00221452, "US"},                     // US or SS
    {0x00143050, "OB"}, {0x00143070, "OB"}, {0x00143080, "OB"}, // OB or OW
};

// Puts the first letter in the high byte and the second in the low one: "US" becomes 0x5553. Text
// shorter than two characters gives 0, and anything after the second character is ignored.
std::uint16_t packVr(const QString &vr)
{
    if (vr.size() < 2)
        return 0;
    return std::uint16_t((vr.at(0).toLatin1() << 8) | vr.at(1).toLatin1());
}

// Text that is not a hexadecimal number gives 0 without any notice, so a mistyped table item ends
// up as tag or element 0.
std::uint32_t hex(const QString &text)
{
    return text.toUInt(nullptr, 16);
}

std::set<std::uint32_t> retiredTags()
{
    std::set<std::uint32_t> out;
    // The list is one string joined from several literals. Each literal but the last must end with
    // a blank, or its final tag would run into the first one of the next.
    for (const QString &item : QString::fromLatin1(kRetired).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const std::uint32_t first = hex(item.left(8));
        // "0040A020-A024" starts at 0x0040A020; the group half 0x00400000 joined with 0xA024 gives
        // the end 0x0040A024, five tags in all. Since the end takes its group from the start, a
        // run cannot cross into another group.
        const std::uint32_t last = item.size() > 8 ? (first & 0xFFFF0000) | hex(item.mid(9)) : first;
        for (std::uint32_t t = first; t <= last; ++t)
            out.insert(t);
    }
    return out;
}

} // namespace

// Returns the rows in the order of kGroups. The exceptions are first turned into lookups by tag,
// then each listed element is expanded and corrected. The corrections build on each other, so
// their order matters: standard row, multiplicity with its VR, single VR, OL, retired suffix,
// fixed name.
std::vector<_DICOM_TAG_ENTRY_> DicomDictionaryRows()
{
    struct Vm {
        std::uint32_t min, max, step;
        std::uint16_t vr;
    };
    std::map<std::uint32_t, Vm> vms;
    for (const VmRows &block : kVmRows) {
        // The first eight characters are the tag and the next two the VR.
        for (const QString &row : QString::fromLatin1(block.rows).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            vms[hex(row.left(8))] = {block.vmMin, block.vmMax, block.vmStep, packVr(row.mid(8, 2))};
    }
    std::map<std::uint32_t, QString> names;
    for (const NamedRow &row : kNames)
        names[row.tag] = QString::fromLatin1(row.name);
    std::map<std::uint32_t, std::uint16_t> vrs;
    for (const VrRow &row : kVrs)
        vrs[row.tag] = packVr(QString::fromLatin1(row.vr));
    const std::set<std::uint32_t> retired = retiredTags();

    std::vector<_DICOM_TAG_ENTRY_> rows;
    for (const GroupRows &group : kGroups) {
        for (const QString &run : QString::fromLatin1(group.elements).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Without a "-" the split leaves a single part, so front and back are the same and a
            // lone element becomes a run of one.
            const QStringList ends = run.split(QLatin1Char('-'));
            const std::uint32_t first = hex(ends.front());
            const std::uint32_t last = hex(ends.back());
            // The counter is wider than the 16-bit element number; in 16 bits a run ending at FFFF
            // would wrap to 0 and never finish.
            for (std::uint32_t element = first; element <= last; ++element) {
                _DICOM_TAG_ENTRY_ row;
                // Group in the upper half, element in the lower: 0x0008 and 0x0015 give
                // 0x00080015.
                row.tag = (std::uint32_t(group.group) << 16) | element;
                const auto standard = DicomDictionary::standardRow(row.tag);
                // Where the standard's row is not found, the VR can still come from the tables
                // below and the name from kNames.
                if (standard) {
                    row.name = standard->name;
                    row.vr = packVr(standard->vr);
                }
                // The rows that are not listed with another multiplicity take one value.
                row.vmMin = row.vmMax = row.vmStep = 1;
                // Replaces the multiplicity of one set just above, and the VR along with it.
                if (const auto it = vms.find(row.tag); it != vms.end()) {
                    row.vmMin = it->second.min;
                    row.vmMax = it->second.max;
                    row.vmStep = it->second.step;
                    row.vr = it->second.vr;
                }
                // Comes after the multiplicity rows, so a VR listed in kVrs has the last word over
                // both earlier sources.
                if (const auto it = vrs.find(row.tag); it != vrs.end())
                    row.vr = it->second;
                // OL is turned into UL wherever it came from, which is why this stands after the
                // VR corrections.
                if (row.vr == packVr(QStringLiteral("OL")))
                    row.vr = packVr(QStringLiteral("UL"));
                if (retired.count(row.tag))
                    row.name += QStringLiteral(" (Retired)");
                // Must follow the suffix, so that a fixed name stays exactly as listed.
                if (const auto it = names.find(row.tag); it != names.end())
                    row.name = it->second;
                // This only reports the gap; the row is still added, with its empty name.
                if (row.name.isEmpty())
                    qCWarning(lcDicomTables) << "no standard name for tag" << Qt::hex << row.tag;
                rows.push_back(row);
            }
        }
    }
    return rows;
}

bool BuildDicomDictionary()
{
    // Keyed by tag so that a repeated row replaces the earlier one.
    std::map<std::uint32_t, std::unique_ptr<_DICOM_TAG_ENTRY_>> work;
    // In C++17 the right side of an assignment runs first, so row.tag is read after the row has
    // been moved from. This works as long as the tag is a plain number, which a move leaves
    // unchanged.
    for (_DICOM_TAG_ENTRY_ &row : DicomDictionaryRows())
        work[row.tag] = std::make_unique<_DICOM_TAG_ENTRY_>(std::move(row));
    // The rows are complete before the shared dictionary is touched, and the reset has to precede
    // the inserts. Calling the function again therefore starts afresh instead of adding to the
    // previous run.
    DicomDictionary::resetToDefault();
    for (const auto &[tag, row] : work) {
        platform::dicom::TagEntry entry;
        entry.tag = row->tag;
        // DicomDictionaryRows does not set the mask, so this passes on whatever a new
        // _DICOM_TAG_ENTRY_ starts with.
        entry.mask = row->mask;
        entry.name = row->name;
        entry.vr = row->vr;
        entry.vmMin = row->vmMin;
        entry.vmMax = row->vmMax;
        entry.vmStep = row->vmStep;
        // A refused tag is noted at debug level and the remaining rows still go in; the function's
        // result does not reflect it.
        if (!DicomDictionary::insert(entry))
            qCDebug(lcDicomTables) << "dictionary refused tag" << Qt::hex << tag;
    }
    return true;
}
