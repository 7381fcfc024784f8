/*
 * Turns a DICOM file into a flat list of display rows linked by parent indexes. FillFromFile
 * clears the old results, loads the data set and lets WalkDataSet visit its nodes in file order;
 * AddElementRow formats each node and appends its row. The size text and Study Instance UID are
 * then read from the same loaded data set. Text decoders are kept from row to row and live until
 * Clear.
 */
#include "dicom/dicom_header_rows.h"

// Qt
#include <QHash>

// Std
#include <algorithm>
#include <map>
#include <utility>

// Local
#include "dicom/dicom_tables.h"
#include "dicom/element_value_format.h"
#include "model/my_dicom_ds.h"
#include "platform/dicom/dicom_dictionary.h"
#include "platform/dicom/header_walk.h"
#include "platform/dicom/text_decoder.h"

using platform::dicom::DicomDataSet;
using platform::dicom::Element;
using platform::dicom::Tag;
using platform::dicom::TextDecoder;

namespace {

// An absent element, an empty value and a failed read all give 0, the same as a stored zero, so
// callers can treat 0 as "not known".
std::uint16_t firstShortValue(const DicomDataSet &dataSet, Tag tag)
{
    const Element *e = dataSet.findFirst(nullptr, tag, true);
    if (!e || DicomDataSet::valueLength(e) == 0)
        return 0;
    const auto values = dataSet.shortValues(e, 0, 1);
    return values ? values->front() : 0;
}

} // namespace

// One decoder per character-set value met in the file; selecting a set is the costly part.
struct DicomHeaderRows::Decoders {
    std::map<QByteArray, std::unique_ptr<TextDecoder>> byValue;

    const TextDecoder *forValue(const QByteArray &value)
    {
        // operator[] adds an empty pointer for a value not met before, which is then filled. The
        // map keeps ownership, so the returned decoder is good only until Clear replaces the
        // Decoders object.
        std::unique_ptr<TextDecoder> &decoder = byValue[value];
        if (!decoder)
            decoder = std::make_unique<TextDecoder>(value);
        return decoder.get();
    }
};

// Inside this member, Tag is the column text, not the platform's tag type.
QString CMyDicomHeaderInfoItem::Field(int column) const
{
    switch (column) {
    case 0:
        return Tag;
    case 1:
        return AttributeName;
    case 2:
        return VR;
    case 3:
        return VM;
    case 4:
        return Length;
    case 5:
        return Value;
    default:
        return {};
    }
}

DicomHeaderRows::DicomHeaderRows()
    : m_decoders(std::make_unique<Decoders>())
{ }

// Defined here because the unique_ptr needs the complete Decoders type to destroy it, and the
// header only declares that type.
DicomHeaderRows::~DicomHeaderRows() = default;

void DicomHeaderRows::Clear()
{
    m_rows.clear();
    m_decoders = std::make_unique<Decoders>();
    m_filePath.clear();
    m_sizeText.clear();
    m_studyInstanceUid.clear();
    m_failure = DicomDataSet::Failure::None;
}

std::vector<CMyDicomHeaderInfoItem> DicomHeaderRows::TakeRows()
{
    // Leaves an empty list behind; the path, size text and Study Instance UID stay readable.
    return std::exchange(m_rows, {});
}

bool DicomHeaderRows::FillFromFile(const QString &path)
{
    Clear();
    m_filePath = path;
    // An empty path gives false while the failure stays None, since no load was tried.
    if (path.isEmpty())
        return false;
    DicomDataSet dataSet;
    if (dataSet.load(path) != DicomDataSet::Ok) {
        m_failure = dataSet.failure();
        return false;
    }
    WalkDataSet(dataSet, platform::dicom::firstHeaderElement(dataSet));

    const unsigned rows = firstShortValue(dataSet, 0x00280010);
    const unsigned columns = firstShortValue(dataSet, 0x00280011);
    const unsigned bitsStored = firstShortValue(dataSet, 0x00280101);
    const unsigned samples = firstShortValue(dataSet, 0x00280002);
    // Samples per Pixel only has to be present; it is not part of the text. Rows 512, Columns 640
    // and Bits Stored 12 give "640 Widths x 512 Heights x 12 Bits".
    if (rows && columns && bitsStored && samples)
        m_sizeText = QString::asprintf("%u Widths x %u Heights x %u Bits", columns, rows, bitsStored);

    if (const Element *uid = dataSet.findFirst(nullptr, 0x0020000D, false)) {
        if (const auto values = dataSet.stringValues(uid, 0, 1))
            m_studyInstanceUid = QString::fromLatin1(values->front());
    }
    return true;
}

