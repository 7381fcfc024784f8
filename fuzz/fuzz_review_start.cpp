// A user's start over the program folder's review file with their own changes in a data folder
// (the three-way merge of each record with the base it was changed from), a change saved there
// and stopped between its steps, the changes carried into the program folder's file; and the links
// a review file is reached through, resolved against the kernel's own answer.
//
// The input: a control byte, then the program folder's file, the data folder's file, an earlier
// version's file of bases and a list of links, apart by NUL bytes.

// std
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
// Qt
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLoggingCategory>
#include <QString>

// Local
#include "app/path_utils.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"

namespace {

// The work folder's name, kept where it outlives every object, for its removal at the exit.
char g_folder[4096];

// A folder of the process's own in memory where there is one (every save flushes its file),
// emptied for each input. The review file's log lines would outnumber the inputs: off.
const QString &workFolder()
{
    static const QString folder = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("zavrix.*=false"));
        const QString in = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QByteArray name = QFile::encodeName(in) + "/zavrix-fuzz-start-XXXXXX";
        if (!::mkdtemp(name.data()) || size_t(name.size()) >= sizeof g_folder)
            std::abort();
        std::memcpy(g_folder, name.constData(), size_t(name.size()) + 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(g_folder, ignored);
        });
        return QFile::decodeName(name);
    }();
    return folder;
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// What a user sees: every record of every study, as the table holds them once looked up.
using Seen = std::map<qint32, _REVIEW_STUDY_INFO_>;

Seen seenIn(_REVIEW_STUDY_TABLE_ &table)
{
    Seen seen;
    const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    for (const auto &[key, study] : table.studies())
        seen.emplace(key, *study);
    return seen;
}

// A start of this user, as the configuration manager makes it with the data folder's file on top.
Seen startOver(const QString &dataFile, const QString &programFile)
{
    _REVIEW_STUDY_TABLE_ table;
    readChangesOverRecords(dataFile, programFile, table);
    return seenIn(table);
}

