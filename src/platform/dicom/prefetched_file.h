#pragma once

// std
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
// Qt
#include <QString>

namespace platform::dicom {

class DicomDataSet;

// One file named at start-up, read and its first frame decoded on a worker while the program
// builds its windows, so that the first load of that same file (DicomDataSet::load) takes the
// result instead of reading and decoding it again. What was read ahead is handed out once; it
// is freed when taken, when the object goes, on release(), or after `keep` if one was given and
// nobody asked for it within it. Without a `keep` no start is too slow to take it: a start run
// under a profiler or on a loaded machine would otherwise read and decode its first image twice.
// A load that comes before the reading has begun reads on its own; one that comes while it runs
// waits for it. A file that changed since (other size, modification or status change time,
// or another file at that path) is read again. A file the reading refused is refused by the
// load without reading it again, for the same reason and in the same words (the path as the
// load names it), and the refusal is logged once, by the reading; where the reading ran out of
// memory the load reads again.
//
// Only one regular file at a time, never a DICOMDIR (that is walked record by record).
class PrefetchedFile {
public:
    // Held until taken or released, however long that takes.
    static constexpr std::chrono::milliseconds kUntilReleased = std::chrono::milliseconds::max();

    explicit PrefetchedFile(const QString &path, std::chrono::milliseconds keep = kUntilReleased);
    ~PrefetchedFile();
    PrefetchedFile(const PrefetchedFile &) = delete;
    PrefetchedFile &operator=(const PrefetchedFile &) = delete;

    // False when the path was not read ahead at all (not a regular file, a DICOMDIR, or another
    // file is being read ahead already).
    bool isActive() const { return m_worker.joinable(); }
    // Returns once the reading has ended (whether it held anything or not).
    void waitRead() const;

    // What was read ahead for the file at path, or null; see above. A refused file's data set
    // is empty, its failure() and errorText() saying why.
    static std::unique_ptr<DicomDataSet> take(const QString &path);
    // Whether the content of a file read ahead is still held (a refusal holds none).
    static bool isHolding();
    // Nobody will ask any more (the files named at start-up have been opened): what is held is
    // freed, a reading not begun does not begin, one under way drops what it reads.
    static void release();

    // The worker's steps, for a test to hold the worker at one of them and so force the order
    // of a load and the reading ahead.
    enum class Step {
        Begin, // about to read the file
        Read,  // the file read, its first frame not yet decoded
    };
    using StepHook = std::function<void(Step)>;
    static void setStepHook(StepHook hook);

private:
    void run(const QString &path, std::chrono::milliseconds keep);

    std::thread m_worker;
};

} // namespace platform::dicom
