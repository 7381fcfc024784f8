#pragma once

#include <QString>

#include <vector>

namespace testdata {

// Folder of pydicom's test_files (CT_small.dcm, dicomdirtests/, charset_files/ ...),
// or an empty string when the build was configured without it.
QString pydicomDir();

// Absolute path of a file in the pydicom test set; empty when the set is missing.
QString pydicomFile(const QString &relativePath);

// Absolute path of a small fixture committed under tests/data.
QString fixture(const QString &relativePath);

// The character-set samples of pydicom (charset_files/chr*.dcm, path relative to the test
// files' folder) with the Patient's Name pydicom's own tests expect. Where a file ends the
// name with an empty component group ("=") the value keeps it; pydicom's name object drops it.
struct CharsetSample {
    QString file;
    QString patientName;
};
const std::vector<CharsetSample> &charsetSamples();

} // namespace testdata

// Skips the current test when the pydicom set is not there (a build configured by hand);
// test.sh always provides it, so CI never skips.
#define ZAVRIX_REQUIRE_PYDICOM()                                                            \
    do {                                                                                    \
        if (testdata::pydicomDir().isEmpty())                                               \
            GTEST_SKIP() << "pydicom test files not configured (ZAVRIX_PYDICOM_DIR)";       \
    } while (0)
