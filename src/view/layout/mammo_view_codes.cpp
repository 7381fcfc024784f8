/*
 * Maps a coded projection to a view type from 1 to 11 and on to a short name. The scheme picks a
 * column of kViewCodes, the code value picks the row, and the row's position plus one is the view
 * type, which also indexes kViewNames. Both tables must therefore keep the order of
 * _MAMMO_VIEW_TYPE_.
 */
#include "view/layout/mammo_view_codes.h"

#include <array>

namespace {

// Row v-1 holds view type v's code in the three older schemes (99SDM, SRT,
// SNM3 share one table), UMLS and SCT. The older schemes have no tissue
// specimen code.
struct ViewCodes {
    const char *legacy;
    const char *umls;
    const char *sct;
};

constexpr std::array<ViewCodes, 11> kViewCodes = {{
    {"R-10224", "C1302283", "399260004"},
    {"R-10226", "C1302345", "399368009"},
    {"R-10228", "C1302336", "399352003"},
    {"R-10230", "C1302201", "399099002"},
    {"R-10242", "C0442215", "399162004"},
    {"R-10244", "C1302249", "399196006"},
    {"R-102D0", "C1302245", "399188001"},
    {"R-40AAA", "C2711617", "441555000"},
    {"R-1024A", "C1302247", "399192008"},
    {"R-1024B", "C1302202", "399101009"},
    {nullptr, "C0444070", "127457009"},
}};

constexpr std::array<const char *, 11> kViewNames = {
    "ML", "MLO", "LM", "LMO", "CC", "FB", "SIO", "ISO", "XCCL", "XCCM", "TissueSpecimen"};

} // namespace

int GetCodingSchemeIndex(const MammoViewCodeItem &item)
{
    static constexpr std::array<const char *, 5> kSchemes = {"99SDM", "SRT", "SNM3", "UMLS", "SCT"};
    for (std::size_t i = 0; i < kSchemes.size(); ++i) {
        if (item.codingSchemeDesignator == QLatin1String(kSchemes[i]))
            return int(i) + 1;
    }
    return 0;
}

int GetMammoViewIndex(const MammoViewCodeItem &item)
{
    const int scheme = GetCodingSchemeIndex(item);
    if (scheme == 0 || item.codeValue.isEmpty())
        return 0;
    for (std::size_t i = 0; i < kViewCodes.size(); ++i) {
        const ViewCodes &row = kViewCodes[i];
        // Schemes 1 to 3 read the shared column. "SRT" with "R-10242" is scheme 2, matches row 4
        // and gives 5, which is named "CC".
        const char *code = scheme <= 3 ? row.legacy : scheme == 4 ? row.umls : row.sct;
        // The null entry in the last row is passed over, so view type 11 can be reached through
        // UMLS or SCT alone.
        if (code != nullptr && item.codeValue == QLatin1String(code))
            return int(i) + 1;
    }
    return 0;
}

QString GetMammoViewName(int viewType)
{
    if (viewType < 1 || viewType > int(kViewNames.size()))
        return QStringLiteral("None");
    return QString::fromLatin1(kViewNames[std::size_t(viewType - 1)]);
}

QString GetMammoViewName(const MammoViewCodeItem &item)
{
    return GetMammoViewName(GetMammoViewIndex(item));
}