void DicomHeaderRows::WalkDataSet(const DicomDataSet &dataSet, const Element *first)
{
    // Only nodes that hold others are entered, since a leaf is never looked up as a parent. For a
    // top-level sequence at row 5, its item at row 6 and an element at row 7, the parents are -1,
    // 5 and 6. This relies on the walk reaching a parent before its children.
    QHash<const Element *, int> rowOfNode;
    for (const Element *e = first; e; e = platform::dicom::nextHeaderElement(dataSet, e)) {
        const int parentRow = rowOfNode.value(dataSet.parent(e), -1);
        const bool leaf = dataSet.firstChild(e) == nullptr;
        const int row = AddElementRow(dataSet, e, parentRow, leaf);
        if (!leaf)
            rowOfNode.insert(e, row);
    }
}

int DicomHeaderRows::AddElementRow(const DicomDataSet &dataSet, const Element *element, int parentRow, bool leaf)
{
    CMyDicomHeaderInfoItem row;
    const Tag tag = DicomDataSet::tag(element);
    row.TagCode = tag;
    // The high 16 bits are the group and the low 16 the element: 0x0020000D becomes "(0020,000D)".
    row.Tag = QString::asprintf("(%04X,%04X)", unsigned(tag >> 16), unsigned(tag & 0xFFFF));
    const std::optional<platform::dicom::TagEntry> entry = platform::dicom::DicomDictionary::find(tag);
    // The fallback name goes to every tag the dictionary does not find, whatever its group.
    row.AttributeName = entry ? entry->name : QStringLiteral("Private Tag");
    const platform::dicom::VrCode vr = platform::dicom::listedVr(element);
    row.VR = GetVrName(vr);

    ElementValue value;
    value.tag = tag;
    value.vr = vr;
    value.length = DicomDataSet::valueLength(element);
    value.count = platform::dicom::valueMultiplicity(element);
    if (value.count != 0 && value.count != platform::dicom::kUndefinedLength)
        row.VM = QString::number(value.count);
    if (value.length != 0 && value.length != platform::dicom::kUndefinedLength)
        row.Length = QString::number(value.length);
    // The Value column stays empty when the element has no values or when rawValueUpTo returns
    // nothing.
    if (value.count != 0) {
        if (auto raw = platform::dicom::rawValueUpTo(dataSet, element, kMaxShownValueLength)) {
            value.raw = std::move(*raw);
            // Stays null for VRs that need no character set, which spares them the lookup of the
            // declared one.
            const TextDecoder *decoder = nullptr;
            if (IsDecodedTextVr(vr)) {
                const std::optional<QByteArray> declared = platform::dicom::characterSetOf(dataSet, element);
                decoder = m_decoders->forValue(declared ? *declared : CharacterSetValue(GetDefaultCharacterSet()));
            }
            row.Value = FormatElementValue(value, decoder);
        }
    }

    row.Leaf = leaf ? 1 : 0;
    // The depth is taken from the parent's finished row, so the parent must have been appended
    // first. An index outside the list leaves the row at the top level with depth 0.
    if (parentRow >= 0 && parentRow < int(m_rows.size())) {
        row.Parent = parentRow;
        row.Depth = m_rows[parentRow].Depth + 1;
    }
    m_rows.push_back(std::move(row));
    return int(m_rows.size()) - 1;
}

bool DicomHeaderRows::IsInstanceUidTag(Tag tag)
{
    static constexpr Tag kTags[] = {
        0x00001000, 0x00001001, 0x00020003, 0x00041510, 0x00041511, 0x00041512, 0x0004151A,
        0x00080018, 0x00080058, 0x00081155, 0x00081195, 0x0020000D, 0x0020000E, 0x00200052,
        0x00200200, 0x00200242, 0x00209312, 0x00209313, 0x00640003, 0x30060024, 0x300600C2,
    };
    return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}
