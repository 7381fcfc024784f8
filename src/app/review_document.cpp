#include "review_document.h"

// std
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

// Qt
#include <QHash>
#include <QLoggingCategory>
#include <QStringDecoder>

// Local
#include "app/record_fields.h"

Q_DECLARE_LOGGING_CATEGORY(lcReviewFile)

namespace {

using Kind = ReviewDocument::Kind;

constexpr std::string_view kSeparator = "@%#$";
constexpr std::string_view kStatusName = "StudyStatus";
constexpr int kImageFieldCount = 7;

// Where a stretch of a line ends: a record of a list, a field. Neither UTF-8 nor Latin-1 spells
// these bytes with anything but themselves, so a line splits alike in its bytes and its text.
bool endsStretch(QChar c)
{
    return c == u';' || c == u'@';
}

QChar charAt(QByteArrayView line, qsizetype i)
{
    return QLatin1Char(line[i]);
}

QChar charAt(QStringView line, qsizetype i)
{
    return line[i];
}

// Calls `each` with every stretch of `line` and the character that ends it (none for the last).
template <typename Text, typename Each>
void forEachStretch(Text line, Each each)
{
    qsizetype begin = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (const QChar c = charAt(line, i); endsStretch(c)) {
            each(line.sliced(begin, i - begin), c);
            begin = i + 1;
        }
    }
    each(line.sliced(begin), QChar());
}

// UTF-8 when the bytes are, else Latin-1 (`*latin1` set), which keeps every byte as a character.
QString decodeStretch(QByteArrayView bytes, bool *latin1)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    *latin1 = utf8.hasError();
    return *latin1 ? QString::fromLatin1(bytes) : text;
}

QString decodeLine(QByteArrayView raw)
{
    return ReviewDocument::lineText(raw);
}

// The text after the line's first '=', trimmed.
QString valueOf(QByteArrayView raw)
{
    const QString text = decodeLine(raw);
    const qsizetype eq = text.indexOf(u'=');
    return eq < 0 ? QString() : text.mid(eq + 1).trimmed();
}

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Trims the blanks QString::trimmed trims in ASCII. False when a byte at either end lies outside
// ASCII: a wider blank (Latin-1's no-break space, UTF-8's ideographic space) may begin there, and
// only the decoded text tells.
bool trimAscii(const char *p, qsizetype &begin, qsizetype &end)
{
    while (begin < end && isBlank(p[begin]))
        ++begin;
    while (end > begin && isBlank(p[end - 1]))
        --end;
    return begin == end || (uchar(p[begin]) < 0x80 && uchar(p[end - 1]) < 0x80);
}

// A study or image key: the whole text a number (blanks around allowed), as recordfields::parseInt.
bool keyOf(std::string_view text, int *key)
{
    // Most keys are plain digits, which need no locale's number reader.
    size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() > at && text.size() - at <= 10) {
        qint64 value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            value = value * 10 + (text[at] - '0');
        if (text[0] == '-')
            value = -value;
        if (at == text.size() && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            *key = int(value);
            return true;
        }
    }
    bool ok = false;
    const int value = QByteArrayView(text.data(), qsizetype(text.size())).trimmed().toInt(&ok, 10);
    if (ok)
        *key = value;
    return ok;
}

// What one line is, for the line's section. A line is looked at in its bytes: every character
// that gives the layout its meaning is ASCII, which UTF-8 and Latin-1 spell alike; a line whose
// meaning depends on more (a wide blank at an edge, an escape in a key) goes the decoded way.
struct Meaning {
    Kind kind = Kind::Other;
    qint32 key = -1; // a section: its key, -1 when it is none; an image: its key
    bool opensSection = false;
};

bool meaningFromBytes(std::string_view line, Meaning *out)
{
    const char *p = line.data();
    qsizetype begin = 0, end = qsizetype(line.size());
    if (!trimAscii(p, begin, end))
        return false;
    Meaning m;
    if (begin == end || p[begin] == ';') {
        *out = m;
        return true;
    }
    const std::string_view text = line.substr(size_t(begin), size_t(end - begin));
    if (text.front() == '[') {
        const size_t close = text.find(']');
        if (close != std::string_view::npos) {
            qsizetype nameBegin = begin + 1, nameEnd = begin + qsizetype(close);
            if (!trimAscii(p, nameBegin, nameEnd))
                return false;
            for (qsizetype i = nameBegin; i < nameEnd; ++i)
                if (uchar(p[i]) >= 0x80)
                    return false;
            int key = -1;
            m.opensSection = true;
            if (keyOf(line.substr(size_t(nameBegin), size_t(nameEnd - nameBegin)), &key) && key != -1) {
                m.kind = Kind::Section;
                m.key = key;
            }
            *out = m;
            return true;
        }
    }
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        *out = m;
        return true;
    }
    qsizetype nameBegin = begin, nameEnd = begin + qsizetype(eq);
    qsizetype valueBegin = nameEnd + 1, valueEnd = end;
    if (!trimAscii(p, nameBegin, nameEnd) || !trimAscii(p, valueBegin, valueEnd))
        return false;
    const std::string_view name = line.substr(size_t(nameBegin), size_t(nameEnd - nameBegin));
    if (name == kStatusName) {
        m.kind = Kind::Status;
        *out = m;
        return true;
    }
    // An image record: exactly seven fields, each closed by the separator (which no field holds
    // unescaped), the first three whole numbers.
    const std::string_view value = line.substr(size_t(valueBegin), size_t(valueEnd - valueBegin));
    size_t ends[3] = {};
    int count = 0;
    for (size_t at = value.find(kSeparator); at != std::string_view::npos;
         at = value.find(kSeparator, at + kSeparator.size())) {
        if (count < 3)
            ends[count] = at;
        ++count;
    }
    if (count != kImageFieldCount || value.size() < kSeparator.size()
        || value.substr(value.size() - kSeparator.size()) != kSeparator) {
        m.key = -2; // does not decode
        *out = m;
        return true;
    }
    int keys[3] = {};
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const std::string_view field = value.substr(from, ends[i] - from);
        if (field.find('%') != std::string_view::npos)
            return false;
        if (!keyOf(field, &keys[i])) {
            m.key = -2;
            *out = m;
            return true;
        }
        from = ends[i] + kSeparator.size();
    }
    m.kind = Kind::Image;
    m.key = keys[0];
    *out = m;
    return true;
}

// The same from the decoded text, for the lines the bytes do not settle.
Meaning meaningFromText(QByteArrayView line)
{
    Meaning m;
    const QString text = decodeLine(line).trimmed();
    if (text.isEmpty() || text.startsWith(u';'))
        return m;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            m.opensSection = true;
            int key = -1;
            if (recordfields::parseInt(QStringView(text).mid(1, close - 1).trimmed(), &key) && key != -1) {
                m.kind = Kind::Section;
                m.key = key;
            }
            return m;
        }
    }
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return m;
    if (QStringView(text).left(eq).trimmed() == u"StudyStatus") {
        m.kind = Kind::Status;
        return m;
    }
    _REVIEW_IMAGE_INFO_ image;
    if (image.Decode(text.mid(eq + 1).trimmed())) {
        m.kind = Kind::Image;
        m.key = image.InstanceKey;
    } else {
        m.key = -2;
    }
    return m;
}

} // namespace

ReviewDocumentBuilder::ReviewDocumentBuilder(qsizetype reserve)
    : m_doc(std::make_shared<ReviewDocument>())
    , m_index(std::make_shared<ReviewDocument::Index>())
{
    m_bytes.resize(std::max<qsizetype>(reserve, 256));
    platform::adviseLargeBuffer(m_bytes.data(), m_bytes.size());
}

