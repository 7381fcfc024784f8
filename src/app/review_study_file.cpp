#include "review_study_file.h"

// std
#include <mutex>

// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>

// Local
#include "app/atomic_file.h"
#include "app/record_fields.h"
#include "app/review_study_table.h"
#include "platform/regular_file.h"

Q_LOGGING_CATEGORY(lcReviewFile, "zavrix.app.review")

namespace {

constexpr QStringView kStudyStatusKey = u"StudyStatus";

// Far beyond any review file (a few hundred bytes per image), short of what one buffer holds.
constexpr qint64 kMaxReviewFileBytes = qint64(1) << 30;

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return utf16(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

struct Entry
{
    QString key;
    QString value;
};

struct Section
{
    QString name;
    QList<Entry> entries;
};

// Private-profile layout: "[name]" opens a section, "key=value" lines belong to the
// last one, names and values trimmed, ";" starts a comment line, other lines ignored.
QList<Section> parseSections(const QString &text)
{
    QList<Section> sections;
    const QStringList lines = text.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close > 0) {
                sections.append({line.mid(1, close - 1).trimmed(), {}});
                continue;
            }
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || sections.isEmpty())
            continue;
        sections.last().entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return sections;
}

std::mutex &saveMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void readReviewStudyText(const QByteArray &bytes, _REVIEW_STUDY_TABLE_ &table)
{
    const QList<Section> sections = parseSections(decodeText(bytes));
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    for (const Section &section : sections) {
        int studyKey = -1;
        if (!recordfields::parseInt(section.name, &studyKey)) {
            qCWarning(lcReviewFile) << "skipping review section" << section.name
                                    << "whose name is not a study key";
            continue;
        }
        _REVIEW_STUDY_INFO_ study;
        study.StudyKey = studyKey;
        for (const Entry &entry : section.entries) {
            if (entry.key == kStudyStatusKey) {
                study.StudyStatus = recordfields::unescape(entry.value);
                break;
            }
        }
        AddReviewStudyInfo(&table, &study);
        _REVIEW_STUDY_INFO_ *found = FindReviewStudyInfo(&table, studyKey);
        if (!found)
            continue;
        for (const Entry &entry : section.entries) {
            if (entry.key == kStudyStatusKey)
                continue;
            _REVIEW_IMAGE_INFO_ image;
            if (!image.Decode(entry.value)) {
                qCWarning(lcReviewFile) << "skipped image entry" << entry.key << "of study" << section.name;
                continue;
            }
            AddReviewImageInfo(found, &image);
        }
    }
}

bool readReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table)
{
    if (platform::fileKind(path) == platform::FileKind::Missing)
        return true;
    // Only a regular file is opened: a review file linked to a FIFO would block start-up.
    QByteArray bytes;
    QString why;
    if (!platform::readRegularFile(path, kMaxReviewFileBytes, &bytes, &why)) {
        qCWarning(lcReviewFile) << "cannot read the review file:" << why;
        return false;
    }
    readReviewStudyText(bytes, table);
    return true;
}

QByteArray writeReviewStudyText(const _REVIEW_STUDY_TABLE_ &table)
{
    QString text;
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    for (const auto &[key, study] : table.studies()) {
        text += u'[' + QString::number(key) + QLatin1String("]\n");
        // The status is a record of its own; escaping it (with no separator of this
        // level) only guards the line against "%" and line breaks.
        text += kStudyStatusKey.toString() + u'=' + recordfields::escape(study->StudyStatus, {}) + u'\n';
        for (const auto &[imageKey, image] : study->Images)
            text += QString::number(imageKey) + u'=' + image->Encode() + u'\n';
        text += u'\n';
    }
    return text.toUtf8();
}

bool saveReviewStudyFile(const QString &path, const _REVIEW_STUDY_TABLE_ &table, QString *error)
{
    // Lock order: table, then the save. The snapshot is taken under the table lock and
    // the save lock is taken before the table is released, so saves reach the disk in
    // the order of their snapshots and an older table never overwrites a newer one.
    _REVIEW_STUDY_TABLE_::Lock tableHeld = table.lock();
    const QByteArray bytes = writeReviewStudyText(table);
    std::lock_guard saving(saveMutex());
    tableHeld.unlock();

    QString why;
    if (!atomicfile::write(path, bytes, &why)) {
        qCWarning(lcReviewFile) << "review file not saved:" << why;
        if (error)
            *error = why;
        return false;
    }
    return true;
}

QString reviewStudyFileToLoad(const QString &saveFolder, const QString &shippedFolder)
{
    const QString saved = QDir(saveFolder).filePath(QLatin1String(kReviewStudyFileName));
    if (QFileInfo::exists(saved))
        return saved;
    return QDir(shippedFolder).filePath(QLatin1String(kReviewStudyFileName));
}

bool loadReviewStudyFile(const QString &saveFolder, const QString &shippedFolder, _REVIEW_STUDY_TABLE_ &table)
{
    return readReviewStudyFile(reviewStudyFileToLoad(saveFolder, shippedFolder), table);
}
