/*
 * Chooses and builds per-modality settings: corner-text layouts, default rows and columns,
 * interpolation and study view modes. For corner texts, the first layout in the list is the
 * fallback, so the code that adds missing layouts and the code that removes them both protect that
 * position. Interpolation and view modes keep an ordered entry list and a map derived from it,
 * which Rebuild must refresh after the list changes. Linear searches ignore the case of a
 * modality, while the maps do not.
 */
#include "app/image_layouts.h"

#include <algorithm>

namespace {

// Packs group and element into one number: (0018,5100) becomes 0x00185100. The group is widened to
// unsigned before the shift so that a high group cannot run into the sign bit of int.
constexpr std::uint32_t tag(std::uint16_t group, std::uint16_t element)
{
    return (std::uint32_t(group) << 16) | element;
}

// Patient's Name, Age, Sex and ID, Content Date and Time.
std::vector<std::uint32_t> patientTop()
{
    return {tag(0x0010, 0x0010), tag(0x0010, 0x1010), tag(0x0010, 0x0040),
            tag(0x0010, 0x0020), tag(0x0008, 0x0023), tag(0x0008, 0x0033)};
}

// Institution Name, Manufacturer's Model Name, Series and Instance Number.
std::vector<std::uint32_t> institutionTop()
{
    return {tag(0x0008, 0x0080), tag(0x0008, 0x1090), tag(0x0020, 0x0011), tag(0x0020, 0x0013)};
}

// Takes head by value, so the list can be extended and returned without touching a caller's copy.
std::vector<std::uint32_t> joined(std::vector<std::uint32_t> head, std::initializer_list<std::uint32_t> tail)
{
    head.insert(head.end(), tail);
    return head;
}

template <typename Entry>
void rebuild(std::map<QString, Entry> &lookup, const std::list<Entry> &entries)
{
    // Without this, emplace would keep values from the previous build for modalities already in
    // the map. Keys are case-sensitive, so "CT" and "ct" get separate entries.
    lookup.clear();
    for (const Entry &entry : entries)
        lookup.emplace(entry.Modality, entry); // emplace keeps the first entry of a modality
}

} // namespace

const _IMAGE_INFO_LAYOUT_ *CImageInfoLayoutList::FindModality(const QString &modality) const
{
    for (const _IMAGE_INFO_LAYOUT_ &layout : m_layouts)
        if (layout.Modality.compare(modality, Qt::CaseInsensitive) == 0)
            return &layout;
    return nullptr;
}

const _IMAGE_INFO_LAYOUT_ *CImageInfoLayoutList::FindLayout(const QString &modality) const
{
    if (const _IMAGE_INFO_LAYOUT_ *own = FindModality(modality))
        return own;
    // The fallback is chosen by position, not by the name "Default". The returned pointer refers
    // into the list and is valid only while that layout stays there.
    return m_layouts.empty() ? nullptr : &m_layouts.front();
}

bool CImageInfoLayoutList::RemoveLayoutAt(int index)
{
    // Index 0 is refused because FindLayout falls back on the front element; removing it would
    // silently promote the next modality's layout.
    if (index <= 0 || index >= static_cast<int>(m_layouts.size()))
        return false;
    m_layouts.erase(std::next(m_layouts.begin(), index));
    return true;
}

_IMAGE_INFO_LAYOUT_ BuiltInImageInfoLayout(const QString &modality, bool display)
{
    _IMAGE_INFO_LAYOUT_ layout;
    layout.Modality = modality;
    layout.LayoutName = QStringLiteral("Default");
    layout.PrefixType = 2;
    std::vector<std::uint32_t> windowCorner = {pseudo_tag::WindowCenter, pseudo_tag::WindowWidth};
    if (display)
        windowCorner.push_back(pseudo_tag::DisplayZoom);

    // These comparisons are case-sensitive, unlike FindModality, so "ct" would reach the last
    // branch and get no tags.
    if (modality == QLatin1String("Default")) {
        layout.LeftTop = joined(patientTop(), {tag(0x0008, 0x0050)});
        layout.LeftBottom = {tag(0x0020, 0x4000), tag(0x0018, 0x6000), pseudo_tag::SpecifiedImageHeight};
        layout.RightTop = institutionTop();
        layout.RightBottom = windowCorner;
    } else if (modality == QLatin1String("MR")) {
        layout.LeftTop = joined(patientTop(), {tag(0x0018, 0x5100), tag(0x0018, 0x1310), tag(0x0018, 0x0020),
                                              tag(0x0018, 0x0022), tag(0x0018, 0x0087)});
        layout.LeftBottom = {tag(0x0020, 0x1041), tag(0x0018, 0x0050), tag(0x0018, 0x0088), tag(0x0018, 0x0094),
                             tag(0x0018, 0x0080), tag(0x0018, 0x0081), tag(0x0018, 0x1314), tag(0x0018, 0x0087),
                             tag(0x0018, 0x1250), tag(0x0008, 0x1030), tag(0x0008, 0x103E)};
        layout.RightTop = institutionTop();
        layout.RightBottom = windowCorner;
    } else if (modality == QLatin1String("CT")) {
        layout.LeftTop = joined(patientTop(), {tag(0x0018, 0x5100)});
        layout.LeftBottom = {tag(0x0020, 0x1041), tag(0x0018, 0x0050), tag(0x0018, 0x0088), tag(0x0018, 0x1120),
                             tag(0x0018, 0x0094), tag(0x0018, 0x1150), tag(0x0018, 0x0060), tag(0x0018, 0x1152)};
        layout.RightTop = institutionTop();
        layout.RightBottom = windowCorner;
    } else if (modality == QLatin1String("MG")) {
        // Mammography puts its own three tags ahead of the patient block and moves the window
        // values to the lower left, leaving both right corners empty.
        const std::vector<std::uint32_t> top = patientTop();
        layout.LeftTop = {tag(0x0018, 0x5101), tag(0x0020, 0x0062), tag(0x0008, 0x0050)};
        layout.LeftTop.insert(layout.LeftTop.end(), top.begin(), top.end());
        layout.LeftBottom = {tag(0x0020, 0x0011), tag(0x0020, 0x0013)};
        layout.LeftBottom.insert(layout.LeftBottom.end(), windowCorner.begin(), windowCorner.end());
    } else {
        // Modality and prefix type stay set; an empty name and four empty corners mark a modality
        // with no built-in layout.
        layout.LayoutName.clear();
    }
    return layout;
}