void ReviewDocumentBuilder::add(QByteArrayView raw, ReviewDocument::Kind kind, qint32 study, qint32 image)
{
    ReviewDocument &doc = *m_doc;
    ReviewDocument::Line line;
    line.offset = m_used;
    line.length = qint32(raw.size());
    line.kind = kind;
    line.study = study;
    line.image = kind == Kind::Image ? image : -1;
    const qint32 index = qint32(doc.m_lines.size());
    // Appended by hand: QByteArray::append of a view copies the view first, and the text of
    // years of records is copied line by line.
    const qsizetype need = m_used + raw.size() + 1;
    if (need > m_bytes.size()) {
        m_bytes.resize(std::max(need, m_bytes.size() * 2));
        platform::adviseLargeBuffer(m_bytes.data(), m_bytes.size());
    }
    char *to = m_bytes.data() + m_used;
    if (!raw.isEmpty())
        std::memcpy(to, raw.data(), size_t(raw.size()));
    to[raw.size()] = '\n';
    m_used = need;
    doc.m_lines.push_back(line);
    ReviewDocument::indexAdded(*m_index, index, raw, kind, study, image, false);
    if (study == -1 && kind == Kind::Other && raw == ReviewDocument::basesInsideHeader())
        doc.m_basesInside.store(1, std::memory_order_relaxed);
}

void ReviewDocument::sortImages(Study &study, std::vector<qint32> *repeated)
{
    auto &images = study.images;
    if (!std::is_sorted(images.begin(), images.end()))
        std::sort(images.begin(), images.end());
    // Sorted by key and then line, the first line of a key leads its run.
    const auto firstRepeat = std::adjacent_find(images.begin(), images.end(),
                                                [](const auto &a, const auto &b) { return a.first == b.first; });
    if (firstRepeat == images.end())
        return;
    auto kept = firstRepeat + 1;
    for (auto it = kept; it != images.end(); ++it) {
        if (it->first == (kept - 1)->first) {
            if (repeated)
                repeated->push_back(it->second);
        } else {
            *kept++ = *it;
        }
    }
    images.erase(kept, images.end());
}

void ReviewDocument::indexAdded(Index &index, qint32 line, QByteArrayView raw, Kind kind, qint32 study, qint32 image,
                                bool inOrder)
{
    if (study == -1)
        return;
    Study &s = index.studies[study];
    if (kind == Kind::Section) {
        s.last = line;
        return;
    }
    if (!raw.trimmed().isEmpty())
        s.last = line;
    if (kind == Kind::Other) {
        if (qint32 key = -1; baseLineOf(raw, &key))
            s.bases.emplace_back(key, line);
    } else if (kind == Kind::Status) {
        s.status = line;
        s.records.push_back(line);
    } else if (kind == Kind::Image) {
        if (!inOrder) {
            s.images.emplace_back(image, line);
        } else {
            const auto at = std::lower_bound(s.images.begin(), s.images.end(), std::make_pair(image, qint32(-1)));
            if (at == s.images.end() || at->first != image)
                s.images.emplace(at, image, line);
        }
        s.records.push_back(line);
    }
}

std::shared_ptr<ReviewDocument> ReviewDocumentBuilder::finish(bool finalNewline)
{
    ReviewDocument &doc = *m_doc;
    doc.m_finalNewline = finalNewline;
    m_bytes.truncate(!finalNewline && m_used > 0 ? m_used - 1 : m_used);
    doc.m_chunks.assign(1, std::make_shared<const QByteArray>(std::move(m_bytes)));
    for (auto &[key, study] : m_index->studies)
        ReviewDocument::sortImages(study, nullptr);
    doc.m_index = std::move(m_index);
    if (doc.m_basesInside.load(std::memory_order_relaxed) < 0)
        doc.m_basesInside.store(0, std::memory_order_relaxed);
    return std::move(m_doc);
}

namespace {

// Whether a document made of `doc` with `appended` lines at its end holds basesInsideHeader(): no
// change a save makes takes a line outside every study's section away.
int basesInsideAfter(int before, const std::vector<ReviewDocument::NewLine> &appended)
{
    for (const ReviewDocument::NewLine &line : appended)
        if (line.study == -1 && line.kind == ReviewDocument::Kind::Other && line.raw == ReviewDocument::basesInsideHeader())
            return 1;
    return before;
}

} // namespace

namespace {

// What a line means, from its bytes where they settle it, else from its decoded text.
Meaning meaningOf(const char *data, qsizetype begin, qsizetype end)
{
    const std::string_view content(data + begin, size_t(end - begin));
    Meaning meaning;
    if (!meaningFromBytes(content, &meaning))
        meaning = meaningFromText(QByteArrayView(content.data(), qsizetype(content.size())));
    return meaning;
}

// Where the line's text begins: after the byte-order mark on the text's first line (`first`).
qsizetype contentBegin(const char *data, qsizetype lineBegin, qsizetype lineEnd, bool first)
{
    return first && lineEnd - lineBegin >= 3 && std::memcmp(data + lineBegin, "\xEF\xBB\xBF", 3) == 0
        ? lineBegin + 3
        : lineBegin;
}

// Whether the line data[lineBegin, lineEnd), whose first '[' lies at `bracket`, opens a section,
// and what it opens. Only a line whose first byte that is not blank is '[' does; a byte outside
// ASCII before it may be a wide blank, which the line's meaning settles. `first`: the line is the
// text's first, whose byte-order mark is no part of it.
bool opensSection(const char *data, qsizetype lineBegin, qsizetype bracket, qsizetype lineEnd, bool first,
                  Meaning *meaning)
{
    const qsizetype begin = contentBegin(data, lineBegin, lineEnd, first);
    for (qsizetype i = begin; i < bracket; ++i)
        if (uchar(data[i]) < 0x80 && !isBlank(data[i]))
            return false;
    *meaning = meaningOf(data, begin, lineEnd);
    return meaning->opensSection;
}

// A line that opens a section: where it lies (without its '\n') and what it opens.
struct OpeningLine {
    qsizetype begin = 0;
    qsizetype end = 0;
    Meaning meaning;
};

// The first line of data[at, size) that opens a section, if any: `at` begins a line, and `size`
// ends one (before its '\n' or at the text's end); `first`: the line at `at` is the text's first.
// The lines are found by their '[' alone, a search that passes over megabytes of records at
// memory speed. Every reader of the text's sections finds them here: a whole text read at once,
// and a text read in runs of lines against the one read before (ReviewDocumentReader).
bool nextOpeningLine(const char *data, qsizetype at, qsizetype size, bool first, OpeningLine *out)
{
    const qsizetype start = at;
    while (at < size) {
        const void *bracket = std::memchr(data + at, '[', size_t(size - at));
        if (!bracket)
            return false;
        const qsizetype hit = static_cast<const char *>(bracket) - data;
        const void *before = ::memrchr(data + at, '\n', size_t(hit - at));
        const qsizetype lineBegin = before ? static_cast<const char *>(before) - data + 1 : at;
        const void *newline = std::memchr(data + hit, '\n', size_t(size - hit));
        const qsizetype lineEnd = newline ? static_cast<const char *>(newline) - data : size;
        if (opensSection(data, lineBegin, hit, lineEnd, first && lineBegin == start, &out->meaning)) {
            out->begin = lineBegin;
            out->end = lineEnd;
            return true;
        }
        at = lineEnd + 1;
    }
    return false;
}

} // namespace

std::shared_ptr<const ReviewDocument> ReviewDocument::parse(QByteArray bytes, const platform::FileStamp &stamp)
{
    return parse(std::make_shared<const QByteArray>(std::move(bytes)), stamp);
}

