/*
 * Checks how a mammography view, given as a code value plus a coding scheme, resolves to a scheme
 * number, a view number and a display name. The tests build their input with one shared helper and
 * compare the results against tables of expected values. Zero is the answer for an unmatched
 * scheme or code, and its name is None.
 */
#include "view/layout/mammo_view_codes.h"

#include <gtest/gtest.h>

namespace {

MammoViewCodeItem item(const char *code, const char *scheme)
{
    MammoViewCodeItem i;
    i.codeValue = QString::fromLatin1(code);
    i.codingSchemeDesignator = QString::fromLatin1(scheme);
    return i;
}

TEST(MammoViewCodes, SchemeIndexIsAnExactCaseSensitiveMatch)
{
    const struct {
        const char *scheme;
        int expected;
    } cases[] = {{"99SDM", 1}, {"SRT", 2}, {"SNM3", 3}, {"UMLS", 4}, {"SCT", 5},
                 {"sct", 0}, {"SCT ", 0}, {"", 0}, {"DCM", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scheme);
        EXPECT_EQ(GetCodingSchemeIndex(item("x", c.scheme)), c.expected);
    }
}

TEST(MammoViewCodes, ViewIndexLooksUpTheCodeInItsSchemesTable)
{
    // The scheme decides which codes count: R-1024B gives 10 under SRT but 0 under sct, because
    // the lower-case scheme matches nothing.
    const struct {
        const char *code;
        const char *scheme;
        int expected;
    } cases[] = {
        {"R-1024B", "SRT", 10},        {"R-1024B", "sct", 0},     {"127457009", "SCT", 11},
        {"R-10224", "99SDM", 1},       {"R-10226", "SNM3", 2},    {"R-40AAA", "SRT", 8},
        {"C0442215", "UMLS", 5},       {"C0444070", "UMLS", 11},  {"399368009", "SCT", 2},
        {"399162004", "SRT", 0},       // an SCT code under an older scheme
        {"R-10242", "SCT", 0},         {"", "SRT", 0},            {"r-10242", "SRT", 0},
        {"R-10242", "", 0},
    };
    for (const auto &c : cases) {
        // The std::string conversion is required, as two char pointers cannot be added.
        SCOPED_TRACE(std::string(c.code) + " / " + c.scheme);
        EXPECT_EQ(GetMammoViewIndex(item(c.code, c.scheme)), c.expected);
    }
}

TEST(MammoViewCodes, NamesCoverElevenTypesAndNoneOutside)
{
    const char *names[] = {"None", "ML", "MLO", "LM", "LMO", "CC", "FB", "SIO", "ISO", "XCCL", "XCCM", "TissueSpecimen"};
    // The view number is the index into names, so the bound must stay one below its twelve
    // entries.
    for (int v = 0; v <= 11; ++v)
        EXPECT_EQ(GetMammoViewName(v), QString::fromLatin1(names[v])) << v;
    EXPECT_EQ(GetMammoViewName(-1), "None");
    EXPECT_EQ(GetMammoViewName(12), "None");
    EXPECT_EQ(GetMammoViewName(item("127457009", "SCT")), "TissueSpecimen");
    EXPECT_EQ(GetMammoViewName(item("127457009", "SRT")), "None");
}

} // namespace
