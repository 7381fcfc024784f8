#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Writes a crash report when the program dies: a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGSYS) on any thread, or std::terminate. The report is a text file named
// "<name>_<time>_<platform>.dmp" (time "%Y_%m_%d_%H_%M_%S", local; "<time>.dmp" when name and
// platform are both empty) in the private folder given at construction, created there as a new
// file (a link at its name is never followed; a report of the same second is replaced), and holds the signal, the fault
// address, the faulting instruction, a symbolised backtrace and the process's memory map. After
// writing, the signal's default action ends the process, so it still dies by that signal.
//
// Nothing on the crash path shows a window, allocates or takes a lock: the folder and the texts
// are encoded into fixed buffers when they are set, and the report is written with write(2) and
// backtrace_symbols_fd. When the file cannot be created, one line goes to standard error instead.
// Symbol names come from the dynamic symbol table, so the program links with -rdynamic.
//
// One writer at a time: construct it first thing in main and keep it for the whole run (the
// destructor puts the previous handlers back). Setters run on the user-interface thread.
class CMyCrashDumpWriter {
public:
    // `folder` is made private to this user (mode 0700, created when missing) and must not be a
    // link; its parent must be a folder of this user. When it cannot be had no report is written
    // (the crash path says so on standard error). Blanks of `name` become "_".
    explicit CMyCrashDumpWriter(const QString &folder, const QString &name = QString(),
                                const QString &platform = QString());
    ~CMyCrashDumpWriter();
    CMyCrashDumpWriter(const CMyCrashDumpWriter &) = delete;
    CMyCrashDumpWriter &operator=(const CMyCrashDumpWriter &) = delete;

    void SetName(const QString &name);
    void SetPlatform(const QString &platform);
    QString GetName() const { return m_name; }
    QString GetPlatform() const { return m_platform; }
    // The folder reports go into, ending with '/'; empty when there is none.
    QString GetFolder() const { return m_folder; }

    // The pieces the crash path builds the file name from, usable without allocation.
    // "%Y_%m_%d_%H_%M_%S" of `localSeconds` (seconds since 1970-01-01 00:00 in local time):
    // writes 19 characters and a terminating NUL.
    static void FormatDumpTime(std::int64_t localSeconds, char out[20]);
    // The file name of the table above into `out`; false (and `out` empty) when it does not fit.
    static bool FormatDumpFileName(char *out, std::size_t capacity, const char *name, const char *time,
                                   const char *platform);

private:
    void publish();

    QString m_folder;
    QString m_name;
    QString m_platform;
};