std::shared_ptr<const ReviewDocument> ReviewDocument::parse(std::shared_ptr<const QByteArray> chunk,
                                                            const platform::FileStamp &stamp)
{
    bool converted = false;
    if (!chunk)
        chunk = std::make_shared<const QByteArray>();
    if (chunk->startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        chunk = std::make_shared<const QByteArray>(QString(utf16(QByteArrayView(*chunk).sliced(2))).toUtf8());
        converted = true;
    }
    const bool finalNewline = chunk->isEmpty() || chunk->endsWith('\n');
    // The lines are indexed in the text as read: no line is copied.
    auto doc = std::make_shared<ReviewDocument>();
    doc->m_chunks.assign(1, chunk);
    doc->m_finalNewline = finalNewline;
    doc->m_converted = converted;
    doc->m_stamp = stamp;
    doc->m_indexed.store(false, std::memory_order_relaxed);
    const QByteArray &text = *chunk;
    const char *data = text.constData();
    const qsizetype size = finalNewline && !text.isEmpty() ? text.size() - 1 : text.size();
    qint32 section = -1;
    qsizetype body = 0, header = 0;
    const auto close = [&](qsizetype at) {
        if (section != -1)
            doc->m_sections[section].push_back({body, std::max(body, at), header, 0});
    };
    OpeningLine line;
    bool basesInside = false;
    for (qsizetype at = 0; nextOpeningLine(data, at, size, at == 0, &line); at = line.end + 1) {
        close(line.begin);
        section = line.meaning.kind == Kind::Section ? line.meaning.key : -1;
        basesInside = basesInside
            || (section == -1 && QByteArrayView(data + line.begin, line.end - line.begin) == basesInsideHeader());
        header = line.begin;
        body = line.end + 1;
        if (section != -1)
            doc->m_sections[section];
    }
    // The last section takes the text's final line break: each section is then a run of whole
    // lines, each with its own.
    close(text.size());
    doc->m_basesInside.store(basesInside ? 1 : 0, std::memory_order_relaxed);
    return doc;
}

namespace {

std::function<void()> g_beforeIndexing; // set by tests only, while no document is indexed

} // namespace

void ReviewDocument::setIndexStepForTesting(std::function<void()> beforeIndexing)
{
    g_beforeIndexing = std::move(beforeIndexing);
}

void ReviewDocument::index() const
{
    if (!m_indexed.load(std::memory_order_acquire))
        std::call_once(m_indexOnce, [this] {
            indexLines();
            m_indexed.store(true, std::memory_order_release);
        });
}

void ReviewDocument::indexLines() const
{
    if (g_beforeIndexing)
        g_beforeIndexing();
    const std::vector<Piece> pieces = textPieces();
    qsizetype size = 0;
    for (const Piece &piece : pieces)
        size += piece.end - piece.begin;
    m_lines.reserve(size_t(size / 256 + 16));
    indexPieces(pieces, pieces.empty() ? nullptr : &pieces.front(), nullptr);
}

std::vector<ReviewDocument::Piece> ReviewDocument::textPieces() const
{
    if (m_inPieces)
        return m_pieces;
    std::vector<Piece> pieces;
    if (!m_chunks.front()->isEmpty())
        pieces.push_back({0, 0, m_chunks.front()->size()});
    return pieces;
}

void ReviewDocument::indexPieces(const std::vector<Piece> &pieces, const Piece *textStart,
                                 std::vector<qint32> *firstLines) const
{
    auto keys = std::make_shared<Index>();
    qint32 section = -1;
    for (const Piece &piece : pieces) {
        if (firstLines)
            firstLines->push_back(qint32(m_lines.size()));
        if (piece.end <= piece.begin)
            continue;
        bool first = textStart && textStart->chunk == piece.chunk && textStart->begin == piece.begin;
        const char *data = m_chunks[piece.chunk]->constData();
        // The lines of the piece, but for the empty one after its final line break.
        const qsizetype size = data[piece.end - 1] == '\n' ? piece.end - 1 : piece.end;
        qsizetype at = piece.begin;
        while (at <= size) {
            const void *newline = std::memchr(data + at, '\n', size_t(size - at));
            const qsizetype end = newline ? static_cast<const char *>(newline) - data : size;
            Line line;
            line.offset = at;
            line.length = qint32(end - at);
            line.chunk = piece.chunk;
            const qsizetype contentAt = contentBegin(data, at, end, first);
            first = false;
            const QByteArrayView content(data + contentAt, end - contentAt);
            const Meaning meaning = meaningOf(data, contentAt, end);
            const qint32 index = qint32(m_lines.size());
            if (meaning.opensSection) {
                section = meaning.kind == Kind::Section ? meaning.key : -1;
                if (section == -1 && content != basesInsideHeader())
                    qCWarning(lcReviewFile) << "review section" << decodeLine(content).trimmed()
                                            << "is no study key; kept as it is";
                line.kind = meaning.kind;
                line.study = section;
                if (section != -1)
                    keys->studies[section].last = index;
            } else {
                line.study = section;
                if (section != -1) {
                    Study &study = keys->studies[section];
                    if (meaning.kind == Kind::Status && study.status == -1) {
                        line.kind = Kind::Status;
                        study.status = index;
                        study.records.push_back(index);
                    } else if (meaning.kind == Kind::Image && meaning.key != -1) {
                        // A later line of the key is no record: found once all are seen, below.
                        line.kind = Kind::Image;
                        line.image = meaning.key;
                        study.images.emplace_back(meaning.key, index);
                        study.records.push_back(index);
                    } else if (meaning.key == -2 || (meaning.kind == Kind::Image && meaning.key == -1)) {
                        qCWarning(lcReviewFile)
                            << "an image entry of study" << section << "does not decode; kept as it is";
                    } else if (qint32 key = -1; meaning.kind == Kind::Other && baseLineOf(content, &key)) {
                        study.bases.emplace_back(key, index);
                    }
                    if (!content.trimmed().isEmpty())
                        study.last = index;
                }
            }
            m_lines.push_back(line);
            at = end + 1;
        }
    }
    std::vector<qint32> repeated;
    for (auto &[key, study] : keys->studies) {
        repeated.clear();
        sortImages(study, &repeated);
        if (repeated.empty())
            continue;
        for (const qint32 index : repeated) {
            m_lines[size_t(index)].kind = Kind::Other;
            m_lines[size_t(index)].image = -1;
        }
        std::sort(repeated.begin(), repeated.end());
        std::erase_if(study.records,
                      [&](qint32 index) { return std::binary_search(repeated.begin(), repeated.end(), index); });
    }
    m_index = std::move(keys);
}

std::vector<qint32> ReviewDocument::studyKeys() const
{
    std::vector<qint32> keys;
    if (m_indexed.load(std::memory_order_acquire)) {
        keys.reserve(m_index->studies.size());
        for (const auto &[key, study] : m_index->studies)
            keys.push_back(key);
    } else {
        keys.reserve(m_sections.size());
        for (const auto &[key, stretches] : m_sections)
            keys.push_back(key);
    }
    return keys;
}

bool ReviewDocument::hasStudy(qint32 key) const
{
    if (m_indexed.load(std::memory_order_acquire))
        return m_index->studies.count(key) > 0;
    return m_sections.count(key) > 0;
}

const ReviewDocument::Study *ReviewDocument::study(qint32 key) const
{
    index();
    const auto it = m_index->studies.find(key);
    return it == m_index->studies.end() ? nullptr : &it->second;
}

qint32 ReviewDocument::imageLine(qint32 study, qint32 image) const
{
    const Study *lines = this->study(study);
    if (!lines)
        return -1;
    const auto it = std::lower_bound(lines->images.begin(), lines->images.end(), std::make_pair(image, qint32(-1)));
    return it == lines->images.end() || it->first != image ? -1 : it->second;
}

qsizetype ReviewDocument::size() const
{
    if (wholeFirstChunk())
        return m_chunks.front()->size();
    if (m_inPieces) {
        qsizetype total = 0;
        for (const Piece &piece : m_pieces)
            total += piece.end - piece.begin;
        return total;
    }
    qsizetype total = 0;
    for (const Line &line : lines())
        total += line.length + 1;
    return m_finalNewline || total == 0 ? total : total - 1;
}

