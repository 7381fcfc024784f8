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
#include "app/process_objects.h"
#include "app/utilities.h"
#include "frames/studylist/referenced_file_resolver.h"
#include "frames/studylist/studylist_log.h"
#include "model/my_dicom_ds.h"
#include "platform/dicom/directory_record_file.h"
#include "platform/path_resolver.h"
#include "platform/regular_file.h"

Q_LOGGING_CATEGORY(lcStudyList, "zavrix.frames.studylist")

using platform::dicom::DicomDataSet;
using platform::dicom::DirectoryRecordFile;
using platform::dicom::Element;
using platform::dicom::Tag;
using DirectoryRecord = DirectoryRecordFile::Record;

namespace {

// A refused file ID is shown to the user by its start: a crafted one may be a kilobyte long.
constexpr int kShownIdLength = 120;

int levelOfType(DirectoryRecordFile::RecordType type)
{
    switch (type) {
    case DirectoryRecordFile::RecordType::Patient:
        return CMyDicomItemEx::LevelPatient;
    case DirectoryRecordFile::RecordType::Study:
        return CMyDicomItemEx::LevelStudy;
    case DirectoryRecordFile::RecordType::Series:
        return CMyDicomItemEx::LevelSeries;
    case DirectoryRecordFile::RecordType::Image:
        return CMyDicomItemEx::LevelImage;
    default:
        return CMyDicomItemEx::LevelOther;
    }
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
std::vector<std::size_t> chainHeads(const DirectoryRecordFile &file, const RecordIndex &index, const QString &path)
{
    const std::vector<DirectoryRecord> &records = file.records();
    std::vector<bool> pointedTo(records.size(), false);
    for (const DirectoryRecord &record : records) {
        for (const std::uint32_t target : {record.next, record.lower}) {
            if (const auto at = index.find(target))
                pointedTo[*at] = true;
        }
    }
    const std::optional<std::size_t> named = index.find(file.firstRoot());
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
                  qPrintable(path), file.firstRoot(),
                  named ? "a record that another one points to" : "where no record starts", int(heads.size()));
    return heads;
}

} // namespace

struct DicomDirReader::Private {
    DicomItemList *results = nullptr;
    EntrySink sink;
    const std::atomic<bool> *stop = nullptr;
    ProgressReporter progress;
    const CMyDicomItemEx *search = nullptr; // attached while one file is walked
    std::unique_ptr<CMyDicomItemEx> currentPatient;
    QString location;
    DicomDirReadCounts counts;
    QStringList errors;
    DicomTextPool texts;
    // Progress: the file being read of how many, the records walked of how many.
    int fileIndex = 0, fileCount = 0;

    bool stopRequested() const { return stop && stop->load(std::memory_order_relaxed); }
    bool reading() const { return results || sink; }
    void hand(std::unique_ptr<CMyDicomItemEx> entry)
    {
        if (sink)
            sink(std::move(entry));
        else
            AppendDicomItem(*results, std::move(entry));
    }
    void report(std::size_t done, std::size_t total) const
    {
        if (progress && fileCount > 0)
            progress((fileIndex + (total ? double(done) / double(total) : 1.0)) / fileCount);
    }

    // Fills a new entry from the elements of the record's item; for an image also its raw
    // file ID.
    std::unique_ptr<CMyDicomItemEx> makeEntry(CMyDicomDS &ds, Element *item, int level, QByteArray *fileId);
    bool passesSearch(const CMyDicomItemEx &study) const;
    // Null context entry and dropped set: the record could not be read; the walk ends.
    Context finish(CMyDicomDS &ds, DirectoryRecordFile &file, std::size_t index, const Context &above,
                   ReferencedFileResolver &files, bool *unreadable);
};

