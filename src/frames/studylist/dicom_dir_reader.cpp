#include "frames/studylist/dicom_dir_reader.h"

// std
#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>
// Qt
#include <QDir>
#include <QFileInfo>

// Local
#include "app/date_time_format.h"
#include "app/path_utils.h"
#include "app/utilities.h"
#include "frames/studylist/referenced_file_resolver.h"
#include "frames/studylist/studylist_log.h"
#include "model/my_dicom_ds.h"
#include "platform/dicom/directory_records.h"
#include "platform/path_resolver.h"

Q_LOGGING_CATEGORY(lcStudyList, "zavrix.frames.studylist")

using platform::dicom::DicomDataSet;
using platform::dicom::DirectoryRecord;
using platform::dicom::DirectoryRecords;
using platform::dicom::Element;
using platform::dicom::Tag;

namespace {

int levelOfType(const QByteArray &type)
{
    if (type == "PATIENT")
        return CMyDicomItemEx::LevelPatient;
    if (type == "STUDY")
        return CMyDicomItemEx::LevelStudy;
    if (type == "SERIES")
        return CMyDicomItemEx::LevelSeries;
    if (type == "IMAGE")
        return CMyDicomItemEx::LevelImage;
    return CMyDicomItemEx::LevelOther;
}

const char *levelName(int level)
{
    switch (level) {
    case CMyDicomItemEx::LevelPatient:
        return "PATIENT";
    case CMyDicomItemEx::LevelStudy:
        return "STUDY";
    case CMyDicomItemEx::LevelSeries:
        return "SERIES";
    case CMyDicomItemEx::LevelImage:
        return "IMAGE";
    default:
        return "top";
    }
}

// What the records below a record belong to.
struct Context {
    int level = 0;                   // level of the nearest record above of a known type; 0 at the top
    CMyDicomItemEx *entry = nullptr; // that record's entry
    bool dropped = false;            // that record was dropped: so is everything below it
};

struct Pending {
    std::uint32_t offset = 0;
    Context context;
};

bool placedRightly(int level, int above)
{
    switch (level) {
    case CMyDicomItemEx::LevelPatient:
        return above == 0;
    case CMyDicomItemEx::LevelStudy:
        return above == 0 || above == CMyDicomItemEx::LevelPatient;
    case CMyDicomItemEx::LevelSeries:
        return above == CMyDicomItemEx::LevelStudy;
    case CMyDicomItemEx::LevelImage:
        return above == CMyDicomItemEx::LevelSeries;
    default:
        return true;
    }
}

QByteArray trimmedValue(const QByteArray &raw)
{
    qsizetype end = raw.size();
    while (end > 0 && (raw.at(end - 1) == ' ' || raw.at(end - 1) == '\0'))
        --end;
    qsizetype start = 0;
    while (start < end && raw.at(start) == ' ')
        ++start;
    return raw.mid(start, end - start);
}

void setDate(QDateTime &target, const DicomDataSet &ds, const Element *e)
{
    if (const auto dates = ds.dateValues(e, 0, 1)) {
        const QDate date(dates->front().year, dates->front().month, dates->front().day);
        if (date.isValid())
            target = QDateTime(date, QTime(0, 0));
    }
}

// Keeps the day already held; without one the date-time stays not valid.
void setTime(QDateTime &target, const DicomDataSet &ds, const Element *e)
{
    if (!target.isValid())
        return;
    if (const auto times = ds.timeValues(e, 0, 1)) {
        const QTime time(times->front().hours, times->front().minutes, times->front().seconds);
        if (time.isValid())
            target.setTime(time);
    }
}

// Where each record starts, for the offsets that link records.
class RecordIndex {
public:
    explicit RecordIndex(const std::vector<DirectoryRecord> &records)
    {
        m_starts.reserve(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].offset != 0)
                m_starts.emplace_back(records[i].offset, i);
        }
        std::sort(m_starts.begin(), m_starts.end());
    }
    std::optional<std::size_t> find(std::uint32_t offset) const
    {
        const auto it = std::lower_bound(m_starts.begin(), m_starts.end(), std::make_pair(offset, std::size_t(0)));
        if (offset == 0 || it == m_starts.end() || it->first != offset)
            return std::nullopt;
        return it->second;
    }
    std::uint32_t lastStart() const { return m_starts.empty() ? 0 : m_starts.back().first; }