bool ReviewDocument::writeStretches(const std::function<bool(QByteArrayView)> &write) const
{
    if (wholeFirstChunk())
        return m_chunks.front()->isEmpty() || write(*m_chunks.front());
    // Lines that follow each other in one chunk go in one stretch; the short ones between
    // are gathered, so that lines replaced here and there cost no call each.
    constexpr qsizetype kGathered = qsizetype(1) << 20;
    QByteArray gathered;
    const auto flush = [&] {
        const bool ok = gathered.isEmpty() || write(gathered);
        gathered.clear();
        return ok;
    };
    const auto put = [&](const QByteArrayView stretch) {
        if (stretch.size() >= kGathered / 16)
            return flush() && write(stretch);
        gathered.append(stretch);
        return gathered.size() < kGathered || flush();
    };
    // A small document gathers at most its own size: a reservation of the whole stretch at
    // every write costs a small document far more than its bytes.
    gathered.reserve(std::min(kGathered, size()));
    if (m_inPieces) {
        // Pieces that follow each other in one chunk go in one stretch.
        for (size_t i = 0; i < m_pieces.size();) {
            const Piece &piece = m_pieces[i];
            qsizetype end = piece.end;
            for (++i; i < m_pieces.size() && m_pieces[i].chunk == piece.chunk && m_pieces[i].begin == end; ++i)
                end = m_pieces[i].end;
            if (!put(QByteArrayView(*m_chunks[piece.chunk]).sliced(piece.begin, end - piece.begin)))
                return false;
        }
        return flush();
    }
    index();
    qint32 chunk = -1;
    qint64 begin = 0, end = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        // Every line is followed by '\n' in its chunk, but the document's last without one.
        const bool newline = i + 1 < m_lines.size() || m_finalNewline;
        if (qint32(line.chunk) != chunk || line.offset != end) {
            if (chunk >= 0 && !put(QByteArrayView(*m_chunks[size_t(chunk)]).sliced(begin, end - begin)))
                return false;
            chunk = line.chunk;
            begin = line.offset;
        }
        end = line.offset + line.length + (newline ? 1 : 0);
    }
    if (chunk >= 0 && !put(QByteArrayView(*m_chunks[size_t(chunk)]).sliced(begin, end - begin)))
        return false;
    return flush();
}

QByteArray ReviewDocument::bytes() const
{
    if (wholeFirstChunk()) {
        // An array over memory it does not own (made with fromRawData) is copied, since the array
        // handed out may outlive the document; an array that owns its bytes is only shared.
        const QByteArray &text = *m_chunks.front();
        const bool owned = const_cast<QByteArray &>(text).data_ptr().d_ptr() != nullptr; // no detach
        return text.isEmpty() || owned ? text : QByteArray(text.constData(), text.size());
    }
    QByteArray text;
    text.reserve(size());
    writeStretches([&](QByteArrayView stretch) {
        text.append(stretch);
        return true;
    });
    return text;
}

namespace {

// The line lies in the text and is followed there by '\n', as a chunk's lines are.
bool liesIn(const QByteArray &text, QByteArrayView line)
{
    if (line.isEmpty())
        return false;
    const auto begin = quintptr(text.constData());
    const auto at = quintptr(line.data());
    return at >= begin && at + quintptr(line.size()) < begin + quintptr(text.size()) && line.data()[line.size()] == '\n';
}

} // namespace

std::shared_ptr<ReviewDocument> ReviewDocument::sharingLentText(const ReviewDocument &doc,
                                                                std::shared_ptr<ReviewDocument> &out,
                                                                const std::vector<std::pair<qint32, QByteArray>> &lines,
                                                                const std::vector<NewLine> &appended,
                                                                const std::vector<std::shared_ptr<const QByteArray>> &lent,
                                                                qsizetype size)
{
    if (lent.empty() || lent.size() > kMostLentTexts)
        return nullptr;
    // Which text gives most of the new lines; the lines are sorted by their number.
    std::vector<qsizetype> given(lent.size(), 0);
    const auto lender = [&](QByteArrayView line) -> qsizetype {
        for (size_t k = 0; k < lent.size(); ++k)
            if (liesIn(*lent[k], line))
                return qsizetype(k);
        return -1;
    };
    for (const auto &[index, text] : lines)
        if (const qsizetype k = lender(text); k >= 0)
            given[size_t(k)] += text.size() + 1;
    for (const NewLine &line : appended)
        if (const qsizetype k = lender(line.raw); k >= 0)
            given[size_t(k)] += line.raw.size() + 1;
    const size_t best = size_t(std::max_element(given.begin(), given.end()) - given.begin());
    // Half of the new text at least, and most of the text shared, which the document keeps whole.
    if (given[best] * 2 < size || given[best] * 2 < lent[best]->size())
        return nullptr;
    const QByteArray &shared = *lent[best];
    const qint32 kept = qint32(out->m_lines.size() - appended.size());
    const auto textOf = [&](size_t i, std::vector<std::pair<qint32, QByteArray>>::const_iterator &next) {
        if (i >= size_t(kept))
            return QByteArrayView(appended[i - size_t(kept)].raw);
        if (next != lines.cend() && size_t(next->first) == i)
            return QByteArrayView((next++)->second);
        return doc.raw(out->m_lines[i]);
    };
    // The lines not in the shared text go into one text of their own.
    qsizetype rest = 0;
    auto next = lines.cbegin();
    for (size_t i = 0; i < out->m_lines.size(); ++i)
        if (const QByteArrayView raw = textOf(i, next); !liesIn(shared, raw))
            rest += raw.size() + 1;
    auto copied = platform::makeLargeText(rest, [&](char *to) {
        qsizetype at = 0;
        auto next = lines.cbegin();
        for (size_t i = 0; i < out->m_lines.size(); ++i) {
            Line &line = out->m_lines[i];
            const QByteArrayView raw = textOf(i, next);
            line.length = qint32(raw.size());
            if (liesIn(shared, raw)) {
                line.chunk = 0;
                line.offset = raw.data() - shared.constData();
                continue;
            }
            if (!raw.isEmpty())
                std::memcpy(to + at, raw.data(), size_t(raw.size()));
            line.chunk = 1;
            line.offset = at;
            at += raw.size();
            to[at++] = '\n';
        }
        return at;
    });
    if (!copied)
        return nullptr;
    out->m_chunks = {lent[best], std::move(copied)};
    return std::move(out);
}

