/*
 * Checks the process-wide tag label table: its entry count after registration, then sample
 * lookups, including one unregistered tag.
 */
#include "app/tag_label_table.h"

#include <gtest/gtest.h>

TEST(TagLabelTable, StartUpRegistersTheFourteenAbbreviations)
{
    TagLabelTable &table = TagLabelTable::instance();
    // The singleton outlives each test, so leftover entries would skew the count.
    table.RemoveAll();
    RegisterTagAbbreviations();
    RegisterTagAbbreviations(); // twice is once
    EXPECT_EQ(table.GetCount(), 14);
    const struct {
        std::uint32_t tag;
        const char *label;
    } rows[] = {{0x00200011, "Srs"}, {0x00180050, "SL"}, {0x00181310, "Mat"}, {0x00181250, "RC"}, {0x00100020, ""}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(table.Lookup(row.tag), QString::fromLatin1(row.label));
        // An empty label marks a tag expected to be absent, as for 0x00100020.
        EXPECT_EQ(table.Contains(row.tag), row.label[0] != 0);
    }
}
