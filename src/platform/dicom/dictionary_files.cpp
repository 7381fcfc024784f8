#include "platform/dicom/dictionary_files.h"

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcvr.h>

// Qt
#include <QFile>

// Local
#include "platform/regular_file.h"

#include <algorithm>
#include <unordered_map>

namespace platform::dicom {

namespace {

using Row = DictionaryFileRow;

constexpr char kFieldSeparator = '\t';
constexpr char kCommentMark = '#';
// DCMTK reads a line in pieces of at most this many bytes, its line break included.
constexpr size_t kLinePiece = DCM_MAXDICTLINESIZE - 1;
// The shipped files are a few hundred kilobytes.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// The blanks of the C locale; the text is ASCII (checked first), where every locale agrees.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view withoutTrailingBlanks(std::string_view s)
{
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// DCMTK takes every blank out of a field, inside it too.
std::string withoutBlanks(std::string_view s)
{
    size_t at = 0;
    while (at < s.size() && !isBlank(s[at]))
        ++at;
    if (at == s.size())
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (const char c : s)
        if (!isBlank(c))
            out += c;
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One to four hexadecimal digits, nothing else: DCMTK's scanf would also take a sign, a "0x" or
// trailing letters, which only a damaged file holds.
bool parseHex(std::string_view s, std::uint16_t &value)
{
    if (s.empty() || s.size() > 4)
        return false;
    unsigned v = 0;
    for (const char c : s) {
        const int digit = hexValue(c);
        if (digit < 0)
            return false;
        v = v * 16 + unsigned(digit);
    }
    value = std::uint16_t(v);
    return true;
}

// "gggg"; "gggg-hhhh", the even numbers from gggg to hhhh; "gggg-r-hhhh", r 'o' for the odd ones,
// 'e' for the even ones, 'u' for all.
bool parseTagPart(std::string_view s, std::uint16_t &low, std::uint16_t &high, Row::Range &range)
{
    const size_t first = s.find('-');
    if (first == std::string_view::npos) {
        range = Row::Range::Unspecified;
        if (!parseHex(s, low))
            return false;
        high = low;
        return true;
    }
    const size_t second = s.find('-', first + 1);
    if (second == std::string_view::npos) {
        range = Row::Range::Even;
        return parseHex(s.substr(0, first), low) && parseHex(s.substr(first + 1), high);
    }
    if (second != first + 2)
        return false;
    switch (s[first + 1]) {
    case 'o':
    case 'O':
        range = Row::Range::Odd;
        break;
    case 'e':
    case 'E':
        range = Row::Range::Even;
        break;
    case 'u':
    case 'U':
        range = Row::Range::Unspecified;
        break;
    default:
        return false;
    }
    return parseHex(s.substr(0, first), low) && parseHex(s.substr(second + 1), high);
}

// "(gggg,eeee)" or "(gggg,"creator",ee)", each part as parseTagPart reads it. The creator is
// taken as written; anywhere else a blank is refused (DCMTK would take it out).
bool parseTag(std::string_view s, Row &row)
{
    if (s.size() < 5 || s.front() != '(' || s.back() != ')')
        return false;
    s = s.substr(1, s.size() - 2);
    const size_t comma = s.find(',');
    if (comma == std::string_view::npos)
        return false;
    const std::string_view group = s.substr(0, comma);
    std::string_view element = s.substr(comma + 1);
    if (!element.empty() && element.front() == '"') {
        const size_t close = element.find('"', 1);
        if (close == std::string_view::npos || close + 1 >= element.size() || element[close + 1] != ',')
            return false;
        row.privateCreator = std::string(element.substr(1, close - 1));
        element = element.substr(close + 2);
    }
    if (element.find(')') != std::string_view::npos)
        return false;
    return parseTagPart(group, row.group, row.upperGroup, row.groupRange)
        && parseTagPart(element, row.element, row.upperElement, row.elementRange);
}

// Up to nine decimal digits, no sign.
bool parseCount(std::string_view s, size_t &at, int &value)
{
    const size_t start = at;
    int v = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - start < 9)
        v = v * 10 + (s[at++] - '0');
    if (at == start || (at < s.size() && s[at] >= '0' && s[at] <= '9'))
        return false;
    value = v;
    return true;
}

bool isAnyNumber(std::string_view s, size_t at)
{
    return at + 1 == s.size() && (s[at] == 'n' || s[at] == 'N');
}

// "k", "k-m", "k-n" and "n" (from 1), and "kn" and "k-mn" (read as "k-n").
bool parseVm(std::string_view s, int &vmMin, int &vmMax)
{
    if (isAnyNumber(s, 0)) {
        vmMin = 1;
        vmMax = DcmVariableVM;
        return true;
    }
    size_t at = 0;
    int low = 0;
    if (!parseCount(s, at, low))
        return false;
    vmMin = low;
    if (at == s.size()) {
        vmMax = low;
        return true;
    }
    if (isAnyNumber(s, at)) {
        vmMax = DcmVariableVM;
        return true;
    }
    if (s[at++] != '-')
        return false;
    if (isAnyNumber(s, at)) {
        vmMax = DcmVariableVM;
        return true;
    }
    int high = 0;
    if (!parseCount(s, at, high))
        return false;
    if (at == s.size()) {
        vmMax = high;
        return true;
    }
    if (isAnyNumber(s, at)) {
        vmMax = DcmVariableVM;
        return true;
    }
    return false;
}

DcmDictRangeRestriction toolkitRange(Row::Range range)
{
    switch (range) {
    case Row::Range::Odd:
        return DcmDictRange_Odd;
    case Row::Range::Even:
        return DcmDictRange_Even;
    case Row::Range::Unspecified:
        break;
    }
    return DcmDictRange_Unspecified;
}

// The VRs a file names, each looked up once.
class VrNames
{
public:
    DcmEVR find(const std::string &name)
    {
        const auto it = m_known.find(name);
        if (it != m_known.end())
            return it->second;
        const DcmEVR vr = DcmVR(name.c_str()).getEVR();
        m_known.emplace(name, vr);
        return vr;
    }

private:
    std::unordered_map<std::string, DcmEVR> m_known;
};

} // namespace

std::optional<std::vector<DictionaryFileRow>> ParseDictionaryText(std::string_view text)
{
    for (const char c : text)
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt;
    VrNames vrs;
    std::vector<Row> rows;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t lineEnd = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, lineEnd - pos);
        const bool lastWithoutBreak = lineEnd == text.size();
        pos = lineEnd + 1;
        if (line.size() + (lastWithoutBreak ? 0 : 1) > kLinePiece)
            return std::nullopt;
        line = withoutTrailingBlanks(line);
        size_t first = 0;
        while (first < line.size() && isBlank(line[first]))
            ++first;
        if (first == line.size() || line[first] == kCommentMark)
            continue;

