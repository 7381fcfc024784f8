// The record parsers of the review file and of the view states, on the input as one whole
// review file and as single records.

// std
#include <algorithm>
#include <cstdlib>

// Local
#include "app/record_fields.h"
#include "app/review_document.h"
#include "app/review_record_merge.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "fuzz_input.h"
#include "model/view_state_info.h"
#include "platform/regular_file.h"

namespace {

// Two documents of one text hold the same studies, each with the same records.
void abortUnlessSameRecords(const ReviewDocument &a, const ReviewDocument &b)
{
    std::vector<qint32> aKeys = a.studyKeys(), bKeys = b.studyKeys();
    std::sort(aKeys.begin(), aKeys.end());
    std::sort(bKeys.begin(), bKeys.end());
    if (aKeys != bKeys)
        std::abort();
    for (const qint32 key : aKeys) {
        _REVIEW_STUDY_INFO_ fromA, fromB;
        a.addRecords(key, fromA, true);
        b.addRecords(key, fromB, true);
        if (!(fromA == fromB))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    _REVIEW_STUDY_TABLE_ table;
    readReviewStudyText(bytes, table);
    (void)writeReviewStudyText(table);

    // A study read from its sections alone has the records its lines' index gives.
    const auto sections = ReviewDocument::parse(bytes);
    const auto indexed = ReviewDocument::parse(bytes);
    indexed->index();
    for (const qint32 key : indexed->studyKeys()) {
        _REVIEW_STUDY_INFO_ fromSections, fromIndex;
        sections->addRecords(key, fromSections, true);
        indexed->addRecords(key, fromIndex, true);
        if (!(fromSections == fromIndex))
            std::abort();
    }
    if (sections->studyKeys().size() != indexed->studyKeys().size())
        std::abort();

    // A text whose lines are replaced by another's, which it then shares, holds what its lines
    // give: here every line of the input's first half by a line of the whole input.
    const auto base = ReviewDocument::parse(bytes.left(bytes.size() / 2) + '\n');
    const qint32 baseLines = qint32(base->lines().size());
    const qint32 otherLines = qint32(indexed->lines().size());
    if (otherLines > 0) {
        std::vector<std::pair<qint32, QByteArray>> replaced;
        QByteArray expected;
        for (qint32 i = 0; i < baseLines; ++i) {
            const QByteArrayView raw = indexed->raw(i % otherLines);
            replaced.emplace_back(i, QByteArray::fromRawData(raw.data(), raw.size()));
            expected.append(raw);
            if (i + 1 < baseLines || base->finalNewline())
                expected.append('\n');
        }
        const auto merged = ReviewDocument::withLinesReplaced(base, std::move(replaced), {}, indexed->texts());
        if (merged->bytes() != expected || merged->size() != expected.size())
            std::abort();
    }

    // Lines put after others move those after them on, and the text holds what its lines give:
    // here a line of the input after every third line of the first half.
    if (otherLines > 0 && base->finalNewline()) {
        std::vector<std::pair<qint32, ReviewDocument::NewLine>> inserted;
        QByteArray expected;
        for (qint32 i = 0; i < baseLines; ++i) {
            expected.append(base->raw(i)).append('\n');
            if (i % 3 == 0) {
                const QByteArray raw = indexed->raw((i * 7) % otherLines).toByteArray();
                expected.append(raw).append('\n');
                inserted.emplace_back(i, ReviewDocument::NewLine {raw, ReviewDocument::Kind::Other, -1, -1});
            }
        }
        const auto merged = ReviewDocument::withLinesReplaced(base, {}, {}, {}, std::move(inserted));
        if (merged->bytes() != expected || merged->lines().size() != size_t(baseLines + (baseLines + 2) / 3))
            std::abort();
        for (const auto &[key, study] : base->studies())
            for (const auto &[image, line] : study.images)
                if (merged->raw(merged->imageLine(key, image)) != base->raw(line))
                    std::abort();
    }

    // Some studies' sections written anew, twice over (the second time over the pieces the first
    // left): the text written reads as the same text read from disk does, its sections and its
    // lines alike, and with nothing changed it is the text before.
    {
        std::vector<QByteArray> records; // lines that are records, which a save writes
        for (const ReviewDocument::Line &line : indexed->lines())
            if (line.kind == ReviewDocument::Kind::Image || line.kind == ReviewDocument::Kind::Status)
                records.push_back(indexed->raw(line).toByteArray());
        std::shared_ptr<const ReviewDocument> doc
            = ReviewDocument::parse(bytes.isEmpty() || bytes.endsWith('\n') ? bytes : bytes + '\n');
        for (int round = 0; round < 2; ++round) {
            std::vector<qint32> keys = doc->studyKeys();
            std::sort(keys.begin(), keys.end());
            std::vector<qint32> some;
            for (size_t i = size_t(round); i < keys.size(); i += 2)
                some.push_back(keys[i]);
            const auto sections = ReviewDocument::sectionsOf(doc, some);
            if (!sections)
                break;
            const QByteArray before = doc->bytes();
            if (ReviewDocument::withSectionsRewritten(doc, *sections, {}, {}, {}, {})->bytes() != before)
                std::abort();
            const ReviewDocument &lines = *sections->lines;
            std::vector<std::pair<qint32, QByteArray>> replaced;
            std::vector<std::pair<qint32, ReviewDocument::NewLine>> inserted;
            std::vector<char> dropped(lines.lines().size(), 0);
            std::vector<ReviewDocument::NewLine> appended;
            for (qint32 i = 0; i < qint32(lines.lines().size()) && !records.empty(); ++i) {
                if (lines.lines()[size_t(i)].kind == ReviewDocument::Kind::Section)
                    continue;
                const QByteArray &record = records[size_t(i) % records.size()];
                if (i % 5 == 1)
                    dropped[size_t(i)] = 1;
                else if (i % 4 == 2)
                    replaced.emplace_back(i, record);
                if (i % 3 == 0)
                    inserted.emplace_back(i, ReviewDocument::NewLine {record, ReviewDocument::Kind::Other, -1, -1});
            }
            if (!records.empty()) {
                // A study the text lacks: never -1, which no reader takes for a study (a greatest
                // key of -2 gave it), nor a key the text holds.
                qint32 key = 1 + round;
                while (std::binary_search(keys.begin(), keys.end(), key))
                    ++key;
                appended.push_back({'[' + QByteArray::number(key) + ']', ReviewDocument::Kind::Section, key, -1});
                appended.push_back({records.front(), ReviewDocument::Kind::Other, key, -1});
            }
            const auto written = ReviewDocument::withSectionsRewritten(doc, *sections, std::move(replaced),
                                                                       std::move(inserted), dropped,
                                                                       std::move(appended));
            if (!written)
                break;
            const QByteArray now = written->bytes();
            const auto reread = ReviewDocument::parse(now);
            if (written->size() != now.size())
                std::abort();
            abortUnlessSameRecords(*written, *reread);
            const auto indexedNow = ReviewDocument::parse(now);
            indexedNow->index();
            if (round == 1) {
                // Its lines once indexed are those of the text read.
                written->index();
                if (written->lines().size() != indexedNow->lines().size() || written->bytes() != now)
                    std::abort();
                for (size_t i = 0; i < written->lines().size(); ++i) {
                    const ReviewDocument::Line &a = written->lines()[i], &b = indexedNow->lines()[i];
                    if (written->raw(a) != indexedNow->raw(b) || a.kind != b.kind || a.study != b.study
                        || a.image != b.image)
                        std::abort();
                }
            }
            doc = written;
        }
    }

    // The input as a file another process saved, read in runs of a few lines against a text read
    // before (the input's first half; its halves swapped; the input written again a few sections
    // at a time): the document is the one the whole input read at once gives.
    {
        const QString path = fuzz::inputFile(data, size);
        const qsizetype half = bytes.size() / 2;
        std::vector<std::shared_ptr<const ReviewDocument>> knowns;
        knowns.push_back(ReviewDocument::parse(bytes.left(half)));
        knowns.push_back(ReviewDocument::parse(bytes.mid(half) + bytes.left(half)));
        if (const auto whole = ReviewDocument::parse(bytes); const auto some = ReviewDocument::sectionsOf(whole, indexed->studyKeys()))
            knowns.push_back(ReviewDocument::withSectionsRewritten(whole, *some, {}, {}, {}, {}));
        for (const auto &known : knowns) {
            if (!ReviewDocumentReader::canReadAgainst(*known))
                continue;
            ReviewDocumentReader reader(known, bytes.size());
            bool refused = false;
            const qsizetype piece = 2 + (size > 0 ? data[size - 1] % 61 : 0);
            if (!platform::readRegularFileLines(path, qint64(1) << 30, piece, [&](QByteArrayView lines) {
                    refused = !reader.add(lines);
                    return !refused;
                }))
                std::abort();
            if (refused) {
                if (!bytes.startsWith("\xFF\xFE"))
                    std::abort();
                continue;
            }
            const auto doc = reader.finish({});
            if (!doc || doc->bytes() != bytes || doc->size() != bytes.size() || doc->finalNewline() != indexed->finalNewline())
                std::abort();
            abortUnlessSameRecords(*doc, *indexed);
            std::vector<qint32> keys = indexed->studyKeys();
            std::sort(keys.begin(), keys.end());
            if (const auto sections = ReviewDocument::sectionsOf(doc, keys))
                if (ReviewDocument::withSectionsRewritten(doc, *sections, {}, {}, {}, {})->bytes() != bytes)
                    std::abort();
            if (doc->lines().size() != indexed->lines().size())
                std::abort();
            for (size_t i = 0; i < doc->lines().size(); ++i) {
                const ReviewDocument::Line &a = doc->lines()[i], &b = indexed->lines()[i];
                if (doc->raw(a) != indexed->raw(b) || a.kind != b.kind || a.study != b.study || a.image != b.image)
                    std::abort();
            }
        }
    }

    const QString text = QString::fromUtf8(bytes);

    // One viewer's change carried onto another's record: the input cut into the record before,
    // after and as the other holds it. A change onto the record it started from is the record
    // after; no change leaves the other's as it is.
    {
        const qsizetype third = text.size() / 3;
        const QStringView before = QStringView(text).left(third);
        const QStringView after = QStringView(text).mid(third, third);
        const QStringView onto = QStringView(text).mid(2 * third);
        if (mergeRecordList(before, after, before) != after || mergeRecordList(before, before, onto) != onto)
            std::abort();
        if (mergeStateFields(before, after, before) != after || mergeStateFields(before, before, onto) != onto)
            std::abort();
        (void)mergeRecordList(before, after, onto);
        (void)mergeStateFields(before, after, onto);
        (void)reviewRecordIdentity(text);
        _REVIEW_IMAGE_INFO_ was, now, theirs, merged;
        was.Annotation = before.toString();
        now.Annotation = after.toString();
        theirs.Annotation = onto.toString();
        was.Shutter = onto.toString();
        now.Shutter = before.toString();
        theirs.Shutter = after.toString();
        mergeReviewImage(&was, now, &theirs, &merged);
        mergeReviewImage(nullptr, now, nullptr, &merged);
    }

    _REVIEW_IMAGE_INFO_ image;
    if (image.Decode(text))
        (void)image.Encode();

    KIMAGESTATEInfoEx imageState;
    imageState.ImageState = text;
    if (imageState.ParseStateString()) {
        unsigned char colours[256 * 3];
        (void)imageState.ParseColorTable(colours);
        QList<int> filters;
        (void)imageState.ParseFilterList(&filters);
        imageState.BuildStateString();
    }
    KSTUDYSTATEInfoEx studyState;
    studyState.StateText = text;
    if (studyState.ParseStateString())
        studyState.BuildStateString();

    for (const QStringView separator : {recordfields::kBar, recordfields::kSemicolon, recordfields::kReviewSeparator})
        (void)recordfields::join(recordfields::split(text, separator), separator);
    int number = 0;
    double real = 0;
    (void)recordfields::parseInt(text, &number);
    (void)recordfields::parseDouble(text, &real);
    return 0;
}
