/*
 * Turns SOP class UIDs, VR codes, object kinds and network event codes into display texts, and
 * finds per-frame geometry elements. The two tables are statics inside accessors of the unnamed
 * namespace: a loader fills one through a writable reference, and the public getter returns the
 * same object as const. A getter does not load, so its table is empty until the loader has run. No
 * lock guards the filling, so it must finish before other threads read.
 */
#include "dicom/dicom_tables.h"

// Local
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/dicom_dictionary.h"
#include "platform/dicom/sop_class.h"

namespace {

// The static is built on the first call, so the map exists however early a loader or getter runs.
// Each call returns the same object.
QHash<QString, QString> &modalityMap()
{
    static QHash<QString, QString> map;
    return map;
}

std::map<int, QString> &networkTexts()
{
    static std::map<int, QString> texts;
    return texts;
}

} // namespace

const QHash<QString, QString> &SopClassModalityMap()
{
    return modalityMap();
}

void LoadSopClassModalityMap()
{
    QHash<QString, QString> &map = modalityMap();
    if (!map.isEmpty())
        return;
    // One abbreviation for several SOP classes; suffixes holds the last parts of their UIDs,
    // separated by single blanks.
    struct Group {
        const char *abbreviation;
        const char *suffixes;
    };
    // The row "CT" with "2 2.1 2.2" becomes three map entries that share the value "CT". The last
    // row stores an empty text, so its UIDs are present in the map but name no modality.
    static const Group groups[] = {
        {"CR", "1"},
        {"DX", "1.1 1.1.1 1.2 1.2.1"},
        {"IO", "1.3 1.3.1"},
        {"CT", "2 2.1 2.2"},
        {"US", "3.1 6.1 6.2"},
        {"MR", "4 4.1 4.2 4.3 4.4"},
        {"SC", "7 7.1 7.2 7.3 7.4"},
        {"ECG", "9.1.1 9.1.2 9.1.3"},
        {"WAV", "9.2.1 9.3.1 9.4.1 9.4.2 9.5.1 9.6.1"},
        {"PR", "11.1 11.2 11.3 11.4 11.5"},
        {"XA", "12.1 12.1.1 13.1.1 13.1.2"},
        {"RF", "12.2 12.2.1"},
        {"MG", "13.1.3"},
        {"NM", "20"},
        {"ES", "77.1.1 77.1.1.1"},
        {"LEN", "78.1"},
        {"AR", "78.2"},
        {"KER", "78.3"},
        {"SRF", "78.4"},
        {"VA", "78.5"},
        {"SR", "88.11 88.22 88.33 88.34 88.35 88.50 88.65 88.67 88.68 88.69 88.70"},
        {"KO", "88.59"},
        {"PDF", "104.1"},
        {"CDA", "104.2"},
        {"PET", "128 128.1 130"},
        {"RT", "481.1 481.2 481.3 481.4 481.5 481.6 481.7 481.8 481.9"},
        {"", "88.40 131"},
    };
    const QString prefix = QStringLiteral("1.2.840.10008.5.1.4.1.1.");
    for (const Group &group : groups) {
        // The split keeps empty parts, so a doubled blank in a row would add the bare prefix as a
        // key. A suffix listed in two rows would keep the abbreviation of the later one.
        for (const QString &suffix : QString::fromLatin1(group.suffixes).split(QLatin1Char(' ')))
            map.insert(prefix + suffix, QString::fromLatin1(group.abbreviation));
    }
}

