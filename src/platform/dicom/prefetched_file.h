#pragma once

// std
#include <chrono>
#include <memory>
#include <thread>
// Qt
#include <QString>

namespace platform::dicom {

class DicomDataSet;

// One file named at start-up, read and its first frame decoded on a worker while the program
// builds its windows, so that the first load of that same file (DicomDataSet::load) takes the
// result instead of reading and decoding it again. What was read ahead is handed out once; it
// is freed when taken, when the object goes, or after `keep` if nobody asked for it. A load
// that comes before the reading has begun reads on its own; one that comes while it runs
// waits for it. A file that changed since (other size, modification or status change time,
// or another file at that path) is read again, and a file the reading failed on is read
// again by the load, which then reports the failure as it always does.
//
// Only one regular file at a time, never a DICOMDIR (that is walked record by record).
class PrefetchedFile {
public:
    explicit PrefetchedFile(const QString &path, std::chrono::milliseconds keep = std::chrono::seconds(5));
    ~PrefetchedFile();
    PrefetchedFile(const PrefetchedFile &) = delete;
    PrefetchedFile &operator=(const PrefetchedFile &) = delete;

    // False when the path was not read ahead at all (not a regular file, a DICOMDIR, or another
    // file is being read ahead already).
    bool isActive() const { return m_worker.joinable(); }
    // Returns once the reading has ended (whether it held anything or not).
    void waitRead() const;

    // The content read ahead for the file at path, or null; see above.
    static std::unique_ptr<DicomDataSet> take(const QString &path);
    // Whether anything read ahead is still held.
    static bool isHolding();

private:
    void run(const QString &path, std::chrono::milliseconds keep);

    std::thread m_worker;
};

} // namespace platform::dicom
