#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class _REVIEW_STUDY_TABLE_;

// "review_study.ini": the review table on disk, one section per study:
//
//   [<StudyKey>]
//   StudyStatus=<study view state>
//   <InstanceKey>=<encoded image record>
//
// The file is where a user's measurements live, so it is read back from where it is
// saved, always replaced whole and atomically, and a damaged record costs nothing: a line
// that is not understood (damaged, of a kind no version reads yet, bytes that are not UTF-8)
// is written back as it stands. Several processes may save one file (two viewers with
// different user settings, two users of one medium): each save re-reads the file under a lock
// file beside it ("<name>.lock") and applies this process's own changes to what is there, and
// nothing else (review_record_merge.h tells how a change is carried over).

inline constexpr char kReviewStudyFileName[] = "review_study.ini";

// Adds the records of a review file's text to the table (which is not cleared first).
// Sections and keys in file order; a section whose name is not a whole number, a record
// that does not decode, and the key -1 are not read (the damaged ones are logged); a
// study or image key already present keeps its first record. Reads UTF-8 (with or
// without a byte-order mark), UTF-16LE with a mark, and a stretch of a line that is not UTF-8
// (a record, a field) as Latin-1.
void readReviewStudyText(const QByteArray &bytes, _REVIEW_STUDY_TABLE_ &table);

// Adds the records of the file at `path` that the table lacks (the first of a key wins), read
// beneath the file saves go to: a file each start reads again (the program folder's under the
// user's own). They show where the table lacks a record, they are no change of this process's,
// and a save writes none of them but an image the user changed, whole. The table's base stays
// as it was; `path` becomes its BeneathPath. A missing file adds nothing; false, the table
// unchanged, when it exists but cannot be read.
bool addReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table);

// The file a save of `path` writes, which is the file a start reads there: what the links at
// `path` lead to as the system follows them (ResolveFileLinks), so that a review file shared
// through a link stays shared. `problem` (when given) says why no save can write there: the
// links lead nowhere a file can be made, or to what holds no records (a FIFO, a device, a
// folder), which is never replaced; empty when a save can. `path` itself where the links lead
// nowhere.
QString reviewFileTarget(const QString &path, QString *problem = nullptr);

// Whether a save may replace the file at `path` now, as the system answers for whoever runs the
// program (asked of it at each call, after every link is followed as the system follows it): the
// file's folder can be written (a save writes its new copy and its lock there and renames the copy
// over the file, so a file that could be written in place in a folder that cannot is not written),
// and the file, when there, can be written by this user (by owner, group or mode), was not made
// read-only on purpose (every write permission off, which the atomic replace would ignore), has
// one name only (a replace would leave its other hard links with the old records), and lies in
// no folder that keeps it to another owner (the sticky bit).
bool isReviewFileWritable(const QString &path);
// Why a save may not replace the file at `path` (isReviewFileWritable()), for the user; empty
// when it may.
QString reviewFileRefusal(const QString &path);

// Removes what saves of the review file at `path` killed before their rename left beside it
// (atomicfile::removeStaleTemporaries), while no other process saves it: taken under the file's
// lock, as saves take it, so that a temporary just made and not locked yet is never taken for
// a dead one.
void removeStaleReviewTemporaries(const QString &path);

// The program that holds the lock of the review file at `path` now, as "<name>, process <id>"
// ("process <id>" where the lock does not name it), or empty when no living process holds it.
QString reviewFileLockHolder(const QString &path);

// readReviewStudyText() on a file. A missing file adds nothing and is not an error;
// false only when the file exists but cannot be read (the table is then unchanged).
// What was read becomes the table's base for later saves of the same path.
bool readReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table);

// The whole file for the table, UTF-8. Holds the table's lock while it walks it.
QByteArray writeReviewStudyText(const _REVIEW_STUDY_TABLE_ &table);

// Writes this table's changes into the file at `path`, atomically (atomic_file.h). The table
// holds what the file held at its base (its last read or save of `path`) with this process's
// changes over it, and only those changes are saved: under the lock file, the file is read
// again, and each record this table changed since its base is merged onto the record as the
// file holds it now (review_record_merge.h): the status and the view state field by field, the
// annotation and shutter lists record by record, from the table's base record to its record now.
// So what another process saved meanwhile stays, also in an image both changed: a record placed
// by each is kept, and a record both edited (or one edited and the other deleted) is the version
// of the later save; a record is matched by its text as this table had it, else by its type,
// creation time and creator. Every other line stays as the file has it, byte for byte, also
// lines no version understands. A study the table holds without a base (one made here since the
// base) where the file holds it now is one another process saved meanwhile: it keeps its status
// there, and this table's records go onto its own. Records read beneath (addReviewStudyFile)
// are no change: an image whose record came from beneath and that the user changed goes into
// the file whole, where the file lacks it.
// Deletions are not told from what the table lacks: a study goes only when it was deleted here
// (RemoveReviewStudyInfo), and then whole, every line of its sections (also when it was made
// again since: the new record then stands alone); an image this table had in its base and no
// longer holds goes with every line of its key. With a base of another path every record of
// the table counts as changed, and none of the file's is deleted but by a recorded deletion.
// A save into the file that holds the user's changes in their data folder (the table's
// ChangesFile) writes, beside each record it writes, the record beneath it was changed from (its
// base), in the same replace of the one file: a save killed at any step, or that fails, never
// leaves a record paired with the base of another save. A save of such a table anywhere else
// carries the user's changes there (_REVIEW_STUDY_TABLE_::ChangesFile) and then removes the data
// folder's file, where it is still the version the table knew.
// The table then holds what the file holds, with the changes made while the save ran merged
// onto it (they go with the next save), and that becomes its base. A missing file is made (empty
// for an empty table, so that the next start does not fall back to the shipped file); an
// unchanged file is not written. A file that exists but cannot be read (no permission, not a
// regular file, a path the system refuses, over the size limit) or that the system does not let
// be replaced now (isReviewFileWritable) is never written over.
// Saves of this process are serialised and may be called from any thread, but never while the
// calling thread holds the table's lock (checked in debug builds): a save takes the table only
// after this process's save lock, so one called under the table's lock waits for a save on
// another thread that waits for the table.
// False, with the file untouched, when it cannot be read or written; `error` then says why. Also
// false, with `busy` set, when other processes kept the file's lock for the whole wait (ten
// seconds): that is no failure of the file, and the table keeps its changes for the next save.
bool saveReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table, QString *error = nullptr,
                         bool *busy = nullptr);
