#include "review_record_merge.h"

// std
#include <vector>

// Qt
#include <QHash>
#include <QSet>

// Local
#include "app/review_study_table.h"

namespace {

// The records of a list as written: split at ";", the ";" after the last one dropped, empty
// records kept in their places (a list read and merged keeps them where they were).
std::vector<QStringView> splitRecords(QStringView list)
{
    std::vector<QStringView> records;
    if (list.isEmpty())
        return records;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i] == u';') {
            records.push_back(list.sliced(begin, i - begin));
            begin = i + 1;
        }
    }
    if (begin < list.size())
        records.push_back(list.sliced(begin));
    return records;
}

QString joinRecords(const std::vector<QString> &records)
{
    qsizetype size = 0;
    for (const QString &record : records)
        size += record.size() + 1;
    QString text;
    text.reserve(size);
    for (const QString &record : records)
        text.append(record).append(u';');
    return text;
}

// The records of `from` that `other` does not hold, as many times as `from` holds them more
// often, in the order of `from`.
std::vector<QStringView> without(const std::vector<QStringView> &from, const std::vector<QStringView> &other)
{
    QHash<QStringView, int> left;
    for (const QStringView record : other)
        ++left[record];
    std::vector<QStringView> rest;
    for (const QStringView record : from) {
        const auto it = left.find(record);
        if (it != left.end() && *it > 0)
            --*it;
        else
            rest.push_back(record);
    }
    return rest;
}

// "%f" of a creation time: digits, a point, six digits.
bool isCreationTime(QStringView field)
{
    qsizetype i = field.startsWith(u'-') ? 1 : 0;
    const qsizetype digits = i;
    while (i < field.size() && field[i].isDigit() && field[i].unicode() < 128)
        ++i;
    if (i == digits || i >= field.size() || field[i] != u'.' || field.size() - i - 1 != 6)
        return false;
    for (++i; i < field.size(); ++i)
        if (!field[i].isDigit() || field[i].unicode() >= 128)
            return false;
    return true;
}

std::vector<QStringView> splitFields(QStringView text)
{
    std::vector<QStringView> fields;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'|') {
            fields.push_back(text.sliced(begin, i - begin));
            begin = i + 1;
        }
    }
    fields.push_back(text.sliced(begin)); // after the last "|": empty for a terminated text
    return fields;
}

} // namespace

QString reviewRecordIdentity(QStringView record)
{
    // The creation time follows the type at once, or after one or two fields of the class's
    // header (a mode, a mirror flag); the creator follows it.
    std::vector<QStringView> fields;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < record.size() && fields.size() < 6; ++i) {
        if (record[i] == u'|') {
            fields.push_back(record.sliced(begin, i - begin));
            begin = i + 1;
        }
    }
    for (size_t i = 1; i + 1 < fields.size() && i <= 3; ++i) {
        if (isCreationTime(fields[i]))
            return fields[0].toString().append(u'|').append(fields[i]).append(u'|').append(fields[i + 1]);
    }
    return QString();
}