std::shared_ptr<ReviewDocument> ReviewDocument::withLinesReplaced(const std::shared_ptr<const ReviewDocument> &doc,
                                                                  std::vector<std::pair<qint32, QByteArray>> lines,
                                                                  std::vector<NewLine> appended,
                                                                  const std::vector<std::shared_ptr<const QByteArray>> &lent,
                                                                  std::vector<std::pair<qint32, NewLine>> inserted)
{
    // Replaced lines kept beside the text: at most a quarter of it, in at most this many chunks
    // (past that, those still in use are gathered into one).
    constexpr size_t kMostChunks = 32;
    doc->index();
    const qsizetype firstSize = doc->m_chunks.front()->size();
    qsizetype later = 0;
    for (const auto &[index, text] : lines)
        later += text.size() + 1;
    for (const auto &[after, line] : inserted)
        later += line.raw.size() + 1;
    for (const NewLine &line : appended)
        later += line.raw.size() + 1;
    for (size_t c = 1; c < doc->m_chunks.size(); ++c)
        later += doc->m_chunks[c]->size();
    auto out = std::make_shared<ReviewDocument>();
    out->m_index = doc->m_index;
    out->m_finalNewline = doc->m_finalNewline;
    out->m_basesInside.store(basesInsideAfter(doc->m_basesInside.load(), appended), std::memory_order_relaxed);
    // Its lines tell its text, which is less than the first chunk where that of `doc` was.
    out->m_partOfChunk = !doc->wholeFirstChunk();
    std::shared_ptr<Index> index; // copied once lines are added
    if (inserted.empty()) {
        out->m_lines = doc->m_lines;
    } else {
        // Lines put among the others (a study's new record after its last line): the lines after
        // them move on, in the index too, which costs a pass over numbers instead of a copy of
        // the text.
        Q_ASSERT(doc->m_finalNewline);
        std::stable_sort(inserted.begin(), inserted.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<qint32> at;
        at.reserve(inserted.size());
        for (const auto &[after, line] : inserted)
            at.push_back(after);
        const auto moved = [&at](qint32 n) {
            return n < 0 ? n : n + qint32(std::lower_bound(at.begin(), at.end(), n) - at.begin());
        };
        out->m_lines.reserve(doc->m_lines.size() + inserted.size() + appended.size());
        size_t j = 0;
        for (qint32 i = 0; i < qint32(doc->m_lines.size()); ++i) {
            out->m_lines.push_back(doc->m_lines[size_t(i)]);
            for (; j < inserted.size() && inserted[j].first == i; ++j) {
                const NewLine &line = inserted[j].second;
                Line added;
                added.kind = line.kind;
                added.study = line.study;
                added.image = line.kind == Kind::Image ? line.image : -1;
                out->m_lines.push_back(added);
            }
        }
        Q_ASSERT(j == inserted.size());
        for (auto &[number, text] : lines)
            number = moved(number);
        index = std::make_shared<Index>(*doc->m_index);
        for (auto &[key, study] : index->studies) {
            for (qint32 &line : study.records)
                line = moved(line);
            for (auto &[image, line] : study.images)
                line = moved(line);
            for (auto &[image, line] : study.bases)
                line = moved(line);
            study.status = moved(study.status);
            study.last = moved(study.last);
        }
        for (size_t k = 0; k < j; ++k) {
            NewLine &line = inserted[k].second;
            const qint32 number = inserted[k].first + 1 + qint32(k);
            if (line.study != -1) {
                Study &study = index->studies[line.study];
                // Only records: the other lines of a section (a base line among them) are none.
                if (line.kind == Kind::Status || line.kind == Kind::Image)
                    study.records.insert(std::upper_bound(study.records.begin(), study.records.end(), number),
                                         number);
                if (line.kind == Kind::Status && (study.status < 0 || number < study.status))
                    study.status = number;
                if (line.kind == Kind::Image) {
                    const auto it = std::lower_bound(study.images.begin(), study.images.end(),
                                                     std::make_pair(line.image, qint32(-1)));
                    if (it == study.images.end() || it->first != line.image)
                        study.images.emplace(it, line.image, number);
                }
                if (qint32 key = -1; line.kind == Kind::Other && baseLineOf(line.raw, &key))
                    study.bases.insert(std::upper_bound(study.bases.begin(), study.bases.end(), number,
                                                        [](qint32 at, const auto &base) { return at < base.second; }),
                                       {key, number});
                if (!line.raw.trimmed().isEmpty() && number > study.last)
                    study.last = number;
            }
            lines.emplace_back(number, std::move(line.raw));
        }
    }
    const qint32 kept = qint32(out->m_lines.size());
    if (!appended.empty()) {
        Q_ASSERT(doc->m_finalNewline);
        if (!index)
            index = std::make_shared<Index>(*doc->m_index);
        for (size_t i = 0; i < appended.size(); ++i) {
            const NewLine &line = appended[i];
            indexAdded(*index, kept + qint32(i), line.raw, line.kind, line.study, line.image);
            Line added;
            added.kind = line.kind;
            added.study = line.study;
            added.image = line.kind == Kind::Image ? line.image : -1;
            out->m_lines.push_back(added);
        }
    }
    if (index)
        out->m_index = std::move(index);
    // The new text of line i, or null when it keeps its own.
    const auto appendedText
        = [&](size_t i) -> const QByteArray * { return i >= size_t(kept) ? &appended[i - size_t(kept)].raw : nullptr; };
    std::sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    if (later > firstSize / 4) {
        qsizetype size = doc->size();
        for (const auto &[index, text] : lines)
            size += text.size() - out->m_lines[size_t(index)].length; // a line inserted: 0 before
        size += qsizetype(inserted.size()); // their line breaks
        for (const NewLine &line : appended)
            size += line.raw.size() + 1;
        // Every record changed (the first save after a start that read another folder's file):
        // the new lines are that file's, whose text is shared instead of copied into fresh memory,
        // which cost more than the write of the file.
        if (std::shared_ptr<ReviewDocument> shared = sharingLentText(*doc, out, lines, appended, lent, size))
            return shared;
        // The whole text anew, in one chunk; the lines stay where they were, so the index holds.
        auto text = platform::makeLargeText(size + 1, [&](char *to) {
            qsizetype at = 0;
            auto next = lines.cbegin();
            for (size_t i = 0; i < out->m_lines.size(); ++i) {
                Line &line = out->m_lines[i];
                QByteArrayView raw;
                if (const QByteArray *text = appendedText(i))
                    raw = *text;
                else if (next != lines.cend() && size_t(next->first) == i)
                    raw = (next++)->second;
                else
                    raw = doc->raw(line);
                if (!raw.isEmpty())
                    std::memcpy(to + at, raw.data(), size_t(raw.size()));
                line.chunk = 0;
                line.offset = at;
                line.length = qint32(raw.size());
                at += raw.size();
                if (i + 1 < out->m_lines.size() || out->m_finalNewline)
                    to[at++] = '\n';
            }
            return at;
        });
        out->m_chunks.assign(1, std::move(text));
        out->m_partOfChunk = false;
        return out;
    }
    out->m_chunks = doc->m_chunks;
    if (out->m_chunks.size() + 1 > kMostChunks) {
        // The replaced lines still in use, and the new ones, into one chunk.
        for (const auto &[index, text] : lines)
            out->m_lines[size_t(index)].chunk = 0xFFFF;
        QByteArray gathered;
        for (qint32 i = 0; i < kept; ++i) {
            Line &line = out->m_lines[size_t(i)];
            if (line.chunk == 0 || line.chunk == 0xFFFF)
                continue;
            const QByteArrayView raw = doc->raw(line);
            line.chunk = 1;
            line.offset = gathered.size();
            gathered.append(raw).append('\n');
        }
        out->m_chunks.resize(1);
        out->m_chunks.push_back(std::make_shared<const QByteArray>(std::move(gathered)));
    }
    QByteArray added;
    for (const auto &[index, text] : lines) {
        Line &line = out->m_lines[size_t(index)];
        line.chunk = quint16(out->m_chunks.size());
        line.offset = added.size();
        line.length = qint32(text.size());
        added.append(text).append('\n');
    }
    for (size_t i = size_t(kept); i < out->m_lines.size(); ++i) {
        Line &line = out->m_lines[i];
        const QByteArray &text = *appendedText(i);
        line.chunk = quint16(out->m_chunks.size());
        line.offset = added.size();
        line.length = qint32(text.size());
        added.append(text).append('\n');
    }
    if (!added.isEmpty())
        out->m_chunks.push_back(std::make_shared<const QByteArray>(std::move(added)));
    return out;
}

QString ReviewDocument::statusOf(qint32 line) const
{
    return recordfields::unescape(valueOf(raw(line)));
}

bool ReviewDocument::imageOf(qint32 line, _REVIEW_IMAGE_INFO_ *image) const
{
    return image->Decode(valueOf(raw(line))) != 0;
}

void ReviewDocument::addRecords(qint32 key, _REVIEW_STUDY_INFO_ &study, bool withStatus) const
{
    if (!m_indexed.load(std::memory_order_acquire)) {
        addRecordsFromSections(key, study, withStatus);
        return;
    }
    const Study *lines = this->study(key);
    if (!lines)
        return;
    for (const qint32 index : lines->records) {
        const Line &line = m_lines[size_t(index)];
        if (line.kind == Kind::Status) {
            if (withStatus)
                study.StudyStatus = statusOf(index);
        } else if (!study.Images.count(line.image)) {
            _REVIEW_IMAGE_INFO_ image;
            if (imageOf(index, &image))
                AddReviewImageInfo(&study, &image);
        }
    }
}

// The same records as the index gives, read from the study's sections alone: the first status,
// the first line of each image key in the file (a later one of the key is no record, even when
// the first does not decode).
void ReviewDocument::addRecordsFromSections(qint32 key, _REVIEW_STUDY_INFO_ &study, bool withStatus) const
{
    const auto found = m_sections.find(key);
    if (found == m_sections.end())
        return;
    bool statusSeen = false;
    std::unordered_set<qint32> imagesSeen;
    for (const Stretch &stretch : found->second) {
        const char *data = m_chunks[stretch.chunk]->constData();
        qsizetype at = stretch.begin;
        while (at < stretch.end) {
            const void *newline = std::memchr(data + at, '\n', size_t(stretch.end - at));
            const qsizetype end = newline ? static_cast<const char *>(newline) - data : stretch.end;
            const QByteArrayView raw(data + at, end - at);
            const Meaning meaning = meaningOf(data, at, end);
            if (meaning.kind == Kind::Status && !statusSeen) {
                statusSeen = true;
                if (withStatus)
                    study.StudyStatus = recordfields::unescape(valueOf(raw));
            } else if (meaning.kind == Kind::Image && meaning.key != -1 && imagesSeen.insert(meaning.key).second
                       && !study.Images.count(meaning.key)) {
                _REVIEW_IMAGE_INFO_ image;
                if (image.Decode(valueOf(raw)))
                    AddReviewImageInfo(&study, &image);
            }
            at = end + 1;
        }
    }
}

namespace {

constexpr std::string_view kBasePrefix = ";base ";

} // namespace

bool ReviewDocument::baseLineOf(QByteArrayView raw, qint32 *image)
{
    if (!raw.startsWith(QByteArrayView(kBasePrefix.data(), qsizetype(kBasePrefix.size()))))
        return false;
    const QByteArrayView rest = raw.sliced(qsizetype(kBasePrefix.size()));
    const qsizetype eq = rest.indexOf('=');
    if (eq <= 0)
        return false;
    const std::string_view name(rest.data(), size_t(eq));
    int key = -1;
    if (name == kStatusName)
        key = -1;
    else if (!keyOf(name, &key) || key == -1)
        return false;
    if (image)
        *image = key;
    return true;
}

QByteArray ReviewDocument::baseStatusLine(const QString &status)
{
    return QByteArray(kBasePrefix.data(), qsizetype(kBasePrefix.size())) + kStatusName.data() + '='
        + recordfields::escape(status, {}).toUtf8();
}

QByteArray ReviewDocument::baseImageLine(const _REVIEW_IMAGE_INFO_ &image)
{
    return QByteArray(kBasePrefix.data(), qsizetype(kBasePrefix.size())) + QByteArray::number(image.InstanceKey) + '='
        + image.Encode().toUtf8();
}

bool ReviewDocument::addBases(qint32 key, _REVIEW_STUDY_INFO_ &bases) const
{
    bool any = false, statusSeen = false;
    std::unordered_set<qint32> seen;
    const auto take = [&](QByteArrayView raw, qint32 image) {
        any = true;
        if (image == -1) {
            if (!std::exchange(statusSeen, true))
                bases.StudyStatus = recordfields::unescape(valueOf(raw));
            return;
        }
        _REVIEW_IMAGE_INFO_ record;
        if (seen.insert(image).second && record.Decode(valueOf(raw)) && record.InstanceKey == image)
            AddReviewImageInfo(&bases, &record);
    };
    if (m_indexed.load(std::memory_order_acquire)) {
        if (const Study *lines = study(key))
            for (const auto &[image, line] : lines->bases)
                take(raw(line), image);
        return any;
    }
    const auto found = m_sections.find(key);
    if (found == m_sections.end())
        return false;
    for (const Stretch &stretch : found->second) {
        const char *data = m_chunks[stretch.chunk]->constData();
        for (qsizetype at = stretch.begin; at < stretch.end;) {
            const void *newline = std::memchr(data + at, '\n', size_t(stretch.end - at));
            const qsizetype end = newline ? static_cast<const char *>(newline) - data : stretch.end;
            const QByteArrayView raw(data + at, end - at);
            if (qint32 image = -1; baseLineOf(raw, &image))
                take(raw, image);
            at = end + 1;
        }
    }
    return any;
}

QByteArrayView ReviewDocument::basesInsideHeader()
{
    return QByteArrayView("[ChangeBases]");
}

bool ReviewDocument::keepsBasesInside() const
{
    if (const int known = m_basesInside.load(); known >= 0)
        return known == 1;
    // A text whose lines are replaced here and there: its lines; else its pieces, each a run of
    // whole lines, where the header begins one or follows a line break.
    bool found = false;
    if (m_indexed.load(std::memory_order_acquire)) {
        for (const Line &line : m_lines)
            if (line.kind == Kind::Other && line.study == -1 && raw(line) == basesInsideHeader()) {
                found = true;
                break;
            }
    } else {
        const QByteArray afterBreak = '\n' + basesInsideHeader().toByteArray() + '\n';
        for (const Piece &piece : textPieces()) {
            const QByteArrayView text = QByteArrayView(*m_chunks[piece.chunk]).sliced(piece.begin, piece.end - piece.begin);
            if ((text.startsWith(basesInsideHeader()) && text.indexOf('\n') == basesInsideHeader().size())
                || text.indexOf(afterBreak) >= 0 || text == basesInsideHeader()
                || text.endsWith(QByteArray('\n' + basesInsideHeader().toByteArray()))) {
                found = true;
                break;
            }
        }
    }
    m_basesInside.store(found ? 1 : 0);
    return found;
}

QString ReviewDocument::lineText(QByteArrayView raw)
{
    bool latin1 = false;
    QString text = decodeStretch(raw, &latin1);
    if (!latin1)
        return text;
    text.clear();
    text.reserve(raw.size());
    forEachStretch(raw, [&](QByteArrayView stretch, QChar end) {
        bool ignored = false;
        text += decodeStretch(stretch, &ignored);
        if (!end.isNull())
            text += end;
    });
    return text;
}

QByteArray ReviewDocument::lineBytes(QStringView text, QByteArrayView before)
{
    // The stretches of the line before that were read as Latin-1, by the text they gave.
    QHash<QString, QByteArrayView> asRead;
    // Most lines are UTF-8 throughout: a look at the bytes, with no text made of them.
    if (!before.isValidUtf8()) {
        forEachStretch(before, [&](QByteArrayView stretch, QChar) {
            bool read = false;
            QString was = decodeStretch(stretch, &read);
            if (read)
                asRead.insert(std::move(was), stretch);
        });
    }
    if (asRead.isEmpty())
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size() + text.size() / 2);
    forEachStretch(text, [&](QStringView stretch, QChar end) {
        const auto kept = asRead.constFind(stretch.toString());
        if (kept != asRead.constEnd())
            bytes.append(*kept);
        else
            bytes.append(stretch.toUtf8());
        if (!end.isNull())
            bytes.append(char(end.unicode()));
    });
    return bytes;
}