std::unique_ptr<CMyDicomItemEx> DicomDirReader::Private::makeEntry(CMyDicomDS &ds, Element *item, int level,
                                                                   QByteArray *fileId)
{
    auto entry = std::make_unique<CMyDicomItemEx>();
    entry->level = level;
    DicomItemFields &info = entry->info;
    auto text = [&ds](Element *e) { return ds.GetValueTextUnder(0, e); };
    // Values that repeat from record to record share one text.
    auto shared = [&](Element *e) { return texts.intern(text(e)); };
    for (Element *e = ds.firstChild(item); e; e = ds.nextSibling(e)) {
        const Tag tag = DicomDataSet::tag(e);
        switch (level) {
        case CMyDicomItemEx::LevelPatient:
            if (tag == 0x00100010)
                info.patientName = texts.intern(text(e).trimmed().replace(u'^', u' '));
            else if (tag == 0x00100020)
                info.patientId = texts.intern(text(e).trimmed());
            else if (tag == 0x00100030) {
                info.patientBirthDate = texts.intern(text(e).trimmed());
                setDate(info.patientBirthDateTime, ds, e);
            } else if (tag == 0x00100040)
                info.patientSex = texts.intern(text(e).trimmed());
            break;
        case CMyDicomItemEx::LevelStudy:
            if (tag == 0x00080020)
                setDate(info.studyDateTime, ds, e);
            else if (tag == 0x00080030)
                setTime(info.studyDateTime, ds, e);
            else if (tag == 0x00080050)
                info.accessionNumber = shared(e);
            else if (tag == 0x00081030)
                info.studyDescription = shared(e);
            else if (tag == 0x0020000D)
                info.studyInstanceUid = text(e);
            else if (tag == 0x00200010)
                info.studyId = shared(e);
            break;
        case CMyDicomItemEx::LevelSeries:
            if (tag == 0x00080021)
                setDate(info.seriesDateTime, ds, e);
            else if (tag == 0x00080031)
                setTime(info.seriesDateTime, ds, e);
            else if (tag == 0x00080060)
                info.modality = shared(e);
            else if (tag == 0x0008103E)
                info.seriesDescription = shared(e);
            else if (tag == 0x0020000E)
                info.seriesInstanceUid = text(e);
            else if (tag == 0x00200011)
                info.seriesNumber = StringToInt(text(e));
            break;
        case CMyDicomItemEx::LevelImage:
            if (tag == 0x00041500)
                *fileId = trimmedValue(ds.rawValue(e).value_or(QByteArray()));
            else if (tag == 0x00041510)
                info.sopClassUid = shared(e);
            else if (tag == 0x00041511)
                info.sopInstanceUid = text(e);
            else if (tag == 0x00041512)
                info.transferSyntax = shared(e);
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
    const DicomItemFields &want = search->info;
    const DicomItemFields &have = study.info;
    return MatchPattern(want.patientName, have.patientName) && MatchPattern(want.patientId, have.patientId)
        && MatchPattern(want.patientSex, have.patientSex) && MatchPattern(want.studyId, have.studyId)
        && MatchPattern(want.accessionNumber, have.accessionNumber)
        && IsInDateRange(have.studyDateTime, search->startDate, search->endDate);
}

Context DicomDirReader::Private::finish(CMyDicomDS &ds, DirectoryRecordFile &file, std::size_t index,
                                        const Context &above, ReferencedFileResolver &files, bool *unreadable)
{
    const DirectoryRecord &record = file.records()[index];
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
    Element *item = file.load(index, ds);
    if (!item) {
        *unreadable = true;
        return {level, nullptr, true};
    }

    QByteArray fileId;
    std::unique_ptr<CMyDicomItemEx> entry = makeEntry(ds, item, level, &fileId);
    CMyDicomItemEx *kept = entry.get();
    switch (level) {
    case CMyDicomItemEx::LevelPatient:
        currentPatient = std::move(entry);
        return {level, kept, false};
    case CMyDicomItemEx::LevelStudy: {
        DicomItemFields &info = kept->info;
        info.studyDateTimeText = texts.intern(FormatDateTime(info.studyDateTime));
        if (above.level == CMyDicomItemEx::LevelPatient) {
            const DicomItemFields &patient = above.entry->info;
            info.patientName = patient.patientName;
            info.patientId = patient.patientId;
            info.patientBirthDate = patient.patientBirthDate;
            info.patientBirthDateTime = patient.patientBirthDateTime;
            info.patientSex = patient.patientSex;
        }
        // A study left out by the search takes its series and images with it.
        if (!passesSearch(*kept))
            return {level, nullptr, true};
        hand(std::move(entry));
        ++counts.studies;
        return {level, kept, false};
    }
    case CMyDicomItemEx::LevelSeries:
        kept->info.seriesDateTimeText = texts.intern(FormatDateTime(kept->info.seriesDateTime));
        kept->parent = above.entry;
        hand(std::move(entry));
        ++counts.series;
        return {level, kept, false};
    case CMyDicomItemEx::LevelImage: {
        QString reason;
        const QString path = files.resolve(fileId, &reason);
        if (path.isEmpty()) {
            ++counts.refused;
            if (counts.firstRefusal.isEmpty())
                counts.firstRefusal
                    = QStringLiteral("\"%1\": %2").arg(QString::fromLocal8Bit(fileId.left(kShownIdLength)), reason);
            qCWarning(lcStudyList) << "image record at offset" << record.offset << "refused:" << reason << "in file ID"
                                   << fileId.left(ReferencedFileResolver::kMaxIdLength);
            return {level, nullptr, true};
        }
        kept->info.filePath = path;
        kept->parent = above.entry;
        hand(std::move(entry));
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

void DicomDirReader::SetEntrySink(EntrySink sink)
{
    d->sink = std::move(sink);
}

void DicomDirReader::SetStopFlag(const std::atomic<bool> *stop)
{
    d->stop = stop;
}

void DicomDirReader::SetProgressReporter(ProgressReporter reporter)
{
    d->progress = std::move(reporter);
}

QStringList DicomDirReader::GetReadErrors() const
{
    return d->errors;
}

void AppendDicomItem(DicomItemList &list, std::unique_ptr<CMyDicomItemEx> entry)
{
    // The study counts its images in its Number of Study Related Instances text.
    if (entry->level == CMyDicomItemEx::LevelImage && entry->parent && entry->parent->parent) {
        DicomText &count = entry->parent->parent->info.relatedInstances;
        count = QString::number(StringToInt(count.toString()) + 1);
    }
    list.push_back(std::move(entry));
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
    if (!dcm.isEmpty() && QFileInfo(dcm).isDir()) {
        const QStringList subFolders = QDir(dcm).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &sub : subFolders) {
            const QString file = names.resolve(dcm + u'/' + sub + QStringLiteral("/DICOMDIR"));
            if (!file.isEmpty() && QFileInfo(file).isFile())
                files << file;
        }
    }
    // A DICOMDIR, or a folder on its way, that is a link out of the medium is not read: its
    // records would be taken from outside, and their files looked for there.
    files.removeIf([&root](const QString &file) {
        if (platform::isRegularFileInside(file, root))
            return false;
        qCWarning(lcStudyList) << "DICOMDIR" << file << "leads outside the medium; not read";
        return true;
    });
    return files;
}

int DicomDirReader::LoadDicomDir(const CMyDicomItemEx *search)
{
    d->counts = {};
    d->errors.clear();
    d->texts = DicomTextPool();
    if (!d->reading())
        return 1;
    const QStringList paths = GetDicomDirFiles();
    d->fileCount = int(paths.size());
    for (d->fileIndex = 0; d->fileIndex < d->fileCount; ++d->fileIndex) {
        if (d->stopRequested())
            break;
        const QString &path = paths[d->fileIndex];
        DirectoryRecordFile file;
        if (!file.open(path, d->stop)) {
            ++d->counts.filesUnreadable;
            qCWarning(lcStudyList) << "skipped" << path << ":" << file.errorText();
            continue;
        }
        ++d->counts.filesRead;
        d->search = search;
        ReadRecords(file, path);
        d->search = nullptr;
        d->currentPatient.reset();
        if (file.damaged() && !file.stopped()) {
            ++d->counts.filesCut;
            d->errors << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorText());
        }
    }
    d->report(0, 0);
    return 1;
}

void DicomDirReader::ReadRecords(DirectoryRecordFile &file, const QString &dicomDirPath)
{
    if (!d->reading())
        return;
    const std::vector<DirectoryRecord> &records = file.records();
    if (!file.hasSequence()) {
        qCWarning(lcStudyList) << dicomDirPath << "has no directory record sequence";
        return;
    }

    const RecordIndex index(records);
    ReferencedFileResolver files(QFileInfo(dicomDirPath).path());
    // The records are parsed one at a time into this data set, each replacing the one before.
    CMyDicomDS dataSet;
    std::vector<bool> visited(records.size(), false);
    std::vector<Pending> pending;
    const std::vector<std::size_t> heads = chainHeads(file, index, dicomDirPath);
    for (auto head = heads.rbegin(); head != heads.rend(); ++head)
        pending.push_back({records[*head].offset, Context {}});
    std::size_t walked = 0;
    bool unreadable = false;
    while (!pending.empty() && !unreadable) {
        if ((++walked & 1023) == 0) {
            if (d->stopRequested())
                return;
            d->report(walked, records.size());
        }
        const Pending next = pending.back();
        pending.pop_back();
        if (next.offset == 0)
            continue;
        const std::optional<std::size_t> at = index.find(next.offset);
        if (!at) {
            // Past the last record of a cut file the chain was cut, not broken.
            if (file.damaged() && next.offset > index.lastStart())
                continue;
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
        const Context below = d->finish(dataSet, file, *at, next.context, files, &unreadable);
        // Depth first: the records below come before the next one on this level.
        pending.push_back({record.next, next.context});
        pending.push_back({record.lower, below});
    }
    if (unreadable)
        return; // the rest of the file cannot be read: what was read so far stays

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

QString RefusedReferencesText(const QString &dicomDirPath)
{
    DicomDirReadCounts counts;
    try {
        DirectoryRecordFile file;
        if (!file.open(dicomDirPath))
            return {};
        DicomDirReader reader;
        reader.SetEntrySink([](std::unique_ptr<CMyDicomItemEx>) {});
        reader.ReadRecords(file, dicomDirPath);
        counts = reader.GetCounts();
    } catch (const std::exception &error) {
        qCWarning(lcStudyList) << "reading" << dicomDirPath << "stopped:" << error.what();
        return {};
    }
    if (counts.refused == 0)
        return {};
    // language table: begin
    return Translate(QStringLiteral("The DICOMDIR's references to %1 of its %2 images were refused: a DICOMDIR "
                                    "may name only files in its own folder or below it.\r\nFirst refused: %3"))
        .arg(counts.refused)
        .arg(counts.refused + counts.images)
        .arg(counts.firstRefusal);
    // language table: end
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