        std::string_view fields[5];
        int count = 0;
        for (size_t start = 0;;) {
            if (count == 5)
                return std::nullopt; // a sixth field: DCMTK refuses the line
            const size_t tab = line.find(kFieldSeparator, start);
            fields[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
        if (count < 3)
            return std::nullopt;

        Row row;
        if (!parseTag(fields[0], row))
            return std::nullopt;
        row.vr = withoutBlanks(fields[1]);
        if (row.vr.empty() || vrs.find(row.vr) == EVR_UNKNOWN)
            return std::nullopt;
        row.name = withoutBlanks(fields[2]);
        if (count >= 4 && !parseVm(withoutBlanks(fields[3]), row.vmMin, row.vmMax))
            return std::nullopt;
        if (count == 5)
            row.version = withoutBlanks(fields[4]);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool LoadDictionaryFile(DcmDataDictionary &dict, const char *path)
{
    QByteArray text;
    std::optional<std::vector<Row>> rows;
    if (platform::readRegularFile(QFile::decodeName(path), kMaxFileBytes, &text))
        rows = ParseDictionaryText(std::string_view(text.constData(), size_t(text.size())));
    if (!rows)
        return dict.loadDictionary(path, OFTrue);
    VrNames vrs;
    for (const Row &row : *rows) {
        auto *entry = new DcmDictEntry(row.group, row.element, row.upperGroup, row.upperElement,
                                       DcmVR(vrs.find(row.vr)), row.name.c_str(), row.vmMin, row.vmMax,
                                       row.version.c_str(), OFTrue,
                                       row.privateCreator.empty() ? nullptr : row.privateCreator.c_str());
        entry->setGroupRangeRestriction(toolkitRange(row.groupRange));
        entry->setElementRangeRestriction(toolkitRange(row.elementRange));
        dict.addEntry(entry);
    }
    return true;
}

} // namespace platform::dicom