void AddMissingBuiltInLayouts(CImageInfoLayoutList &list, bool display)
{
    // Must run before the loop so that "Default" lands at the front, where FindLayout looks for
    // its fallback. A list that already has entries keeps its own first layout: one holding only
    // "ct" becomes ct, MR, MG.
    if (list.IsEmpty())
        list.AddTail(BuiltInImageInfoLayout(QStringLiteral("Default"), display));
    for (const QString &modality : {QStringLiteral("MR"), QStringLiteral("CT"), QStringLiteral("MG")})
        if (!list.FindModality(modality))
            list.AddTail(BuiltInImageInfoLayout(modality, display));
}

bool SetAt(std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts, int index, const _DEFAULT_MODALITY_LAYOUT_ &layout)
{
    if (index < 0 || index >= static_cast<int>(layouts.size()))
        return false;
    layouts[index] = layout;
    return true;
}

bool AddIfNew(std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts, const _DEFAULT_MODALITY_LAYOUT_ &layout)
{
    const bool present = std::any_of(layouts.begin(), layouts.end(), [&](const _DEFAULT_MODALITY_LAYOUT_ &existing) {
        return existing.Modality.compare(layout.Modality, Qt::CaseInsensitive) == 0;
    });
    if (present)
        return false;
    layouts.push_back(layout);
    return true;
}

_DEFAULT_MODALITY_LAYOUT_ GetModalityDefaultLayout(const std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts, int index)
{
    // The constructed record has an empty modality, one row and one column, and -1 in the other
    // row and column fields.
    if (index < 0 || index >= static_cast<int>(layouts.size()))
        return _DEFAULT_MODALITY_LAYOUT_();
    return layouts[index];
}

QString _COMMON_IMAGE_LAYOUT_DATA_::ToDisplayFormat() const
{
    // Columns come before rows: 3 columns and 2 rows give STANDARD\3,2.
    return QStringLiteral("STANDARD\\%1,%2").arg(Columns).arg(Rows);
}

bool AddIfNew(std::vector<_COMMON_IMAGE_LAYOUT_DATA_> &formats, const _COMMON_IMAGE_LAYOUT_DATA_ &format)
{
    // Both numbers must match, so 2 by 3 and 3 by 2 count as different formats.
    if (std::find(formats.begin(), formats.end(), format) != formats.end())
        return false;
    formats.push_back(format);
    return true;
}

void _IMAGE_INTERPOLATION_SET_::Reset()
{
    ApplyAll = 0;
    InterpolationMode = 1;
    Entries.clear();
    Lookup.clear();
    ModeNames = {QStringLiteral("None"), QStringLiteral("Bilinear"), QStringLiteral("Bicubic")};
}

void _IMAGE_INTERPOLATION_SET_::Rebuild()
{
    // Call after changing Entries; until then Lookup still answers from the old list.
    rebuild(Lookup, Entries);
}

void _DEFAULT_STUDY_VIEW_MODE_SET_::Reset()
{
    Entries.clear();
    Lookup.clear();
    // A position in this list is not a ViewMode value: "Cine" is at position 2, but its mode is
    // 20.
    ViewModeNames = {QStringLiteral("Image"),           QStringLiteral("Series"),          QStringLiteral("Cine"),
                     QStringLiteral("Cross-Reference"), QStringLiteral("Full Mouth Xray"), QStringLiteral("Mammography")};
}

void _DEFAULT_STUDY_VIEW_MODE_SET_::Rebuild()
{
    rebuild(Lookup, Entries);
}