private:
    std::vector<std::pair<std::uint32_t, std::size_t>> m_starts;
};

// The records the walk starts from. A sound file names the first record of the top level,
// which no other record points to. When it names nothing or a record that another record
// points to, the links are taken over it: every record that nothing points to heads a
// chain of the top level, in file order.
std::vector<std::size_t> chainHeads(const DirectoryRecords &table, const RecordIndex &index, const QString &path)
{
    const std::vector<DirectoryRecord> &records = table.records;
    std::vector<bool> pointedTo(records.size(), false);
    for (const DirectoryRecord &record : records) {
        for (const std::uint32_t target : {record.next, record.lower}) {
            if (const auto at = index.find(target))
                pointedTo[*at] = true;
        }
    }
    const std::optional<std::size_t> named = index.find(table.firstRoot);
    if (named && !pointedTo[*named])
        return {*named};
    std::vector<std::size_t> heads;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!pointedTo[i])
            heads.push_back(i);
    }
    if (heads.empty() && named)
        heads.push_back(*named);
    if (!records.empty())
        qCWarning(lcStudyList,
                  "%s: the first top-level record is given as offset %u, %s; %d records head the top level",
                  qPrintable(path), table.firstRoot,
                  named ? "a record that another one points to" : "where no record starts", int(heads.size()));
    return heads;
}

} // namespace

struct DicomDirReader::Private {
    DicomItemList *results = nullptr;
    const CMyDicomItemEx *search = nullptr; // attached while one file is walked
    std::unique_ptr<CMyDicomItemEx> currentPatient;
    QString location;
    DicomDirReadCounts counts;

    // Fills a new entry from the record's elements; for an image also its raw file ID.
    std::unique_ptr<CMyDicomItemEx> makeEntry(CMyDicomDS &ds, const DirectoryRecord &record, int level,
                                              QByteArray *fileId) const;
    bool passesSearch(const CMyDicomItemEx &study) const;
    Context finish(CMyDicomDS &ds, const DirectoryRecord &record, const Context &above, ReferencedFileResolver &files);
};

