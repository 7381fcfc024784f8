/*
 * Checks the DICOM dictionary: lookup by tag, rows inserted at run time, parsing of value
 * multiplicities, UID names and the preload at start-up. The functions are static and work on one
 * table shared by the process, so the tests that depend on its content call resetToDefault()
 * first. The preload test runs in a child process, because it needs DCMTK's global dictionary not
 * to have been made yet.
 */
#include "platform/dicom/dicom_dictionary.h"

#include <cstdio>
#include <cstdlib>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>

#include <gtest/gtest.h>

using namespace platform::dicom;

TEST(DicomDictionary, GivesTheStandardsNamesWithVrAndVm)
{
    DicomDictionary::resetToDefault();
    struct Case {
        Tag tag;
        const char *name;
        const char *vr;
        // The allowed numbers of values run from vmMin to vmMax in steps of vmStep. A fixed
        // multiplicity repeats its number in all three, so Pixel Spacing has 2, 2, 2.
        std::uint32_t vmMin, vmMax, vmStep;
    };
    const Case cases[] = {
        {0x00100010, "Patient's Name", "PN", 1, 1, 1},
        {0x00280030, "Pixel Spacing", "DS", 2, 2, 2},
        {0x00080005, "Specific Character Set", "CS", 1, kVmUnbounded, 1},
        {0x00200037, "Image Orientation (Patient)", "DS", 6, 6, 6},
        {0x7FE00010, "Pixel Data", "OB", 1, 1, 1},          // OB or OW: read as OB
        {0x00080010, "Recognition Code (Retired)", "SH", 1, 1, 1},
        {0x60003000, "Overlay Data", "OB", 1, 1, 1},        // a repeating group
        {0x60220010, "Overlay Rows", "US", 1, 1, 1},
        {0x00189810, "Zero Velocity Pixel Value", "US", 1, 1, 1}, // US or SS
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = DicomDictionary::find(c.tag);
        // Leaves the test before an empty result is dereferenced below.
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name.toStdString(), c.name);
        EXPECT_EQ(entry->vr, makeVr(c.vr[0], c.vr[1]));
        EXPECT_EQ(entry->vmMin, c.vmMin);
        EXPECT_EQ(entry->vmMax, c.vmMax);
        EXPECT_EQ(entry->vmStep, c.vmStep);
        EXPECT_EQ(DicomDictionary::vrOf(c.tag), entry->vr);
    }
    EXPECT_FALSE(DicomDictionary::find(0x00091234)); // private, no creator known
    // An unknown tag gives VR 0 here, where find() gives an empty optional.
    EXPECT_EQ(DicomDictionary::vrOf(0x00091234), 0);
}

TEST(DicomDictionary, InsertedRowsWinUntilReset)
{
    // Rows inserted elsewhere in the process would still be in the table otherwise.
    DicomDictionary::resetToDefault();
    TagEntry entry;
    entry.tag = 0x00143050;
    entry.name = QStringLiteral("Dark Current Counts");
    entry.vr = makeVr('O', 'W');
    // The default dictionary already has this tag, as the check after the reset shows, so the
    // insert covers an existing row.
    ASSERT_TRUE(DicomDictionary::insert(entry));
    EXPECT_EQ(DicomDictionary::find(0x00143050)->vr, makeVr('O', 'W'));
    entry.name = QStringLiteral("Changed");
    entry.vr = makeVr('O', 'B');
    // A second insert of the same tag replaces the first one; it is not refused as a duplicate.
    ASSERT_TRUE(DicomDictionary::insert(entry));
    EXPECT_EQ(DicomDictionary::find(0x00143050)->name, QStringLiteral("Changed"));
    EXPECT_EQ(DicomDictionary::vrOf(0x00143050), makeVr('O', 'B'));

    TagEntry masked = entry;
    // This mask clears the low byte of the group, so the row would stand for many tags; insert()
    // takes only rows for a single tag.
    masked.mask = 0xFF00FFFF;
    EXPECT_FALSE(DicomDictionary::insert(masked));
    TagEntry badVr = entry;
    badVr.vr = makeVr('Z', 'Z');
    EXPECT_FALSE(DicomDictionary::insert(badVr));

    DicomDictionary::resetToDefault();
    EXPECT_EQ(DicomDictionary::find(0x00143050)->name, QStringLiteral("Dark Current Counts"));
    // Walking the dictionary gives each tag once, in tag order.
    const std::vector<TagEntry> all = DicomDictionary::entries();
    ASSERT_GT(all.size(), 4000u);
    // Strictly less proves the order and the absence of duplicates at once, since two equal tags
    // would fail.
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_LT(all[i - 1].tag, all[i].tag);
}

