/*
 * Renders the element values of a DICOM data set as display text and writes text back, working
 * from a cursor that marks the current element. Reads search from the cursor first and then
 * without a starting point; writes move the cursor to the element they touch. Text is decoded with
 * the character set of the nearest enclosing item that declares one, else with that of the data
 * set, else with the process-wide default. The detected set and its decoders are built on first
 * use and kept until a load, a reset or a write to Specific Character Set drops them.
 */
#include "model/my_dicom_ds.h"

// Qt
#include <QLoggingCategory>

// Local
#include "platform/dicom/dicom_dictionary.h"
#include "platform/dicom/text_decoder.h"

#include <atomic>

using platform::dicom::DicomDataSet;
using platform::dicom::Element;
using platform::dicom::makeVr;
using platform::dicom::TextDecoder;

namespace {

Q_LOGGING_CATEGORY(lcModel, "zavrix.model")

std::atomic<int> g_defaultCharacterSet{-1};

// Longer values render as empty text rather than being cut; a value of exactly 1024 bytes is still
// shown.
constexpr std::uint32_t kMaxRenderedLength = 1024;
// Group in the upper 16 bits, element in the lower: (0008,0005).
constexpr platform::dicom::Tag kSpecificCharacterSet = 0x00080005;

// A row's position is its character-set index. CharacterSetToCodePage, trimDecoded and
// SetValueText use literal indices, so rows must not be reordered without changing those too.
struct CharacterSetRow {
    const char *terms[2];   // the ISO 2022 form first
    const char *escape;     // escape sequence of the set
    // A leading backslash leaves the first value empty, which means the default repertoire as base
    // with the named set as extension. Looking a value up again need not give the same row: the
    // value of row 14 names IR 87 first and leads to 13.
    const char *value;      // Specific Character Set value that selects it
};

// Indexed by character-set index.
const CharacterSetRow kCharacterSets[kCharacterSetCount] = {
    {{"ISO 2022 IR 6", "ISO_IR 6"}, "\x1B\x28\x42", ""},
    {{"ISO 2022 IR 100", "ISO_IR 100"}, "\x1B\x2D\x41", "ISO_IR 100"},
    {{"ISO 2022 IR 101", "ISO_IR 101"}, "\x1B\x2D\x42", "ISO_IR 101"},
    {{"ISO 2022 IR 109", "ISO_IR 109"}, "\x1B\x2D\x43", "ISO_IR 109"},
    {{"ISO 2022 IR 110", "ISO_IR 110"}, "\x1B\x2D\x44", "ISO_IR 110"},
    {{"ISO 2022 IR 144", "ISO_IR 144"}, "\x1B\x2D\x4C", "ISO_IR 144"},
    {{"ISO 2022 IR 127", "ISO_IR 127"}, "\x1B\x2D\x47", "ISO_IR 127"},
    {{"ISO 2022 IR 126", "ISO_IR 126"}, "\x1B\x2D\x46", "ISO_IR 126"},
    {{"ISO 2022 IR 138", "ISO_IR 138"}, "\x1B\x2D\x48", "ISO_IR 138"},
    {{"ISO 2022 IR 148", "ISO_IR 148"}, "\x1B\x2D\x4D", "ISO_IR 148"},
    {{"ISO 2022 IR 13", "ISO_IR 13"}, "\x1B\x29\x49", "ISO_IR 13"},
    {{"ISO 2022 IR 166", "ISO_IR 166"}, "\x1B\x2D\x54", "ISO_IR 166"},
    {{"ISO 2022 IR 14", "ISO_IR 14"}, "\x1B\x28\x4A", "ISO 2022 IR 13"},
    {{"ISO 2022 IR 87", "ISO_IR 87"}, "\x1B\x24\x42", "\\ISO 2022 IR 87"},
    {{"ISO 2022 IR 159", "ISO_IR 159"}, "\x1B\x24\x28\x44", "\\ISO 2022 IR 87\\ISO 2022 IR 159"},
    {{"ISO 2022 IR 149", "ISO_IR 149"}, "\x1B\x24\x29\x43", "\\ISO 2022 IR 149"},
    {{"ISO 2022 IR 192", "ISO_IR 192"}, "", "ISO_IR 192"},
    {{"GB18030", "GB18030"}, "", "GB18030"},
    {{"ISO 2022 IR 58", "ISO_IR 58"}, "\x1B\x24\x29\x41", "\\ISO 2022 IR 58"},
};

// Index of one defined term; -1 when it names no set this program knows, 0 for IR 6.
int indexOfTerm(const QByteArray &value)
{
    // Values may carry padding blanks, and lower-case spellings are accepted as well.
    const QByteArray term = value.trimmed().toUpper();
    if (term.isEmpty())
        return -1;
    for (int i = 0; i < kCharacterSetCount; ++i) {
        if (term == kCharacterSets[i].terms[0] || term == kCharacterSets[i].terms[1])
            return i;
    }
    return -1;
}

// The first value is the base set; with the default repertoire as base (empty or IR 6) the
// first extension names the text's set.
int indexOfValue(const QByteArray &characterSet)
{
    // For "\ISO 2022 IR 87" the parts are an empty one, giving -1, and IR 87, giving 13, which is
    // returned. For "ISO 2022 IR 6\ISO 2022 IR 149" the 0 is passed over and the result is 15.
    for (const QByteArray &value : characterSet.split('\\')) {
        const int index = indexOfTerm(value);
        // Index 0 must not end the search, or an extension after IR 6 would be missed.
        if (index > 0)
            return index;
        if (index < 0 && !value.trimmed().isEmpty())
            qCDebug(lcModel) << "unknown character set term" << value;
    }
    return 0;
}

// Folds every index outside the table into -1, the mark for no set chosen.
int clampIndex(int index)
{
    return index >= 0 && index < kCharacterSetCount ? index : -1;
}

bool isWhite(QChar c)
{
    return c.isSpace() || c == QChar(0);
}

// Texts under single-byte sets lose blanks at both ends; under sets whose leading bytes may
// belong to a character (Japanese, Chinese, UTF-8, GB18030) only the trailing padding goes.
QString trimDecoded(QString text, int index)
{
    qsizetype end = text.size();
    while (end > 0 && isWhite(text.at(end - 1)))
        --end;
    text.truncate(end);
    // Indices into kCharacterSets: 10, 12, 13 and 14 are Japanese, 16 is UTF-8, 17 is GB18030 and
    // 18 is Chinese IR 58. Extend this list when adding a row whose leading bytes may belong to a
    // character.
    const bool trailingOnly = index == 10 || index == 12 || index == 13 || index == 14 || index == 16
                              || index == 17 || index == 18;
    if (!trailingOnly) {
        qsizetype start = 0;
        while (start < text.size() && isWhite(text.at(start)))
            ++start;
        text.remove(0, start);
    }
    return text;
}

// Everything from the first zero byte on is dropped, so padding or leftovers behind a terminator
// never reach the decoder.
QByteArray upToZero(const QByteArray &bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// These VRs go through the character-set decoder. Dates, numbers and ages are also stored as
// characters, but renderValue formats them separately and SetValueText accepts them only in raw
// mode.
bool isTextVr(std::uint16_t vr)
{
    switch (vr) {
    case makeVr('A', 'E'): case makeVr('C', 'S'): case makeVr('L', 'O'): case makeVr('L', 'T'):
    case makeVr('P', 'N'): case makeVr('S', 'H'): case makeVr('S', 'T'): case makeVr('U', 'I'):
    case makeVr('U', 'T'): case makeVr('U', 'C'): case makeVr('U', 'R'):
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- process-wide helpers --------------------------------------------------------------------

void SetDefaultCharacterSet(int index)
{
    // An index out of range stores -1, which clears the default.
    g_defaultCharacterSet = clampIndex(index);
}

int GetDefaultCharacterSet()
{
    return g_defaultCharacterSet;
}

// Entries keep the table order, so a list position is a character-set index; sets without an
// escape sequence still hold a place, as an empty entry.
QList<QByteArray> BuildIso2022EscapeTable()
{
    QList<QByteArray> table;
    for (const CharacterSetRow &row : kCharacterSets)
        table.append(QByteArray(row.escape));
    return table;
}

// Rows 1 to 9 follow ISO 8859 parts 1 to 9, so index 1 gives 28591 (Latin-1) and 9 gives 28599.
// Other sets have no code page here and give -1.
int CharacterSetToCodePage(int index)
{
    return index >= 1 && index <= 9 ? 28590 + index : -1;
}

QByteArray CharacterSetValue(int index)
{
    return clampIndex(index) < 0 ? QByteArray() : QByteArray(kCharacterSets[index].value);
}

QString DecodeDicomText(const QByteArray &bytes, int characterSetIndex)
{
    // An unknown index, -1 included, is treated as the default repertoire, row 0.
    const int index = std::max(0, clampIndex(characterSetIndex));
    const TextDecoder decoder(CharacterSetValue(index));
    return trimDecoded(decoder.decode(upToZero(bytes)), index);
}

// ---- CMyDicomDS ----------------------------------------------------------------------------

CMyDicomDS::CMyDicomDS()
{
    ResetCursor();
}

CMyDicomDS::~CMyDicomDS()
{
    Reset();
}

int CMyDicomDS::LoadFile(const QString &path, int flags)
{
    Q_UNUSED(flags);
    m_filePath = path;
    // Loading replaces the content, so a cursor into the old content would dangle.
    m_cursorParent = m_current = nullptr;
    const int status = load(path);
    m_loaded = status == Ok;
    // Needed after a failed load too, because the cached character set and decoders were derived
    // from the previous content.
    ResetCursor();
    if (!m_loaded)
        qCDebug(lcModel) << "LoadFile failed:" << errorText();
    return status;
}

void CMyDicomDS::Reset()
{
    // The content goes first; ResetCursor then takes its first element from what remains, not from
    // elements about to be released.
    reset();
    m_loaded = false;
    ResetCursor();
}

void CMyDicomDS::ResetCursor()
{
    m_cursorParent = nullptr;
    m_current = nullptr;
    // -1 means not determined yet; GetCharacterSet works it out on the next request.
    m_characterSet = -1;
    m_decoder.reset();
    m_itemDecoders.clear();
    MoveToFirstElement();
    m_cursorReady = true;
}

void CMyDicomDS::MoveToFirstElement()
{
    SetCurrentElement(firstElement());
}

// A null element clears the current one but keeps m_cursorParent, so GetValueText does not take
// the cursor for unset and jump to the first element.
void CMyDicomDS::SetCurrentElement(Element *element)
{
    m_current = element;
    if (element)
        m_cursorParent = parent(element);
}

// The VR comes from the dictionary entry for the tag, not from an element in the data set;
// SetValueText takes 0 as an unknown tag.
std::uint16_t CMyDicomDS::GetTagVR(Tag tag)
{
    return platform::dicom::DicomDictionary::vrOf(tag);
}

// Tag 0 asks for the current element itself. An empty result can mean a missing element, an empty
// value or one that renderValue does not show.
QString CMyDicomDS::GetValueText(Tag tag)
{
    if (!m_cursorParent && !m_current)
        MoveToFirstElement();
    Element *element = nullptr;
    if (tag == 0) {
        element = m_current;
    } else {
        // The search from the cursor runs first, so its match wins over another element with the
        // same tag found by the wider search.
        element = findFirst(m_current, tag, true);
        if (!element)
            element = findFirst(nullptr, tag, false);
    }
    if (!element)
        return {};
    return renderValue(element);
}

// Borrows the cursor for one lookup and then puts the current element back, so callers can read
// beneath another element without losing their place.
QString CMyDicomDS::GetValueTextUnder(Tag tag, Element *element)
{
    Element *saved = m_current;
    m_current = element;
    const QString text = GetValueText(tag);
    m_current = saved;
    return text;
}

QString CMyDicomDS::renderValue(Element *element)
{
    const std::uint32_t length = valueLength(element);
    if (length == platform::dicom::kUndefinedLength || length > kMaxRenderedLength || valueCount(element) == 0)
        return {};
    const std::uint16_t vr = DicomDataSet::vr(element);
    const QString sep = QStringLiteral("\\");
    QStringList parts;
    if (isTextVr(vr)) {
        // Text is decoded as a whole rather than split into values, so backslashes between values
        // stay in the result.
        const auto raw = rawValue(element);
        if (!raw || raw->isEmpty())
            return {};
        // An item may declare a character set of its own for the elements it holds.
        for (Element *p = parent(element); p; p = parent(p)) {
            if (!isItem(p))
                continue;
            // The walk goes from the innermost item outwards, so the nearest declaration wins and
            // the data set's own set is used only when no enclosing item has one.
            Element *declared = findFirst(firstChild(p), kSpecificCharacterSet, true);
            if (!declared)
                continue;
            const QByteArray value = upToZero(rawValue(declared).value_or(QByteArray()));
            // Keyed by the declared value, so items that declare the same set share one decoder.
            std::unique_ptr<TextDecoder> &itemDecoder = m_itemDecoders[value];
            if (!itemDecoder)
                itemDecoder = std::make_unique<TextDecoder>(value);
            return trimDecoded(itemDecoder->decode(upToZero(*raw), vr), indexOfValue(value));
        }
        const int index = GetCharacterSet();
        return trimDecoded(decoder().decode(upToZero(*raw), vr), std::max(0, index));
    }
    switch (vr) {
    case makeVr('D', 'A'):
    case makeVr('D', 'T'):
    case makeVr('T', 'M'): {
        // Dates and times are shown as stored, with at most 260 bytes read and no character-set
        // decoding.
        const auto raw = rawValue(element);
        return raw ? QString::fromLatin1(upToZero(raw->left(260))).trimmed() : QString();
    }
    case makeVr('D', 'S'):
    case makeVr('F', 'D'):
    case makeVr('F', 'L'): {
        // Decimal strings are reformatted like binary floats, with six decimals: 0.5 shows as
        // 0.500000 and 1e-7 as 0.000000.
        const auto values = doubleValues(element);
        if (!values)
            return {};
        for (double v : *values)
            parts << QString::asprintf("%f", v);
        break;
    }
    case makeVr('I', 'S'):
    case makeVr('S', 'L'):
    case makeVr('U', 'L'): {
        const auto values = longValues(element);
        if (!values)
            return {};
        for (std::int64_t v : *values)
            parts << QString::number(v);
        break;
    }
    case makeVr('S', 'S'): {
        const auto values = shortValues(element);
        if (!values)
            return {};
        // The values arrive as unsigned 16-bit words; the cast restores the sign, so 0xFFFF shows
        // as -1.
        for (std::uint16_t v : *values)
            parts << QString::number(std::int16_t(v));
        break;
    }
    case makeVr('U', 'S'):
    case makeVr('O', 'W'): {
        const auto values = shortValues(element);
        if (!values)
            return {};
        for (std::uint16_t v : *values)
            parts << QString::number(v);
        break;
    }
    case makeVr('O', 'B'):
    case makeVr('U', 'N'): {
        const auto values = byteValues(element);
        if (!values)
            return {};
        // Two hex digits for each byte, so 0x0A and 0xFF show as 0A\FF.
        for (std::uint8_t v : *values)
            parts << QString::asprintf("%02X", v);
        break;
    }
    case makeVr('A', 'S'): {
        const auto values = ageValues(element);
        if (!values)
            return {};
        // The number is not padded: 45 with unit Y shows as 45Y, not 045Y.
        for (const platform::dicom::AgeValue &v : *values)
            parts << QString::asprintf("%u%c", unsigned(v.number), v.unit);
        break;
    }
    case makeVr('A', 'T'): {
        const auto values = longValues(element);
        if (!values)
            return {};
        // Group in upper-case hex, element in lower-case: 0x300A00B0 shows as 300A:00b0.
        for (std::int64_t v : *values)
            parts << QString::asprintf("%04X:%04x", unsigned(v >> 16) & 0xFFFF, unsigned(v) & 0xFFFF);
        break;
    }
    // VRs without a case above, sequences among them, have no text form here.
    default:
        return {};
    }
    return parts.join(sep);
}

// Supplies decoder() with the full stored value, extensions included, whereas GetCharacterSet
// reduces it to one index.
QByteArray CMyDicomDS::GetCharacterSetValue()
{
    if (Element *e = findFirst(nullptr, kSpecificCharacterSet, false)) {
        if (const auto raw = rawValue(e))
            return upToZero(*raw);
    }
    return CharacterSetValue(GetDefaultCharacterSet());
}

int CMyDicomDS::DetectCharacterSet()
{
    Element *e = findFirst(nullptr, kSpecificCharacterSet, false);
    // The process default applies only when the element is absent; one that is present but empty
    // gives 0, the default repertoire.
    if (!e) {
        const int fallback = GetDefaultCharacterSet();
        return fallback >= 0 ? fallback : 0;
    }
    const auto raw = rawValue(e);
    return raw ? indexOfValue(upToZero(*raw)) : 0;
}

// DetectCharacterSet never returns a negative index, so -1 stays free to mean that detection is
// still due.
int CMyDicomDS::GetCharacterSet()
{
    if (m_characterSet < 0)
        m_characterSet = DetectCharacterSet();
    return m_characterSet;
}

TextDecoder &CMyDicomDS::decoder()
{
    if (!m_decoder)
        m_decoder = std::make_unique<TextDecoder>(GetCharacterSetValue());
    return *m_decoder;
}

// Overwrites the element with this tag or inserts a new one. Returns 0 when stored, 214 when there
// is no text, no known VR or no element, 9 when a non-raw write meets a non-text VR, and 5 when
// the value is refused.
int CMyDicomDS::SetValueText(Tag tag, const QString *text, int count, bool raw)
{
    constexpr int kNoElement = 214;
    constexpr int kNotText = 9;
    constexpr int kRefused = 5;
    if (!text)
        return kNoElement;
    if (!m_cursorReady)
        ResetCursor();
    // The item tag bypasses the dictionary lookup and is given the sequence VR.
    const std::uint16_t vr = tag == platform::dicom::kItemTag ? makeVr('S', 'Q') : GetTagVR(tag);
    if (vr == 0)
        return kNoElement;
    Element *element = nullptr;
    Element *insertParent = nullptr;
    if (tag == platform::dicom::kItemTag) {
        // A new item goes into the sequence at the cursor.
        insertParent = m_current;
    } else {
        element = findFirst(m_current, tag, true);
        // With the cursor on an item the new element goes inside it; on any other element it
        // becomes a sibling, under the same parent.
        insertParent = m_current && isItem(m_current) ? m_current : (m_current ? parent(m_current) : nullptr);
    }
    if (!element)
        element = insertElement(insertParent, tag, vr);
    if (!element)
        return kNoElement;
    // The cursor follows the write, so the next call searches and inserts from this element.
    SetCurrentElement(element);

    bool stored = false;
    if (raw) {
        // Raw text carries bytes, one per character up to U+00FF.
        stored = setBinaryValue(element, text->toLatin1());
    } else {
        if (!isTextVr(vr))
            return kNotText;
        Q_UNUSED(count);
        // Index 16 is ISO_IR 192, which is UTF-8.
        const QByteArray bytes = GetCharacterSet() == 16 ? text->toUtf8() : text->toLatin1();
        stored = setStringValue(element, bytes);
    }
    if (tag == kSpecificCharacterSet) {
        // Texts written or read from now on follow the new set.
        m_characterSet = -1;
        // Clearing the index alone would not be enough, as the decoder keeps the character set it
        // was built with.
        m_decoder.reset();
        m_itemDecoders.clear();
    }
    return stored ? 0 : kRefused;
}