std::unique_ptr<CMyDicomItemEx> DicomDirReader::Private::makeEntry(CMyDicomDS &ds, const DirectoryRecord &record,
                                                                   int level, QByteArray *fileId) const
{
    auto entry = std::make_unique<CMyDicomItemEx>();
    entry->level = level;
    _INSTANCE_ATTRIBUTE_INFO_ &info = entry->info;
    auto text = [&ds](Element *e) { return ds.GetValueTextUnder(0, e); };
    for (Element *e = ds.firstChild(record.item); e; e = ds.nextSibling(e)) {
        const Tag tag = DicomDataSet::tag(e);
        switch (level) {
        case CMyDicomItemEx::LevelPatient:
            if (tag == 0x00100010)
                info.patientName = text(e).trimmed().replace(u'^', u' ');
            else if (tag == 0x00100020)
                info.patientId = text(e).trimmed();
            else if (tag == 0x00100030) {
                info.patientBirthDate = text(e).trimmed();
                setDate(info.patientBirthDateTime, ds, e);
            } else if (tag == 0x00100040)
                info.patientSex = text(e).trimmed();
            break;
        case CMyDicomItemEx::LevelStudy:
            if (tag == 0x00080020)
                setDate(info.studyDateTime, ds, e);
            else if (tag == 0x00080030)
                setTime(info.studyDateTime, ds, e);
            else if (tag == 0x00080050)
                info.accessionNumber = text(e);
            else if (tag == 0x00081030)
                info.studyDescription = text(e);
            else if (tag == 0x0020000D)
                info.studyInstanceUid = text(e);
            else if (tag == 0x00200010)
                info.studyId = text(e);
            break;
        case CMyDicomItemEx::LevelSeries:
            if (tag == 0x00080021)
                setDate(info.seriesDateTime, ds, e);
            else if (tag == 0x00080031)
                setTime(info.seriesDateTime, ds, e);
            else if (tag == 0x00080060)
                info.modality = text(e);
            else if (tag == 0x0008103E)
                info.seriesDescription = text(e);
            else if (tag == 0x0020000E)
                info.seriesInstanceUid = text(e);
            else if (tag == 0x00200011)
                info.seriesNumber = StringToInt(text(e));
            break;
        case CMyDicomItemEx::LevelImage:
            if (tag == 0x00041500)
                *fileId = trimmedValue(ds.rawValue(e).value_or(QByteArray()));
            else if (tag == 0x00041510)
                info.sopClassUid = text(e);
            else if (tag == 0x00041511)
                info.sopInstanceUid = text(e);
            else if (tag == 0x00041512)
                info.transferSyntax = text(e);
            else if (tag == 0x00200013)
                info.instanceNumber = StringToInt(text(e));
            break;
        default:
            break;
        }
    }
    return entry;
}

bool DicomDirReader::Private::passesSearch(const CMyDicomItemEx &study) const
{
    if (!search)
        return true;
    const _INSTANCE_ATTRIBUTE_INFO_ &want = search->info;
    const _INSTANCE_ATTRIBUTE_INFO_ &have = study.info;
    return MatchPattern(want.patientName, have.patientName) && MatchPattern(want.patientId, have.patientId)
        && MatchPattern(want.patientSex, have.patientSex) && MatchPattern(want.studyId, have.studyId)
        && MatchPattern(want.accessionNumber, have.accessionNumber)
        && IsInDateRange(have.studyDateTime, search->startDate, search->endDate);
}

Context DicomDirReader::Private::finish(CMyDicomDS &ds, const DirectoryRecord &record, const Context &above,
                                        ReferencedFileResolver &files)
{
    const int level = levelOfType(record.type);
    // Records of other types list nothing; what lies below them belongs to what lies above.
    if (level == CMyDicomItemEx::LevelOther)
        return above;
    if (above.dropped)
        return {level, nullptr, true};
    if (!placedRightly(level, above.level)) {
        ++counts.strays;
        qCWarning(lcStudyList, "%s record at offset %u under a %s record: dropped with what lies below it",
                  levelName(level), record.offset, levelName(above.level));
        return {level, nullptr, true};
    }

    QByteArray fileId;
    std::unique_ptr<CMyDicomItemEx> entry = makeEntry(ds, record, level, &fileId);
    CMyDicomItemEx *kept = entry.get();
    switch (level) {
    case CMyDicomItemEx::LevelPatient:
        currentPatient = std::move(entry);
        return {level, kept, false};
    case CMyDicomItemEx::LevelStudy: {
        _INSTANCE_ATTRIBUTE_INFO_ &info = kept->info;
        info.studyDateTimeText = FormatDateTime(info.studyDateTime);
        if (above.level == CMyDicomItemEx::LevelPatient) {
            const _INSTANCE_ATTRIBUTE_INFO_ &patient = above.entry->info;
            info.patientName = patient.patientName;
            info.patientId = patient.patientId;
            info.patientBirthDate = patient.patientBirthDate;
            info.patientBirthDateTime = patient.patientBirthDateTime;
            info.patientSex = patient.patientSex;
        }
        // A study left out by the search takes its series and images with it.
        if (!passesSearch(*kept))
            return {level, nullptr, true};
        results->push_back(std::move(entry));
        ++counts.studies;
        return {level, kept, false};
    }
    case CMyDicomItemEx::LevelSeries:
        kept->info.seriesDateTimeText = FormatDateTime(kept->info.seriesDateTime);
        kept->parent = above.entry;
        results->push_back(std::move(entry));
        ++counts.series;
        return {level, kept, false};
    case CMyDicomItemEx::LevelImage: {
        QString reason;
        const QString path = files.resolve(fileId, &reason);
        if (path.isEmpty()) {
            ++counts.refused;
            qCWarning(lcStudyList) << "image record at offset" << record.offset << "refused:" << reason << "in file ID"
                                   << fileId.left(ReferencedFileResolver::kMaxIdLength);
            return {level, nullptr, true};
        }
        kept->info.filePath = path;
        kept->parent = above.entry;
        // The study counts its images in its Number of Study Related Instances text.
        if (CMyDicomItemEx *study = above.entry->parent) {
            QString &count = study->info.relatedInstances;
            count = QString::number(StringToInt(count) + 1);
        }
        results->push_back(std::move(entry));
        ++counts.images;
        return {level, kept, false};
    }
    default:
        return above;
    }
}