// The same, waiting `lockWaitMs` for other processes' saves instead of the usual wait (a negative
// value: the usual).
bool saveReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table, int lockWaitMs, QString *error,
                         bool *busy);
// The same for a table that is not kept (a copy is saved with no base: each of its records
// counts as changed and goes onto the file's, none is deleted).
bool saveReviewStudyFile(const QString &path, const _REVIEW_STUDY_TABLE_ &table, QString *error = nullptr,
                         bool *busy = nullptr);
// The waits for the lock under way now end at the latest `milliseconds` from now (later ones
// wait as they would): the end of the program asks its user at once, instead of after a save of
// the run that waits for another program.
void limitReviewFileLockWaitsUnderWay(int milliseconds);
// How long saves wait for the lock from now on, for tests that hold it.
void setReviewFileLockWaitForTesting(int milliseconds);
// The size of the runs a save reads a file another process changed in, for tests of lines that
// straddle them; 0: the usual.
void setReviewFileReadPieceForTesting(qsizetype bytes);
// Called by each save between taking the table's changes and writing the file (the table then
// free), for tests that change the table meanwhile; empty: nothing.
void setReviewSaveStepForTesting(std::function<void()> afterChangesTaken);
// The steps of a save, for tests that stop it there (a kill): its changes taken, before anything
// is written; its file written (renamed into place); the data folder's file removed after a save
// that carried its records into another file.
enum class ReviewSaveStep { ChangesTaken, FileWritten, DataFolderEmptied };
void setReviewSaveStepsForTesting(std::function<void(ReviewSaveStep)> step);

// An earlier version kept the bases of the records of a file in the user's data folder in a file
// of its own beside it ("review_study_base.ini"), written after the file: a save killed between
// the two writes left records paired with the bases of another save. Its bases are taken in once,
// for a file at `reviewFile` that does not keep its bases itself (one written by this version
// says so, ReviewDocument::basesInsideHeader(), and was written after them), from the table's
// own read of that file; the next save there writes them into the file, beside the records they
// belong to, and the old file goes (as it goes when the records are carried to the program
// folder's file). A missing file is none; false when it cannot be read (no bases
// then: each record saved there stands as saved).
bool readEarlierChangeBases(const QString &reviewFile, _REVIEW_STUDY_TABLE_ &table);

// What a start reads where this user's changes lie in a data folder of their own, over the
// program folder's records: the file `dataFile` there (the table's base, where saves go while the
// program folder's file cannot be written, its records with their bases), the records of
// `beneath` (the program folder's file, else the shipped one) beneath it, and an earlier
// version's bases beside `dataFile` (readEarlierChangeBases). The table, emptied first, has
// `dataFile` for its ChangesFile. A file that cannot be read is logged by its reader, leaves its
// records out, and is never written over.
void readChangesOverRecords(const QString &dataFile, const QString &beneath, _REVIEW_STUDY_TABLE_ &table);

// The review file a start must read: the one in `saveFolder` (the folder saves write
// to) when it exists there, else the one shipped in `shippedFolder` (the "Config"
// folder). Either folder may end with "/" or not.
QString reviewStudyFileToLoad(const QString &saveFolder, const QString &shippedFolder);

// readReviewStudyFile() of reviewStudyFileToLoad(): what the configuration loader calls.
bool loadReviewStudyFile(const QString &saveFolder, const QString &shippedFolder,
                         _REVIEW_STUDY_TABLE_ &table);

// A study a save would write: its key, and its status text (empty for a study deleted here).
struct ReviewStudyToSave {
    qint32 key = -1;
    QString status;
};
// The studies a save of the table into the file at `path` would write: those whose records
// differ from what the table last read or wrote there (every study when that was another file),
// those deleted here included, by key; none is decoded for it. What is lost when such a save fails.
// Any thread; not while holding the table's lock.
std::vector<ReviewStudyToSave> reviewStudiesToSave(_REVIEW_STUDY_TABLE_ &table, const QString &path);
