#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

#include <vector>

namespace testdata {

// How long a test waits for what another process or a server does (its start, a line of its log,
// its end) before it calls that a fault: as long as a machine running the whole suite beside
// other work may need, and well under the 600 s ctest gives one test.
constexpr int kPatienceMs = 180000;

// Folder of pydicom's test_files (CT_small.dcm, dicomdirtests/, charset_files/ ...),
// or an empty string when the build was configured without it.
QString pydicomDir();

// Absolute path of a file in the pydicom test set; empty when the set is missing.
QString pydicomFile(const QString &relativePath);

// Absolute path of a small fixture committed under tests/data.
QString fixture(const QString &relativePath);

// Copies every file below `from` to the same place below `to`, making the folders on the way,
// each copy readable and writable by its owner (a tree copied from a read-only checkout stays
// writable, as a medium's "Config" copied by the program is); false when `from` is no folder or
// a file could not be copied (the others are copied all the same).
bool copyTree(const QString &from, const QString &to);

// The character-set samples of pydicom (charset_files/chr*.dcm, path relative to the test
// files' folder) with the Patient's Name pydicom's own tests expect. Where a file ends the
// name with an empty component group ("=") the value keeps it; pydicom's name object drops it.
struct CharsetSample {
    QString file;
    QString patientName;
};
const std::vector<CharsetSample> &charsetSamples();

// Runs the tests of this binary that the filter names in a child process, with the given
// environment variables added and its output passed through; true when it ended normally
// within kPatienceMs with exit code 0. Restart tests use it: the child saves, the parent reads.
bool runChildTests(const QString &filter, std::initializer_list<std::pair<QString, QString>> variables);

} // namespace testdata

// Skips the current test when the pydicom set is not there (a build configured by hand);
// test.sh always provides it, so CI never skips.
#define ZAVRIX_REQUIRE_PYDICOM()                                                            \
    do {                                                                                    \
        if (testdata::pydicomDir().isEmpty())                                               \
            GTEST_SKIP() << "pydicom test files not configured (ZAVRIX_PYDICOM_DIR)";       \
    } while (0)