DicomDirReader::DicomDirReader()
    : d(std::make_unique<Private>())
{ }

DicomDirReader::~DicomDirReader() = default;

void DicomDirReader::SetResultList(DicomItemList *list)
{
    d->results = list;
}

DicomItemList *DicomDirReader::GetResultList() const
{
    return d->results;
}

void DicomDirReader::SetLocation(const QString &location)
{
    d->location = location;
}

QString DicomDirReader::GetLocation() const
{
    return d->location;
}

QString DicomDirReader::GetMediaRoot() const
{
    if (d->location.isEmpty())
        return MediaRootOfProgramFolder(GetModuleFolder());
    const QFileInfo info(d->location);
    QString root = info.isFile() ? info.path() : d->location;
    if (!root.endsWith(u'/'))
        root += u'/';
    return root;
}

QStringList DicomDirReader::GetDicomDirFiles() const
{
    QStringList files;
    platform::PathResolver names;
    const QString root = GetMediaRoot();
    const QFileInfo given(d->location);
    if (!d->location.isEmpty() && given.isFile()) {
        files << d->location;
    } else {
        const QString top = names.resolve(root + QStringLiteral("DICOMDIR"));
        if (!top.isEmpty() && QFileInfo(top).isFile())
            files << top;
    }
    const QString dcm = names.resolve(root + QStringLiteral("DCM"));
    if (dcm.isEmpty() || !QFileInfo(dcm).isDir())
        return files;
    const QStringList subFolders = QDir(dcm).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &sub : subFolders) {
        const QString file = names.resolve(dcm + u'/' + sub + QStringLiteral("/DICOMDIR"));
        if (!file.isEmpty() && QFileInfo(file).isFile())
            files << file;
    }
    return files;
}

int DicomDirReader::LoadDicomDir(const CMyDicomItemEx *search)
{
    d->counts = {};
    if (!d->results)
        return 1;
    for (const QString &path : GetDicomDirFiles()) {
        CMyDicomDS dataSet;
        QString failure;
        // The toolkit throws on some damaged records (an odd Directory Record Type
        // length reaches past its value); such a file is unreadable, not fatal.
        try {
            if (dataSet.LoadFile(path, 0) != DicomDataSet::Ok)
                failure = dataSet.errorText();
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        }
        if (!failure.isEmpty() || !dataSet.IsLoaded()) {
            ++d->counts.filesUnreadable;
            qCWarning(lcStudyList) << "skipped" << path << ":" << failure;
            continue;
        }
        ++d->counts.filesRead;
        d->search = search;
        try {
            ReadRecords(dataSet, path);
        } catch (const std::exception &error) {
            qCWarning(lcStudyList) << "walking" << path << "stopped:" << error.what();
        }
        d->search = nullptr;
        d->currentPatient.reset();
    }
    return 1;
}