QString GetVrName(std::uint16_t vr)
{
    static const char *const names[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL",
                                        "IS", "LO", "LT", "OB", "OF", "OW", "PN", "SH", "SL",
                                        "SQ", "SS", "ST", "TM", "UI", "UL", "UN", "US", "UT"};
    for (const char *name : names) {
        // Building the code from the letters with makeVr keeps this comparison tied to the way VR
        // codes are packed elsewhere.
        if (platform::dicom::makeVr(name[0], name[1]) == vr)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("Unknown");
}

std::int32_t GetObjectKindFromSopClass(const QString &sopClassUid)
{
    return platform::dicom::objectKindFromSopClass(sopClassUid);
}

// Image kinds have no case here and get "Unknown", the same text as a kind that is not recognised.
QString GetObjectKindShortName(std::int32_t kind)
{
    switch (kind) {
    case platform::dicom::ObjectKindStructuredReport:
        return QStringLiteral("SR");
    case platform::dicom::ObjectKindMpegVideo:
        return QStringLiteral("MOVIE");
    case platform::dicom::ObjectKindPdf:
        return QStringLiteral("PDF");
    case platform::dicom::ObjectKindKeyObject:
        return QStringLiteral("KO");
    case platform::dicom::ObjectKindPresentationState:
        return QStringLiteral("PS");
    default:
        return QStringLiteral("Unknown");
    }
}

QString GetObjectKindLongName(std::int32_t kind)
{
    switch (kind) {
    case platform::dicom::ObjectKindStructuredReport:
        return QStringLiteral("Structured Report");
    case platform::dicom::ObjectKindMpegVideo:
        return QStringLiteral("MPEG 2/4 Video");
    case platform::dicom::ObjectKindPdf:
        return QStringLiteral("Portable Document Format");
    case platform::dicom::ObjectKindKeyObject:
        return QStringLiteral("Key Object");
    case platform::dicom::ObjectKindPresentationState:
        return QStringLiteral("Presentation State");
    case platform::dicom::ObjectKindEcg:
        return QStringLiteral("Echocardiography");
    default:
        return QStringLiteral("Unknown Object");
    }
}

QString GetSopClassKindName(const QString &sopClassUid)
{
    const std::optional<QString> name = platform::dicom::DicomDictionary::uidName(sopClassUid);
    // A name that is missing and one made only of blanks are treated alike, so the caller always
    // gets a text to show.
    if (!name || name->trimmed().isEmpty())
        return GetObjectKindLongName(platform::dicom::ObjectKindUnknown);
    QString kind = name->trimmed();
    const QLatin1String storage(" Storage");
    // "CT Image Storage" loses its last 8 characters and becomes "CT Image". A name with words
    // after "Storage", such as one ending in "Storage - For Presentation", stays whole.
    if (kind.endsWith(storage) && kind.size() > storage.size())
        kind.chop(storage.size());
    return kind;
}

platform::dicom::Element *FindPerFrameImagePosition(const platform::dicom::DicomDataSet *dataSet, int frameIndex)
{
    if (!dataSet)
        return nullptr;
    // Tags are packed with the group in the high 16 bits: the first is the sequence (0020,9113)
    // that holds the position, the second the position itself.
    return dataSet->findFunctionalGroupElement(frameIndex, 0x00209113, 0x00200032);
}

platform::dicom::Element *FindPerFrameImageOrientation(const platform::dicom::DicomDataSet *dataSet, int frameIndex)
{
    if (!dataSet)
        return nullptr;
    // Same search as for the position, but orientation sits in a sequence of its own, (0020,9116).
    return dataSet->findFunctionalGroupElement(frameIndex, 0x00209116, 0x00200037);
}

const std::map<int, QString> &DicomNetworkLogTexts()
{
    return networkTexts();
}

void LoadDicomNetworkLogTexts()
{
    std::map<int, QString> &texts = networkTexts();
    // 1001 is the first code written below, so its presence shows that the table was filled
    // before.
    if (texts.count(1001))
        return;
    // The code of a text is its place in this list plus 1001, so a row inserted or removed in the
    // middle shifts all later codes. A code without a text needs a nullptr to hold its place.
    static const char *const rows[] = {
        "DICOM Object Created.",
        "DICOM Object Destroyed.",
        "Connection Succeeded.",
        "Connection Failed.",
        "Connection Closed.",
        "Sending Association Request.",
        "Sending Association Accept.",
        "Sending Association Reject.",
        "Receiving Association Request.",
        "Receiving Association Accept.",
        "Receiving Association Reject.",
        "Receiving C-ECHO Request.",
        "Receiving C-ECHO Response.",
        "Sending C-STORE Request.",
        "Sending C-STORE Response.",
        "Receiving C-STORE Request.",
        "Receiving C-STORE Response.",
        "Receiving C-FIND Request.",
        "Receiving C-FIND Response.",
        "Receiving C-GET Request.",
        "Receiving C-GET Response.",
        "Receiving C-MOVE Request.",
        "Receiving C-MOVE Response.",
        "Receiving C-CANCEL Request.",
        "Sending Release Request.",
        "Sending Release Response.",
        nullptr, // 1027 has no text
        "Receiving Release Response.",
        "Film Session Created.",
        "Film Session Creation Failed.",
        "Film Session Deleted.",
        "Film Box Created.",
        "Film Box Creation Failed.",
        "Film Box Deleted.",
        "Image Box Updated.",
        "Image Box Update Failed.",
        "Image Box Freed.",
        "Film Box Printed.",
        "Film Box Print has Failed.",
    };
    int code = 1001;
    for (const char *text : rows) {
        if (text)
            texts[code] = QString::fromLatin1(text);
        // Counts on for a nullptr row too: 1027 gets no entry, and the next text still lands on
        // 1028.
        ++code;
    }
}
