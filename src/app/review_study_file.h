#pragma once

#include <QByteArray>
#include <QString>

class _REVIEW_STUDY_TABLE_;

// "review_study.ini": the review table on disk, one section per study:
//
//   [<StudyKey>]
//   StudyStatus=<study view state>
//   <InstanceKey>=<encoded image record>
//
// The file is where a user's measurements live, so it is read back from where it is
// saved, always replaced whole and atomically, and a damaged record costs only itself.

inline constexpr char kReviewStudyFileName[] = "review_study.ini";

// Adds the records of a review file's text to the table (which is not cleared first).
// Sections and keys in file order; a section whose name is not a whole number, a record
// that does not decode, and the key -1 are skipped (the damaged ones are logged); a
// study or image key already present keeps its first record. Reads UTF-8 (with or
// without a byte-order mark), UTF-16LE with a mark, and Latin-1 for anything else.
void readReviewStudyText(const QByteArray &bytes, _REVIEW_STUDY_TABLE_ &table);

// readReviewStudyText() on a file. A missing file adds nothing and is not an error;
// false only when the file exists but cannot be read (the table is then unchanged).
bool readReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table);

// The whole file for the table, UTF-8. Holds the table's lock while it walks it.
QByteArray writeReviewStudyText(const _REVIEW_STUDY_TABLE_ &table);

// Replaces the file at `path` with the table's image, atomically (atomic_file.h). An
// empty table writes an empty file rather than deleting it, so that the next start
// does not fall back to the shipped file and bring removed records back. Saves of this
// process are serialised, in the order their snapshots of the table were taken, and may
// be called from any thread, also while holding the table's lock. False, with the
// previous file untouched, when the file cannot be written; `error` then says why.
bool saveReviewStudyFile(const QString &path, const _REVIEW_STUDY_TABLE_ &table,
                         QString *error = nullptr);

// The review file a start must read: the one in `saveFolder` (the folder saves write
// to) when it exists there, else the one shipped in `shippedFolder` (the "Config"
// folder). Either folder may end with "/" or not.
QString reviewStudyFileToLoad(const QString &saveFolder, const QString &shippedFolder);

// readReviewStudyFile() of reviewStudyFileToLoad(): what the configuration loader calls.
bool loadReviewStudyFile(const QString &saveFolder, const QString &shippedFolder,
                         _REVIEW_STUDY_TABLE_ &table);
