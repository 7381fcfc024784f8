#include "review_study_table.h"

// Qt
#include <QLoggingCategory>

// Local
#include "app/record_fields.h"

Q_LOGGING_CATEGORY(lcReviewTable, "zavrix.app.review")

namespace {

constexpr int kImageFieldCount = 7;

} // namespace

void _REVIEW_IMAGE_INFO_::Reset()
{
    *this = _REVIEW_IMAGE_INFO_();
}

QString _REVIEW_IMAGE_INFO_::Encode() const
{
    return recordfields::join({QString::number(InstanceKey), QString::number(SeriesKey),
                               QString::number(StudyKey), UserID, ImageState, Shutter, Annotation},
                              recordfields::kReviewSeparator);
}

int _REVIEW_IMAGE_INFO_::Decode(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool unterminated = false;
    const QStringList fields = recordfields::split(text, recordfields::kReviewSeparator, &unterminated);
    if (unterminated || fields.size() != kImageFieldCount) {
        qCWarning(lcReviewTable) << "skipping an image record with" << fields.size() - (unterminated ? 1 : 0)
                                 << "fields instead of" << kImageFieldCount
                                 << (unterminated ? "and text after the last separator" : "");
        return 0;
    }
    int keys[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!recordfields::parseInt(fields[i], &keys[i])) {
            qCWarning(lcReviewTable) << "skipping an image record whose key" << i + 1
                                     << "is not a number:" << fields[i];
            return 0;
        }
    }
    InstanceKey = keys[0];
    SeriesKey = keys[1];
    StudyKey = keys[2];
    UserID = fields[3];
    ImageState = fields[4];
    Shutter = fields[5];
    Annotation = fields[6];
    return 1;
}

_REVIEW_STUDY_INFO_::_REVIEW_STUDY_INFO_(const _REVIEW_STUDY_INFO_ &other)
{
    *this = other;
}

_REVIEW_STUDY_INFO_ &_REVIEW_STUDY_INFO_::operator=(const _REVIEW_STUDY_INFO_ &other)
{
    if (this == &other)
        return *this;
    StudyKey = other.StudyKey;
    StudyStatus = other.StudyStatus;
    ImageMap images;
    for (const auto &[key, image] : other.Images)
        images.emplace(key, std::make_unique<_REVIEW_IMAGE_INFO_>(*image));
    Images = std::move(images);
    return *this;
}

void _REVIEW_STUDY_INFO_::Reset()
{
    StudyKey = -1;
    StudyStatus.clear();
    DeleteImages();
}

void _REVIEW_STUDY_INFO_::DeleteImages()
{
    Images.clear();
}

bool _REVIEW_STUDY_INFO_::operator==(const _REVIEW_STUDY_INFO_ &other) const
{
    if (StudyKey != other.StudyKey || StudyStatus != other.StudyStatus
        || Images.size() != other.Images.size())
        return false;
    auto it = other.Images.begin();
    for (const auto &[key, image] : Images) {
        if (key != it->first || !(*image == *it->second))
            return false;
        ++it;
    }
    return true;
}

bool AddReviewImageInfo(_REVIEW_STUDY_INFO_ *study, const _REVIEW_IMAGE_INFO_ *image)
{
    if (!study || !image || image->InstanceKey == -1)
        return false;
    return study->Images.try_emplace(image->InstanceKey, std::make_unique<_REVIEW_IMAGE_INFO_>(*image))
        .second;
}

_REVIEW_STUDY_TABLE_::_REVIEW_STUDY_TABLE_(const _REVIEW_STUDY_TABLE_ &other)
{
    *this = other;
}

_REVIEW_STUDY_TABLE_ &_REVIEW_STUDY_TABLE_::operator=(const _REVIEW_STUDY_TABLE_ &other)
{
    if (this == &other)
        return *this;
    std::scoped_lock both(m_mutex, other.m_mutex);
    m_studies = CopyReviewStudies(other.m_studies);
    m_fileBase = CopyReviewStudies(other.m_fileBase);
    FileBasePath = other.FileBasePath;
    ActiveStudy = other.ActiveStudy;
    return *this;
}

void _REVIEW_STUDY_TABLE_::SetFileBase(const QString &path)
{
    Lock held = lock();
    m_fileBase = CopyReviewStudies(m_studies);
    FileBasePath = path;
}

_REVIEW_STUDY_TABLE_::StudyMap CopyReviewStudies(const _REVIEW_STUDY_TABLE_::StudyMap &studies)
{
    _REVIEW_STUDY_TABLE_::StudyMap copy;
    for (const auto &[key, study] : studies)
        copy.emplace(key, std::make_unique<_REVIEW_STUDY_INFO_>(*study));
    return copy;
}

bool _REVIEW_STUDY_TABLE_::IsEmpty() const
{
    Lock held = lock();
    return m_studies.empty();
}

int _REVIEW_STUDY_TABLE_::count() const
{
    Lock held = lock();
    return int(m_studies.size());
}

void _REVIEW_STUDY_TABLE_::RemoveAll()
{
    Lock held = lock();
    m_studies.clear();
}

bool _REVIEW_STUDY_TABLE_::operator==(const _REVIEW_STUDY_TABLE_ &other) const
{
    if (this == &other)
        return true;
    std::scoped_lock both(m_mutex, other.m_mutex);
    if (m_studies.size() != other.m_studies.size())
        return false;
    auto it = other.m_studies.begin();
    for (const auto &[key, study] : m_studies) {
        if (key != it->first || !(*study == *it->second))
            return false;
        ++it;
    }
    return true;
}

bool AddReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, const _REVIEW_STUDY_INFO_ *study)
{
    if (!table || !study || study->StudyKey == -1)
        return false;
    _REVIEW_STUDY_TABLE_::Lock held = table->lock();
    return table->studies()
        .try_emplace(study->StudyKey, std::make_unique<_REVIEW_STUDY_INFO_>(*study))
        .second;
}

_REVIEW_STUDY_INFO_ *FindReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, qint32 studyKey)
{
    if (!table)
        return nullptr;
    _REVIEW_STUDY_TABLE_::Lock held = table->lock();
    const auto it = table->studies().find(studyKey);
    return it == table->studies().end() ? nullptr : it->second.get();
}

bool RemoveReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, qint32 studyKey)
{
    if (!table)
        return false;
    _REVIEW_STUDY_TABLE_::Lock held = table->lock();
    return table->studies().erase(studyKey) > 0;
}

qint32 ReviewKeyFromUid(const QString &uid)
{
    // FNV-1a over the UTF-8 bytes: fixed, unlike qHash, whose seed may change per process.
    quint32 hash = 2166136261u;
    for (const char byte : uid.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return qint32(hash & 0x7FFFFFFFu);
}
