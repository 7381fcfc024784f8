#pragma once

#include "frames/studylist/my_dicom_item_ex.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace platform::dicom {
class DirectoryRecordFile;
}

// Figures of the last LoadDicomDir (or of the ReadRecords calls since).
struct DicomDirReadCounts {
    int filesRead = 0;       // DICOMDIRs loaded and walked
    int filesUnreadable = 0; // found, but damaged from the start or not DICOM
    int filesCut = 0;        // read up to a damage or a read failure part way (records before it kept)
    int studies = 0;         // entries appended
    int series = 0;
    int images = 0;
    int refused = 0;      // image records whose Referenced File ID was refused
    QString firstRefusal; // the first refused file ID and why, as the log gives it
    int strays = 0;       // records under a record of the wrong level, dropped with their subtree
    int brokenChains = 0; // chains cut at a record met again or an offset where no record starts
    int unreached = 0;    // records that no chain reached, ignored
};

// Reads the DICOMDIRs of a medium or folder into the flat list of study, series and image
// entries that the study list shows: the walk state and operations of the DICOMDIR
// browser control, which forwards its reader operations here, without any window.
//
// Records are followed the way a DICOMDIR links them, by their next and lower-level
// offsets, whatever their encoding; a chain ends at a record met before, at an offset
// where no record starts, or past the last record. A series is kept under the study
// record above it, an image under the series above it, a study at the top or under a
// patient; records of other types pass their children on. Image records whose
// Referenced File ID could name a file outside the DICOMDIR's folder are refused. Each
// such event is logged ("zavrix.frames.studylist") and counted.
//
// A DICOMDIR is read record by record (platform::dicom::DirectoryRecordFile): memory holds the
// entries and a small index, never the file's whole data set. A file that fails part way
// keeps what was read before the failure (GetReadErrors says where).
//
// Reading never writes, renames or creates anything. Use on one thread; only the stop flag
// may be set from another.
class DicomDirReader {
public:
    DicomDirReader();
    ~DicomDirReader();
    DicomDirReader(const DicomDirReader &) = delete;
    DicomDirReader &operator=(const DicomDirReader &) = delete;

    // The list that receives the entries; not owned. Without one (or a sink) a read walks
    // nothing.
    void SetResultList(DicomItemList *list);
    DicomItemList *GetResultList() const;
    // Where entries go instead of the list, one by one in list order (another thread may
    // take them): each series after its study, each image after its series. The receiver
    // appends them with AppendDicomItem.
    using EntrySink = std::function<void(std::unique_ptr<CMyDicomItemEx>)>;
    void SetEntrySink(EntrySink sink);
    // A flag that, once set, ends the read at the next record; what was handed stays.
    void SetStopFlag(const std::atomic<bool> *stop);
    // Told now and then how far the read is, from 0 to 1.
    using ProgressReporter = std::function<void(double)>;
    void SetProgressReporter(ProgressReporter reporter);

    // Where the next read looks: a folder is the root; a DICOMDIR file is read under its
    // own name and its folder is the root; an empty text restores the default root, the
    // parent folder of the program's folder.
    void SetLocation(const QString &location);
    QString GetLocation() const;
    // The root folder, ending with '/'.
    QString GetMediaRoot() const;
    // The DICOMDIRs a read takes, in order, as spelled on disk: the root's DICOMDIR (or
    // the file given as location), then the DICOMDIR of every sub-folder of the root's
    // DCM folder, by name. Names are matched without regard to case.
    QStringList GetDicomDirFiles() const;

    // Reads every file of GetDicomDirFiles and appends the studies that pass the search
    // record's conditions (null: every study), each followed by its series and images.
    // Missing, damaged and non-DICOM files are skipped. Always returns 1.
    int LoadDicomDir(const CMyDicomItemEx *search);
    // Walks the records of one opened DICOMDIR read from `dicomDirPath`, whose folder the
    // file IDs are relative to, applying the search record LoadDicomDir attached.
    void ReadRecords(platform::dicom::DirectoryRecordFile &file, const QString &dicomDirPath);

    // Pattern of one search field, without regard to case: empty matches everything;
    // "ab*" starts with, "*ab" ends with, "*ab*" contains, "ab" equals. Other '*' and
    // every '%' are dropped from the pattern, never wildcards.
    static bool MatchPattern(const QString &pattern, const QString &value);
    // True when the date (its day) is not before a valid start and not after a valid end;
    // an invalid start or end leaves that side open, an invalid date is always in.
    static bool IsInDateRange(const QDateTime &date, const QDateTime &start, const QDateTime &end);

    const DicomDirReadCounts &GetCounts() const;
    // The files of the last read that failed part way, each with where and why.
    QStringList GetReadErrors() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Appends an entry as the reader hands it; an image counts into its study's Number of Study
// Related Instances text.
void AppendDicomItem(DicomItemList &list, std::unique_ptr<CMyDicomItemEx> entry);

// What the user is told of the DICOMDIR file at the path whose image records were refused for
// file IDs that could name files outside its folder: how many of how many, why, and the first
// refused ID; empty when it refused none or is no DICOMDIR that can be read.
QString RefusedReferencesText(const QString &dicomDirPath);

// The default media root for a program folder: its parent, ending with '/'; the folder
// itself when it has no parent.
QString MediaRootOfProgramFolder(const QString &programFolder);