std::vector<qint32> ReviewDocument::imageLines(qint32 study, qint32 image) const
{
    std::vector<qint32> found;
    const qint32 record = imageLine(study, image);
    if (record < 0)
        return found;
    found.push_back(record);
    // A later line of the key is no record and is indexed as an other line of its study.
    for (qint32 i = record + 1; i < qint32(m_lines.size()); ++i) {
        const Line &line = m_lines[size_t(i)];
        if (line.study != study || line.kind != Kind::Other)
            continue;
        const QByteArrayView text = raw(line);
        const Meaning meaning = meaningOf(text.data(), 0, text.size());
        if (meaning.kind == Kind::Image && meaning.key == image)
            found.push_back(i);
    }
    return found;
}

std::optional<ReviewDocument::SectionLines> ReviewDocument::sectionsOf(const std::shared_ptr<const ReviewDocument> &doc,
                                                                       const std::vector<qint32> &keys)
{
    // Sections rewritten beside the text read: at most a quarter of it (a small text: a megabyte),
    // in at most this many chunks, as withLinesReplaced() keeps its lines.
    constexpr size_t kMostChunks = 32;
    constexpr qsizetype kSmallText = qsizetype(1) << 20;
    if (doc->indexed() || !doc->m_finalNewline || doc->m_chunks.size() + 1 > kMostChunks)
        return std::nullopt;
    SectionLines out;
    std::vector<Piece> pieces;
    qsizetype bytes = 0;
    for (const qint32 key : keys) {
        const auto found = doc->m_sections.find(key);
        if (found == doc->m_sections.end())
            continue;
        for (const Stretch &stretch : found->second) {
            const qsizetype end = std::max(stretch.begin, stretch.end);
            pieces.push_back({stretch.chunk, stretch.header, end});
            bytes += end - stretch.header;
        }
    }
    for (size_t c = 1; c < doc->m_chunks.size(); ++c)
        bytes += doc->m_chunks[c]->size();
    if (bytes > std::max(doc->m_chunks.front()->size() / 4, kSmallText))
        return std::nullopt;
    // Whichever section begins the text has the byte-order mark its first line may carry.
    std::optional<Piece> start;
    if (doc->m_inPieces && !doc->m_pieces.empty())
        start = doc->m_pieces.front();
    else if (!doc->m_inPieces)
        start = Piece {0, 0, doc->m_chunks.front()->size()};
    auto lines = std::make_shared<ReviewDocument>();
    lines->m_chunks = doc->m_chunks;
    lines->m_finalNewline = true;
    lines->m_partOfChunk = true;
    std::vector<qint32> firstLines;
    lines->indexPieces(pieces, start ? &*start : nullptr, &firstLines);
    out.regions.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        out.regions.push_back({pieces[i].chunk, pieces[i].begin, pieces[i].end, firstLines[i]});
    out.lines = std::move(lines);
    return out;
}