TEST(DicomDictionary, ParsesValueMultiplicities)
{
    struct Case {
        const char *vm;
        bool ok;
        std::uint32_t min, max, step;
    };
    // "2-2n" allows 2, 4, 6 and so on, so its step is 2, while "6-n" allows any number from 6,
    // with step 1. A lone "n" has no minimum and "0" allows no value, so both are refused.
    const Case cases[] = {
        {"1", true, 1, 1, 1},          {"3", true, 3, 3, 3},
        {"1-n", true, 1, kVmUnbounded, 1}, {"2-2n", true, 2, kVmUnbounded, 2},
        {"3-3n", true, 3, kVmUnbounded, 3}, {"6-n", true, 6, kVmUnbounded, 1},
        {"1-3", true, 1, 3, 1},        {"", false, 0, 0, 0},
        {"n", false, 0, 0, 0},         {"0", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vm);
        std::uint32_t min = 0, max = 0, step = 0;
        EXPECT_EQ(DicomDictionary::parseVm(QString::fromLatin1(c.vm), min, max, step), c.ok);
        // After a refusal the three outputs are not looked at, so nothing is promised about them.
        if (c.ok) {
            EXPECT_EQ(min, c.min);
            EXPECT_EQ(max, c.max);
            EXPECT_EQ(step, c.step);
        }
    }
}

TEST(DicomDictionary, NamesUids)
{
    struct Case {
        const char *uid;
        const char *name;
    };
    // The CT UID ends in a blank, as a padded value may, and must still be found. Unknown and
    // empty UIDs give no name.
    const Case cases[] = {
        {"1.2.840.10008.5.1.4.1.1.88.11", "Basic Text SR Storage"},
        {"1.2.840.10008.5.1.4.1.1.104.1", "Encapsulated PDF Storage"},
        {"1.2.840.10008.1.2.4.90", "JPEG 2000 Image Compression (Lossless Only)"},
        {"1.2.840.10008.5.1.4.1.1.2 ", "CT Image Storage"},
        {"1.2.3.4", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uid);
        const auto name = DicomDictionary::uidName(QString::fromLatin1(c.uid));
        EXPECT_EQ(name.has_value(), c.name != nullptr);
        if (name && c.name) {
            EXPECT_EQ(name->toStdString(), c.name);
        }
    }
}

// In a process of its own, so that DCMTK's dictionary is made here: the start-up's preload leaves
// the dictionary DCMTK reads from its own files, and no variable behind for child processes.
TEST(DicomDictionary, PreloadGivesDcmtksOwnDictionary)
{
    // This style starts the test program afresh for the child instead of only forking, so nothing
    // loaded by earlier tests is carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The inner braces end the preload's life before anything is compared. `own` skips the
    // built-in dictionary and reads the external files. Only the entry counts are compared, and
    // the floor of 5000 keeps two nearly empty dictionaries from passing as equal.
    EXPECT_EXIT(
        {
            ::unsetenv(DCM_DICT_ENVIRONMENT_VARIABLE);
            { const DicomDictionary::Preload preload; }
            const DcmDataDictionary own(OFFalse, OFTrue);
            const DcmDataDictionary &global = dcmDataDict.rdlock();
            const bool same = global.isDictionaryLoaded() && own.isDictionaryLoaded()
                && global.numberOfEntries() == own.numberOfEntries() && global.numberOfEntries() > 5000;
            dcmDataDict.rdunlock();
            if (!same || std::getenv(DCM_DICT_ENVIRONMENT_VARIABLE)) {
                // The message only helps to read a failure: the empty pattern at the end accepts
                // any output, and the exit code decides.
                std::fputs("not DCMTK's own dictionary, or a variable left behind\n", stderr);
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}