QString mergeRecordList(QStringView before, QStringView after, QStringView onto)
{
    if (before == after)
        return onto.toString();
    if (before == onto)
        return after.toString();
    const std::vector<QStringView> was = splitRecords(before);
    const std::vector<QStringView> now = splitRecords(after);
    const std::vector<QStringView> removed = without(was, now);
    std::vector<QStringView> added = without(now, was);

    // A record that left while one of its identity came in was edited.
    struct Edit {
        QStringView from;
        QStringView to;
        QString identity;
    };
    std::vector<Edit> edits;
    std::vector<std::pair<QStringView, QString>> deleted; // the record, its identity
    std::vector<bool> paired(added.size(), false);
    std::vector<QString> addedIdentity(added.size());
    for (size_t i = 0; i < added.size(); ++i)
        addedIdentity[i] = reviewRecordIdentity(added[i]);
    for (const QStringView record : removed) {
        const QString identity = reviewRecordIdentity(record);
        size_t match = added.size();
        for (size_t i = 0; !identity.isEmpty() && i < added.size() && match == added.size(); ++i)
            if (!paired[i] && addedIdentity[i] == identity)
                match = i;
        if (match < added.size()) {
            paired[match] = true;
            edits.push_back({record, added[match], identity});
        } else {
            deleted.emplace_back(record, identity);
        }
    }

    std::vector<QString> records;
    for (const QStringView record : splitRecords(onto))
        records.push_back(record.toString());
    // The viewer's own records, as it knows them: a record of the same identity among them is
    // another one (a pasted copy keeps its original's creation time), never the one sought.
    QSet<QStringView> known;
    for (const QStringView record : was)
        known.insert(record);
    for (const QStringView record : now)
        known.insert(record);
    const auto find = [&](QStringView text, const QString &identity) -> qsizetype {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i] == text)
                return qsizetype(i);
        if (identity.isEmpty())
            return -1;
        for (size_t i = 0; i < records.size(); ++i)
            if (!known.contains(records[i]) && reviewRecordIdentity(records[i]) == identity)
                return qsizetype(i);
        return -1;
    };
    for (const auto &[record, identity] : deleted)
        if (const qsizetype at = find(record, identity); at >= 0)
            records.erase(records.begin() + at);
    for (const Edit &edit : edits) {
        if (const qsizetype at = find(edit.from, edit.identity); at >= 0)
            records[size_t(at)] = edit.to.toString();
        else
            records.push_back(edit.to.toString());
    }
    QSet<QString> present(records.begin(), records.end());
    for (size_t i = 0; i < added.size(); ++i) {
        if (paired[i])
            continue;
        QString record = added[i].toString();
        if (!record.isEmpty() && present.contains(record))
            continue;
        present.insert(record);
        records.push_back(std::move(record));
    }
    return joinRecords(records);
}

QString mergeStateFields(QStringView before, QStringView after, QStringView onto)
{
    if (before == after)
        return onto.toString();
    if (before == onto)
        return after.toString();
    const std::vector<QStringView> was = splitFields(before);
    const std::vector<QStringView> now = splitFields(after);
    const std::vector<QStringView> theirs = splitFields(onto);
    if (was.size() != now.size() || now.size() != theirs.size())
        return after.toString();
    QString text;
    text.reserve(onto.size() + after.size());
    for (size_t i = 0; i < theirs.size(); ++i) {
        if (i > 0)
            text += u'|';
        text += was[i] != now[i] ? now[i] : theirs[i];
    }
    return text;
}

bool reviewImageChanged(const _REVIEW_IMAGE_INFO_ &before, const _REVIEW_IMAGE_INFO_ &after)
{
    return before.ImageState != after.ImageState || before.Shutter != after.Shutter
        || before.Annotation != after.Annotation;
}

void mergeReviewImage(const _REVIEW_IMAGE_INFO_ *before, const _REVIEW_IMAGE_INFO_ &after,
                      const _REVIEW_IMAGE_INFO_ *onto, _REVIEW_IMAGE_INFO_ *merged)
{
    static const _REVIEW_IMAGE_INFO_ none;
    const _REVIEW_IMAGE_INFO_ &was = before ? *before : none;
    _REVIEW_IMAGE_INFO_ out;
    out.InstanceKey = after.InstanceKey;
    out.SeriesKey = after.SeriesKey;
    out.StudyKey = after.StudyKey;
    if (!onto) {
        // Nothing to keep of another: the view state is the viewer's, the lists its own records.
        out.UserID = after.UserID;
        out.ImageState = after.ImageState;
        out.Shutter = mergeRecordList(was.Shutter, after.Shutter, u"");
        out.Annotation = mergeRecordList(was.Annotation, after.Annotation, u"");
    } else {
        out.UserID = was.UserID != after.UserID ? after.UserID : onto->UserID;
        out.ImageState = mergeStateFields(was.ImageState, after.ImageState, onto->ImageState);
        out.Shutter = mergeRecordList(was.Shutter, after.Shutter, onto->Shutter);
        out.Annotation = mergeRecordList(was.Annotation, after.Annotation, onto->Annotation);
    }
    *merged = std::move(out);
}
