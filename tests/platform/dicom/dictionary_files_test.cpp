#include "platform/dicom/dictionary_files.h"
#include "platform/dicom/dicom_dictionary.h"
#include "platform/dicom/dictionary_compare.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace platform::dicom;

namespace {

std::vector<std::string> defaultFiles()
{
    std::vector<std::string> files;
    std::istringstream list(DCM_DICT_DEFAULT_PATH);
    for (std::string path; std::getline(list, path, ENVIRONMENT_PATH_SEPARATOR);)
        if (!path.empty())
            files.push_back(path);
    return files;
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(DictionaryFiles, ShippedFilesGiveDcmtksOwnEntries)
{
    const std::vector<std::string> files = defaultFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        // The shipped files are read here, not handed back to DCMTK's slow reader.
        const auto rows = ParseDictionaryText(readAll(path));
        ASSERT_TRUE(rows);
        EXPECT_GT(rows->size(), 1000u);
        DcmDataDictionary theirs(OFFalse, OFFalse), ours(OFFalse, OFFalse);
        ASSERT_TRUE(theirs.loadDictionary(path.c_str()));
        ASSERT_TRUE(LoadDictionaryFile(ours, path.c_str()));
        EXPECT_EQ(dictionary_compare::difference(theirs, ours), "");
    }
}

// Each text, as a file, gives what DCMTK's reader makes of it, whether this reader takes it or
// leaves it to DCMTK.
TEST(DictionaryFiles, OddLinesEndAsDcmtkReadsThem)
{
    struct Case {
        std::string text;
        bool taken;
    };
    const Case cases[] = {
        {"(0010,0010)\tPN\tPatientName\t1\tDICOM\n", true},
        {"(0028,0010)\tUS\tRows", true}, // no VM, no version, no line break
        {"# a comment\n\n   \t\n  # another\n(0008,0005)\tCS\tSpecificCharacterSet\t1-n\tDICOM\n", true},
        {"(6000-60FF,3000)\tOB\tOverlayData\t1\tDICOM\n", true},     // even groups
        {"(6001-o-60FF,0010)\tUS\tOddOverlayRows\t1\tDICOM\n", true}, // odd groups
        {"(0020,3100-31FF)\tCS\tSourceImageIDs\t1-n\tDICOM/retired\n", true},
        {"(0009,\"GEMS IDEN 01\",01)\tSH\tFullFidelity\t2-2n\tPrivate\n", true},
        {"(0009,\"\",01)\tSH\tNoCreator\t1\n", true},
        {"(0018,1310)\tUS\t Acquisition Matrix \t 4 \t DI COM \t\n", true}, // blanks taken out
        {"(0008,0006)\tSQ\tLanguageCodeSequence\tn\n(0018,0010)\tLO\tX\t2n\n(0018,0011)\tDS\tY\t2-6\n", true},
        {"(0010,0010)\tPN\tX\t+1\n", false},                // a sign DCMTK's scanf takes
        {"(0x10,0010)\tPN\tX\t1\n", false},                 // a prefix too
        {" (0010,0010)\tPN\tX\t1\n", false},                // a blank before the tag
        {"(0010,0010)\tZZ\tUnknownVr\t1\n", false},         // DCMTK refuses the line
        {"(0010,0010)\tPN\n", false},                       // too few fields
        {"(0010,0010)\tPN\tX\t1\tDICOM\textra\n", false},   // too many
        {"(0010,0010)\tPN\tX\t1-3x\n", false},              // a VM DCMTK refuses
        {"(6000-x-60FF,3000)\tOB\tX\t1\n", false},          // an unknown range
        {"(0010,0010)\tPN\tPatient\xC3\xA4Name\t1\n", false}, // not ASCII
        {"#" + std::string(3000, '-') + "\n(0010,0020)\tLO\tPatientID\t1\n", false}, // read in pieces
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        EXPECT_EQ(ParseDictionaryText(c.text).has_value(), c.taken);
        const std::string path = dir.filePath(QStringLiteral("case%1.dic").arg(n++)).toStdString();
        std::ofstream(path, std::ios::binary) << c.text;
        DcmDataDictionary theirs(OFFalse, OFFalse), ours(OFFalse, OFFalse);
        EXPECT_EQ(LoadDictionaryFile(ours, path.c_str()), bool(theirs.loadDictionary(path.c_str())));
        EXPECT_EQ(dictionary_compare::difference(theirs, ours), "");
    }
    DcmDataDictionary none(OFFalse, OFFalse);
    EXPECT_FALSE(LoadDictionaryFile(none, dir.filePath(QStringLiteral("missing.dic")).toStdString().c_str()));
    EXPECT_EQ(none.numberOfEntries(), 0);
}

// In a process of its own, so that DCMTK's dictionary is made here: the start-up's preload gives
// the dictionary DCMTK would have read itself, and leaves no variable behind for child processes.
TEST(DictionaryFiles, PreloadGivesDcmtksDictionaryAndLeavesTheEnvironment)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::unsetenv(DCM_DICT_ENVIRONMENT_VARIABLE);
            {
                const DicomDictionary::Preload preload;
                if (std::getenv(DCM_DICT_ENVIRONMENT_VARIABLE)) {
                    std::fputs("the variable stayed\n", stderr);
                    std::_Exit(1);
                }
            }
            DcmDataDictionary &global = dcmDataDict.wrlock();
            DcmDataDictionary own(OFFalse, OFTrue);
            const bool loaded = global.isDictionaryLoaded() && own.isDictionaryLoaded() && global.numberOfEntries() > 5000;
            const std::string difference = dictionary_compare::difference(own, global);
            dcmDataDict.wrunlock();
            if (!loaded || !difference.empty()) {
                std::fprintf(stderr, "loaded %d: %s\n", int(loaded), difference.c_str());
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}