std::shared_ptr<ReviewDocument> ReviewDocument::withSectionsRewritten(
    const std::shared_ptr<const ReviewDocument> &doc, const SectionLines &sections,
    std::vector<std::pair<qint32, QByteArray>> replaced, std::vector<std::pair<qint32, NewLine>> inserted,
    const std::vector<char> &dropped, std::vector<NewLine> appended)
{
    const ReviewDocument &from = *sections.lines;
    const std::vector<Region> &regions = sections.regions;
    std::sort(replaced.begin(), replaced.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::stable_sort(inserted.begin(), inserted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const auto isDropped = [&](qint32 line) { return !dropped.empty() && dropped[size_t(line)]; };
    qsizetype size = 0;
    for (const Region &region : regions)
        size += region.end - region.begin;
    for (const auto &[line, text] : replaced)
        size += text.size();
    for (const auto &[after, line] : inserted)
        size += line.raw.size() + 1;
    for (const NewLine &line : appended)
        size += line.raw.size() + 1;
    // The sections as they are written now, one after the other in a text of their own.
    QByteArray text;
    text.reserve(size);
    const quint16 chunk = quint16(doc->m_chunks.size());
    struct Written {
        qsizetype begin = 0, end = 0, body = 0;
        bool header = false; // kept its header line
    };
    std::vector<Written> written(regions.size());
    auto r = replaced.cbegin();
    auto in = inserted.cbegin();
    for (size_t i = 0; i < regions.size(); ++i) {
        const qint32 first = regions[i].firstLine;
        const qint32 last = i + 1 < regions.size() ? regions[i + 1].firstLine : qint32(from.m_lines.size());
        Written &w = written[i];
        w.begin = text.size();
        for (qint32 line = first; line < last; ++line) {
            const bool hasText = r != replaced.cend() && r->first == line;
            const QByteArrayView raw = hasText ? QByteArrayView((r++)->second) : from.raw(from.m_lines[size_t(line)]);
            if (!isDropped(line)) {
                text.append(raw).append('\n');
                if (line == first) {
                    w.header = true;
                    w.body = text.size();
                }
            }
            for (; in != inserted.cend() && in->first == line; ++in)
                text.append(in->second.raw).append('\n');
        }
        w.end = text.size();
        // Lines kept without their section's header would join the section before them.
        if (!w.header && w.end > w.begin)
            return nullptr;
    }
    // The studies the text lacked, at its end, each from its section line on.
    const qsizetype appendedAt = text.size();
    std::vector<std::pair<qint32, Stretch>> added;
    for (const NewLine &line : appended) {
        if (line.kind == Kind::Section) {
            if (!added.empty())
                added.back().second.end = text.size();
            added.push_back({line.study, Stretch {0, 0, text.size(), chunk}});
        }
        text.append(line.raw).append('\n');
        if (line.kind == Kind::Section)
            added.back().second.begin = text.size();
    }
    if (!added.empty())
        added.back().second.end = text.size();

    auto out = std::make_shared<ReviewDocument>();
    out->m_finalNewline = true;
    out->m_partOfChunk = true;
    out->m_inPieces = true;
    out->m_basesInside.store(basesInsideAfter(doc->m_basesInside.load(), appended), std::memory_order_relaxed);
    out->m_indexed.store(false, std::memory_order_relaxed);
    out->m_chunks = doc->m_chunks;
    out->m_chunks.push_back(std::make_shared<const QByteArray>(std::move(text)));
    // The text's pieces with each section rewritten in its place: every section lies in one piece.
    std::vector<size_t> order(regions.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::make_pair(regions[a].chunk, regions[a].begin) < std::make_pair(regions[b].chunk, regions[b].begin);
    });
    const auto put = [&](quint16 c, qsizetype begin, qsizetype end) {
        if (end > begin)
            out->m_pieces.push_back({c, begin, end});
    };
    for (const Piece &piece : doc->textPieces()) {
        auto o = std::lower_bound(order.begin(), order.end(), std::make_pair(piece.chunk, piece.begin),
                                  [&](size_t a, const std::pair<quint16, qsizetype> &at) {
                                      return std::make_pair(regions[a].chunk, regions[a].begin) < at;
                                  });
        qsizetype at = piece.begin;
        for (; o != order.end() && regions[*o].chunk == piece.chunk && regions[*o].begin < piece.end; ++o) {
            put(piece.chunk, at, regions[*o].begin);
            put(chunk, written[*o].begin, written[*o].end);
            at = regions[*o].end;
        }
        put(piece.chunk, at, piece.end);
    }
    put(chunk, appendedAt, out->m_chunks.back()->size());
    // The sections: those rewritten where they are now, in the order they were.
    out->m_sections = doc->m_sections;
    for (size_t i = 0; i < regions.size(); ++i) {
        const qint32 key = from.m_lines[size_t(regions[i].firstLine)].study;
        out->m_sections.erase(key);
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        const Written &w = written[i];
        if (w.header)
            out->m_sections[from.m_lines[size_t(regions[i].firstLine)].study].push_back(
                {w.body, w.end, w.begin, chunk});
    }
    for (auto &[key, stretch] : added)
        out->m_sections[key].push_back(stretch);
    // Texts no piece lies in any longer go.
    std::vector<int> moved(out->m_chunks.size(), -1);
    for (const Piece &piece : out->m_pieces)
        moved[piece.chunk] = 0;
    if (std::count(moved.begin(), moved.end(), 0) < qsizetype(moved.size())) {
        std::vector<std::shared_ptr<const QByteArray>> kept;
        for (size_t c = 0; c < moved.size(); ++c)
            if (moved[c] == 0) {
                moved[c] = int(kept.size());
                kept.push_back(out->m_chunks[c]);
            }
        if (kept.empty())
            kept.push_back(std::make_shared<const QByteArray>());
        out->m_chunks = std::move(kept);
        for (Piece &piece : out->m_pieces)
            piece.chunk = quint16(moved[piece.chunk]);
        for (auto &[key, stretches] : out->m_sections)
            for (Stretch &stretch : stretches)
                stretch.chunk = quint16(std::max(0, moved[stretch.chunk]));
    }
    return out;
}

namespace {

// The texts a document read against another may hold: as many as sectionsOf() takes.
constexpr size_t kMostReadAgainstTexts = 32;

} // namespace

bool ReviewDocumentReader::canReadAgainst(const ReviewDocument &known)
{
    return !known.m_sections.empty() && known.m_chunks.size() < kMostReadAgainstTexts;
}

ReviewDocumentReader::ReviewDocumentReader(std::shared_ptr<const ReviewDocument> known, qsizetype sizeHint)
    : m_known(std::move(known))
{
    // Room for the whole text, which costs only what is written into it: a text whose every
    // section changed is copied without being moved as it grows.
    m_copied.reserve(std::max<qsizetype>(sizeHint, 0) + 1);
}

bool ReviewDocumentReader::add(QByteArrayView lines)
{
    if (m_refused)
        return false;
    if (lines.isEmpty())
        return true;
    // Only the text's last line goes without its '\n', and nothing comes after it.
    if ((m_at == 0 && lines.startsWith("\xFF\xFE")) || m_lastByte != '\n' || !take(lines.data(), 0, lines.size())) {
        m_refused = true;
        return false;
    }
    m_lastByte = lines.back();
    return true;
}

bool ReviewDocumentReader::take(const char *data, qsizetype at, qsizetype size)
{
    while (at < size) {
        switch (m_state) {
        case State::Comparing: {
            const qsizetype n = std::min(size - at, m_candidate.size() - m_matched);
            const char *known = m_candidate.data() + m_matched;
            if (std::memcmp(data + at, known, size_t(n)) == 0) {
                at += n;
                m_at += n;
                m_matched += n;
                if (m_matched == m_candidate.size())
                    m_state = State::Compared;
                break;
            }
            const qsizetype same = std::mismatch(data + at, data + at + n, known).first - (data + at);
            at += same;
            m_at += same;
            m_matched += same;
            at = part(data, at, size);
            break;
        }
        case State::Compared: {
            // The section before is whole here: it is this text's section when the next line
            // opens another (the text's end, finish() tells).
            if (m_candidate.back() == '\n') {
                const void *newline = std::memchr(data + at, '\n', size_t(size - at));
                const qsizetype lineEnd = newline ? static_cast<const char *>(newline) - data : size;
                OpeningLine line;
                if (nextOpeningLine(data, at, lineEnd, false, &line)) {
                    close();
                    at = open(data, at, size, line.end - line.begin,
                              line.meaning.kind == Kind::Section ? line.meaning.key : -1);
                    break;
                }
            }
            // Else the section goes on with lines the one before lacks.
            at = part(data, at, size);
            break;
        }
        case State::Copying: {
            OpeningLine line;
            const bool found = nextOpeningLine(data, at, size, m_at == 0, &line);
            const qsizetype to = found ? line.begin : size;
            m_copied.append(data + at, to - at);
            m_at += to - at;
            at = to;
            if (found) {
                close();
                at = open(data, at, size, line.end - line.begin,
                          line.meaning.kind == Kind::Section ? line.meaning.key : -1);
            }
            break;
        }
        }
        if (at < 0)
            return false;
    }
    return true;
}

qsizetype ReviewDocumentReader::open(const char *data, qsizetype at, qsizetype size, qsizetype headerLength,
                                     qint32 key)
{
    m_region = Region {};
    m_region.key = key;
    m_region.body = headerLength + 1;
    if (key != -1) {
        const size_t nth = m_seen[key]++;
        const auto known = m_known->m_sections.find(key);
        if (known != m_known->m_sections.end() && nth < known->second.size()) {
            const ReviewDocument::Stretch &section = known->second[nth];
            const QByteArray &text = *m_known->m_chunks[section.chunk];
            const qsizetype end = std::min(section.end, text.size());
            if (section.header < end) {
                m_candidate = QByteArrayView(text).sliced(section.header, end - section.header);
                m_region.source = section.chunk;
                m_region.begin = section.header;
                m_matched = 0;
                m_state = State::Comparing;
                return at; // compared from its header line on
            }
        }
    }
    // Copied, from its header line, which is not looked at again.
    m_region.begin = m_copied.size();
    m_state = State::Copying;
    const qsizetype headerEnd = std::min(at + headerLength + 1, size);
    m_copied.append(data + at, headerEnd - at);
    m_at += headerEnd - at;
    return headerEnd;
}

qsizetype ReviewDocumentReader::part(const char *data, qsizetype at, qsizetype size)
{
    // The lines before the one they part in are the section before's, and are copied from it;
    // that line lies whole in the run (`data` holds whole lines), and is read again from its
    // start, but for the header line, which is not looked at again.
    const qsizetype matched = m_matched;
    const void *newline = matched > 0 ? ::memrchr(m_candidate.data(), '\n', size_t(matched)) : nullptr;
    const qsizetype lineStart = newline ? static_cast<const char *>(newline) - m_candidate.data() + 1 : 0;
    if (at - (matched - lineStart) < 0)
        return -1; // not whole lines
    m_region.source = -1;
    m_region.begin = m_copied.size();
    m_state = State::Copying;
    if (lineStart == 0) {
        const void *end = std::memchr(data + at, '\n', size_t(size - at));
        const qsizetype headerEnd = end ? static_cast<const char *>(end) - data + 1 : size;
        m_copied.append(data + at - matched, headerEnd - (at - matched));
        m_at += headerEnd - at;
        return headerEnd;
    }
    m_copied.append(m_candidate.data(), lineStart);
    m_at -= matched - lineStart;
    return at - (matched - lineStart);
}

void ReviewDocumentReader::close()
{
    Q_ASSERT(m_state != State::Comparing);
    m_region.end = m_state == State::Copying ? m_copied.size() : m_region.begin + m_candidate.size();
    if (m_region.end > m_region.begin)
        m_regions.push_back(m_region);
}

std::shared_ptr<const ReviewDocument> ReviewDocumentReader::finish(const platform::FileStamp &stamp)
{
    if (m_refused)
        return nullptr;
    // The text ended inside the bytes of a section before: they hold the text's last line, read
    // from there as from a run of the text.
    while (m_state == State::Comparing) {
        const char *data = m_candidate.data();
        const qsizetype end = m_matched;
        const qsizetype from = part(data, end, end);
        if (from < 0 || !take(data, from, end))
            return nullptr;
    }
    close();
    const std::vector<std::shared_ptr<const QByteArray>> &texts = m_known->m_chunks;
    std::vector<qsizetype> used(texts.size(), 0);
    for (const Region &region : m_regions)
        if (region.source >= 0)
            used[size_t(region.source)] += region.end - region.begin;
    // Nothing shared: the copy is the text, read as a whole text read is.
    if (std::all_of(used.begin(), used.end(), [](qsizetype n) { return n == 0; }))
        return ReviewDocument::parse(std::make_shared<const QByteArray>(std::move(m_copied)), stamp);
    // A text before that this one shares little of is not kept alive for it: those sections
    // are copied, and the text goes with the document before.
    for (Region &region : m_regions) {
        if (region.source < 0 || used[size_t(region.source)] * 2 >= texts[size_t(region.source)]->size())
            continue;
        const qsizetype begin = m_copied.size();
        m_copied.append(texts[size_t(region.source)]->constData() + region.begin, region.end - region.begin);
        region.source = -1;
        region.begin = begin;
        region.end = m_copied.size();
    }
    std::fill(used.begin(), used.end(), 0);
    for (const Region &region : m_regions)
        if (region.source >= 0)
            used[size_t(region.source)] += region.end - region.begin;
    // The texts held, the largest first: later saves measure what they put beside the text by it.
    std::vector<std::pair<qsizetype, qint32>> held; // size, source
    for (size_t c = 0; c < texts.size(); ++c)
        if (used[c] > 0)
            held.emplace_back(texts[c]->size(), qint32(c));
    if (!m_copied.isEmpty())
        held.emplace_back(m_copied.size(), -1);
    std::stable_sort(held.begin(), held.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // The room left for a text that turned out mostly shared goes back.
    if (m_copied.size() * 2 < m_copied.capacity())
        m_copied.squeeze();
    const auto copied = std::make_shared<const QByteArray>(std::move(m_copied));
    auto doc = std::make_shared<ReviewDocument>();
    std::vector<quint16> chunkOf(texts.size() + 1, 0); // by source + 1
    for (const auto &[size, source] : held) {
        chunkOf[size_t(source + 1)] = quint16(doc->m_chunks.size());
        doc->m_chunks.push_back(source < 0 ? copied : texts[size_t(source)]);
    }
    for (const Region &region : m_regions) {
        const quint16 chunk = chunkOf[size_t(region.source + 1)];
        auto &pieces = doc->m_pieces;
        if (!pieces.empty() && pieces.back().chunk == chunk && pieces.back().end == region.begin)
            pieces.back().end = region.end;
        else
            pieces.push_back({chunk, region.begin, region.end});
        if (region.key != -1) {
            const qsizetype body = region.begin + region.body;
            doc->m_sections[region.key].push_back({body, std::max(body, region.end), region.begin, chunk});
        }
    }
    doc->m_inPieces = true;
    doc->m_partOfChunk = true;
    doc->m_finalNewline = m_lastByte == '\n';
    doc->m_stamp = stamp;
    doc->m_indexed.store(false, std::memory_order_relaxed);
    return doc;
}