void DicomDirReader::ReadRecords(CMyDicomDS &dataSet, const QString &dicomDirPath)
{
    if (!d->results)
        return;
    const DirectoryRecords table = platform::dicom::readDirectoryRecords(dataSet);
    const std::vector<DirectoryRecord> &records = table.records;
    if (!table.hasSequence) {
        qCWarning(lcStudyList) << dicomDirPath << "has no directory record sequence";
        return;
    }

    const RecordIndex index(records);
    ReferencedFileResolver files(QFileInfo(dicomDirPath).path());
    std::vector<bool> visited(records.size(), false);
    std::vector<Pending> pending;
    const std::vector<std::size_t> heads = chainHeads(table, index, dicomDirPath);
    for (auto head = heads.rbegin(); head != heads.rend(); ++head)
        pending.push_back({records[*head].offset, Context {}});
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.offset == 0)
            continue;
        const std::optional<std::size_t> at = index.find(next.offset);
        if (!at) {
            ++d->counts.brokenChains;
            qCWarning(lcStudyList, "%s: offset %u %s; the chain ends there", qPrintable(dicomDirPath), next.offset,
                      next.offset > index.lastStart() ? "lies past the last record" : "is no record start");
            continue;
        }
        if (visited[*at]) {
            ++d->counts.brokenChains;
            qCWarning(lcStudyList, "%s: record at offset %u met again; the chain ends there", qPrintable(dicomDirPath),
                      next.offset);
            continue;
        }
        visited[*at] = true;
        const DirectoryRecord &record = records[*at];
        const Context below = d->finish(dataSet, record, next.context, files);
        // Depth first: the records below come before the next one on this level.
        pending.push_back({record.next, next.context});
        pending.push_back({record.lower, below});
    }

    const auto unreached = std::count(visited.begin(), visited.end(), false);
    if (unreached > 0) {
        d->counts.unreached += int(unreached);
        const auto first = std::find(visited.begin(), visited.end(), false) - visited.begin();
        qCWarning(lcStudyList, "%s: %d records reached by no chain are ignored, the first at offset %u",
                  qPrintable(dicomDirPath), int(unreached), records[std::size_t(first)].offset);
    }
    d->currentPatient.reset();
}

bool DicomDirReader::MatchPattern(const QString &patternText, const QString &valueText)
{
    if (patternText.isEmpty())
        return true;
    QString pattern = patternText.toLower();
    const QString value = valueText.toLower();
    const bool leading = pattern.startsWith(u'*');
    const bool trailing = pattern.endsWith(u'*');
    if (leading)
        pattern.remove(0, 1);
    if (trailing && !pattern.isEmpty())
        pattern.chop(1);
    pattern.remove(u'%');
    pattern.remove(u'*');
    if (leading && trailing)
        return value.contains(pattern);
    if (trailing)
        return value.startsWith(pattern);
    if (leading)
        return value.endsWith(pattern);
    return value == pattern;
}

bool DicomDirReader::IsInDateRange(const QDateTime &date, const QDateTime &start, const QDateTime &end)
{
    // A study without a date is never left out; each bound that is set is tested on its
    // own, so an open start still keeps the end.
    if (!date.isValid())
        return true;
    const QDateTime day(date.date(), QTime(0, 0));
    return (!start.isValid() || start <= day) && (!end.isValid() || day <= end);
}

const DicomDirReadCounts &DicomDirReader::GetCounts() const
{
    return d->counts;
}

QString MediaRootOfProgramFolder(const QString &programFolder)
{
    const QString folder = QDir::cleanPath(programFolder);
    if (folder == u'/')
        return folder;
    const QString parent = QFileInfo(folder).path();
    if (folder.isEmpty() || folder == u'.' || parent == u'.')
        return QString(); // a relative folder without parent: the current folder
    return parent.endsWith(u'/') ? parent : parent + u'/';
}