// The links part: up to twelve entries, one a line, "d NAME" a folder, "f NAME" a file, "l NAME
// TARGET" a link, names of at most two parts below the work folder; then each link is resolved
// and compared with what the kernel reaches through it.
void checkLinks(const QString &root, const QByteArray &spec)
{
    // Joined as text: QDir takes a name that begins with ':' for a resource's, outside the folder.
    const auto inRoot = [&root](const QString &name) { return root + u'/' + name; };
    int entries = 0;
    QStringList links;
    for (const QByteArray &line : spec.split('\n')) {
        if (++entries > 12)
            break;
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2 || words[1].isEmpty() || words[1].size() > 24 || words[1].contains("..")
            || words[1].startsWith('/') || words[1].count('/') > 1)
            continue;
        const QString name = QString::fromLatin1(words[1]);
        const QByteArray at = QFile::encodeName(inRoot(name));
        if (words[0] == "d") {
            ::mkdir(at.constData(), 0755);
        } else if (words[0] == "f") {
            const int fd = ::open(at.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        } else if (words[0] == "l" && words.size() >= 3 && words[2].size() <= 64) {
            // A target that leaves the work folder leads only to the work folder again.
            QByteArray target = words[2];
            if (target.startsWith('/'))
                target = QFile::encodeName(root) + target;
            if (::symlink(target.constData(), at.constData()) == 0)
                links << name;
        }
    }
    for (const QString &link : links) {
        for (const QString &path : {inRoot(link), inRoot(link + QStringLiteral("/x"))}) {
            const QByteArray native = QFile::encodeName(path);
            struct stat asked;
            const bool reached = ::stat(native.constData(), &asked) == 0;
            const int err = reached ? 0 : errno;
            QString why;
            const QString resolved = ResolveFileLinks(path, &why);
            // What the kernel refuses is refused; what it reaches is what the resolution gives.
            if (!reached && err != ENOENT && !resolved.isEmpty())
                std::abort();
            if (resolved.isEmpty())
                continue;
            const QByteArray at = QFile::encodeName(resolved);
            struct stat there;
            if (reached) {
                if (::stat(at.constData(), &there) != 0 || there.st_dev != asked.st_dev || there.st_ino != asked.st_ino)
                    std::abort();
            } else if (::lstat(at.constData(), &there) == 0) {
                std::abort(); // the kernel finds nothing where the resolution names a file
            }
            // No link is left on the way to what it names.
            const QFileInfo info(resolved);
            if (!info.isAbsolute() || info.isSymLink() || QFileInfo(info.absolutePath()).canonicalFilePath() != info.absolutePath())
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 control = data[0];
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)).split('\0');
    const QByteArray programText = parts.value(0), dataText = parts.value(1), earlierText = parts.value(2);

    const QString root = workFolder();
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/program"));
    QDir().mkpath(root + QStringLiteral("/data"));
    QDir().mkpath(root + QStringLiteral("/links"));
    const QString programFile = root + QStringLiteral("/program/review_study.ini");
    const QString dataFile = root + QStringLiteral("/data/review_study.ini");
    const QString earlierFile = root + QStringLiteral("/data/review_study_base.ini");
    put(programFile, programText);
    put(dataFile, dataText);
    if (control & 1)
        put(earlierFile, earlierText);

    // The start, and a start again after a save of what it showed: nothing changes what the user sees.
    _REVIEW_STUDY_TABLE_ table;
    readChangesOverRecords(dataFile, programFile, table);
    const Seen first = seenIn(table);
    if (startOver(dataFile, programFile) != first)
        std::abort();

    // A change of the user's: a record added to the first image of the first study (or that study
    // made), saved in the data folder, each state the save leaves on the disk kept as a kill there
    // would leave it.
    {
        const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        const qint32 key = first.empty() ? 5 : first.begin()->first;
        _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, key);
        if (!study) {
            _REVIEW_STUDY_INFO_ fresh;
            fresh.StudyKey = key;
            AddReviewStudyInfo(&table, &fresh);
            study = FindReviewStudyInfo(&table, key);
        }
        if (study->Images.empty()) {
            _REVIEW_IMAGE_INFO_ image;
            image.InstanceKey = 1;
            image.StudyKey = key;
            AddReviewImageInfo(study, &image);
        }
        study->Images.begin()->second->Annotation += QStringLiteral("2|46000.%1|fuzz|1|2|3|4|;").arg(control);
    }
    const Seen changed = seenIn(table);
    std::map<ReviewSaveStep, std::pair<QByteArray, bool>> leftAt; // the data file, the earlier file there
    setReviewSaveStepsForTesting([&](ReviewSaveStep step) {
        QFile file(dataFile);
        leftAt[step] = {file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), QFile::exists(earlierFile)};
    });
    const bool saved = saveReviewStudyFile(dataFile, table);
    setReviewSaveStepsForTesting({});
    if (!saved)
        return 0; // a file that cannot be read is never written over
    if (startOver(dataFile, programFile) != changed)
        std::abort();
    // Killed between its write and the removal of an earlier version's bases: the next start shows
    // what it shows after the whole save, never the records paired with those bases.
    if (const auto written = leftAt.find(ReviewSaveStep::FileWritten); written != leftAt.end() && written->second.second) {
        const QByteArray after = [&] {
            QFile file(dataFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        put(dataFile, written->second.first);
        put(earlierFile, earlierText);
        if (startOver(dataFile, programFile) != changed)
            std::abort();
        put(dataFile, after);
        QFile::remove(earlierFile);
    }

    // The program folder's file writable: the changes go into it, and a start from it alone shows
    // what the user saw.
    if (saveReviewStudyFile(programFile, table)) {
        _REVIEW_STUDY_TABLE_ fromProgram;
        if (readReviewStudyFile(programFile, fromProgram) && seenIn(fromProgram) != changed)
            std::abort();
    }

    checkLinks(root + QStringLiteral("/links"), parts.value(3));
    return 0;
}
