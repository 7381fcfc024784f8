#pragma once

// Qt
#include <QObject>
#include <QString>
#include <QStringList>
// std
#include <memory>
#include <thread>
#include <vector>
// Local
#include "frames/studylist/dicom_dir_reader.h"

// One DICOMDIR search run on a worker thread, so that the window never waits for the read:
// the worker reads the location's DICOMDIRs with the search record, at a lower priority than
// the interface, and passes the entries into an inbox in batches; the user-interface thread
// takes them from it (TakeEntries) in slices as short as it likes, and is told when there are
// entries to take, how far the read is and when it ended.
//
// A stop (Stop, or destroying the job) ends the read at the next record; the entries handed
// so far stay takeable. The worker touches no widget and no entry it has handed over.
// The job lives on the user-interface thread; its signals arrive there.
class DicomDirSearchJob : public QObject {
    Q_OBJECT
public:
    // The location as the reader takes it (a folder or a DICOMDIR file); the search record is
    // copied (null: every study). Entries of an earlier search given as leftovers, and the rows
    // that listed them (leftoverRows), are freed by the worker before it reads.
    DicomDirSearchJob(const QString &location, const CMyDicomItemEx *search, DicomItemList leftovers = {},
                      std::shared_ptr<void> leftoverRows = {}, QObject *parent = nullptr);
    // Stops the read and waits for the worker, which ends at its next record.
    ~DicomDirSearchJob() override;

    void Start();
    void Stop();
    bool IsStopRequested() const;
    // The worker has ended (finished has been sent or is on its way).
    bool IsDone() const;

    // Moves up to `most` entries, in list order, to the end of `out`; how many it moved. It
    // never waits for the worker: while the worker hands entries over it moves none and says
    // so in *busy. Once it has emptied the inbox, the next entries are told by entriesReady.
    std::size_t TakeEntries(std::vector<std::unique_ptr<CMyDicomItemEx>> &out, std::size_t most,
                            bool *busy = nullptr);
    bool HasEntries() const;

    // After finished: the reader's figures and the files that failed part way.
    DicomDirReadCounts Counts() const;
    QStringList ReadErrors() const;

signals:
    // There are entries to take; sent again only after TakeEntries has emptied the inbox.
    void entriesReady();
    // How far the read is, from 0 to 1; at most every few milliseconds.
    void progressed(double fraction);
    // The worker ended: after the last entriesReady.
    void finished();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};
