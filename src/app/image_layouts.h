#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <list>
#include <map>
#include <vector>

// Per-modality settings: corner-text layouts, opening rows and columns, interpolation and the
// study view mode a study opens in.

// Pseudo tags a layout may name besides DICOM tags. The corner texts hold them as
// placeholders (the decimal code) that the cell replaces with live values when it draws.
namespace pseudo_tag {
inline constexpr std::uint32_t WindowCenter = 0x11110001;
inline constexpr std::uint32_t WindowWidth = 0x11110002;
inline constexpr std::uint32_t DisplayZoom = 0x11110003;
inline constexpr std::uint32_t SpecifiedImageHeight = 0x11110004;
inline constexpr std::uint32_t ReversedImage = 0x11110005;
inline constexpr std::uint32_t WindowLevel = 0x11110006;
inline constexpr std::uint32_t WindowLevelWidth = 0x11110007;  // inside the Window Level text
inline constexpr std::uint32_t WindowLevelCentre = 0x11110008; // inside the Window Level text
inline constexpr std::uint32_t Histogram = 0x11110009;
inline constexpr std::uint32_t ImageFilter = 0x11110019;
} // namespace pseudo_tag

struct _IMAGE_INFO_LAYOUT_ {
    QString Modality; // "Default" for the fallback layout
    QString LayoutName;
    int PrefixType = 2; // 0 none, 1 full name, 2 abbreviation
    std::vector<std::uint32_t> LeftTop;
    std::vector<std::uint32_t> LeftBottom;
    std::vector<std::uint32_t> RightTop;
    std::vector<std::uint32_t> RightBottom;

    bool operator==(const _IMAGE_INFO_LAYOUT_ &) const = default;
};

// One corner text made from a layout for one image.
struct IMAGE_TEXT {
    std::uint32_t Tag = 0;
    QString Label;
    QString Value;

    bool operator==(const IMAGE_TEXT &) const = default;
};

// The corner-text layouts of the screen or of printing.
class CImageInfoLayoutList
{
public:
    void RemoveAll() { m_layouts.clear(); }
    void AddTail(const _IMAGE_INFO_LAYOUT_ &layout) { m_layouts.push_back(layout); }
    const std::list<_IMAGE_INFO_LAYOUT_> &Layouts() const { return m_layouts; }
    std::list<_IMAGE_INFO_LAYOUT_> &Layouts() { return m_layouts; }
    bool IsEmpty() const { return m_layouts.empty(); }
    // The first layout of the modality, compared ignoring case; null when there is none.
    const _IMAGE_INFO_LAYOUT_ *FindModality(const QString &modality) const;
    // The layout an image of the modality uses: its own, else the first (default) layout;
    // null only for an empty list.
    const _IMAGE_INFO_LAYOUT_ *FindLayout(const QString &modality) const;
    // Removes the layout at index; false (nothing removed) for the default layout at 0 and
    // for an index outside the list.
    bool RemoveLayoutAt(int index);

    bool operator==(const CImageInfoLayoutList &) const = default;

private:
    std::list<_IMAGE_INFO_LAYOUT_> m_layouts;
};

// The built-in layout of "Default", "MR", "CT" or "MG"; the screen variant ends its zoom corner
// with the display zoom. Another modality gives an empty layout.
_IMAGE_INFO_LAYOUT_ BuiltInImageInfoLayout(const QString &modality, bool display);

// What a layout file cannot leave out: the "Default" layout when the list is empty, then the
// built-in MR, CT and MG layouts that no layout of the list already covers.
void AddMissingBuiltInLayouts(CImageInfoLayoutList &list, bool display);

struct _DEFAULT_MODALITY_LAYOUT_ {
    QString Modality;
    short Row = 1, Col = 1;
    short SeriesRow = -1, SeriesCol = -1;
    short CineRow = -1, CineCol = -1;
    short CrossRow = -1, CrossCol = -1;
    short MammoRow = -1, MammoCol = -1;
    int Value = 4;

    bool operator==(const _DEFAULT_MODALITY_LAYOUT_ &) const = default;
};

// Replaces the entry at the index; false (and no change) when the index is outside the array.
bool SetAt(std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts, int index, const _DEFAULT_MODALITY_LAYOUT_ &layout);
// Appends unless the modality is present (compared ignoring case); true when it appended.
bool AddIfNew(std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts, const _DEFAULT_MODALITY_LAYOUT_ &layout);
// A copy of the entry, or a constructed record when the index is outside the array.
_DEFAULT_MODALITY_LAYOUT_ GetModalityDefaultLayout(const std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts, int index);

// One standard image display format.
struct _COMMON_IMAGE_LAYOUT_DATA_ {
    short Columns = 1;
    short Rows = 1;

    QString ToDisplayFormat() const;
    bool operator==(const _COMMON_IMAGE_LAYOUT_DATA_ &) const = default;
};

// Appends unless a format with the same columns and rows is present; true when it appended.
bool AddIfNew(std::vector<_COMMON_IMAGE_LAYOUT_DATA_> &formats, const _COMMON_IMAGE_LAYOUT_DATA_ &format);

struct _IMAGE_INTERPOLATION_ {
    QString Modality;
    int Mode = 0; // index into _IMAGE_INTERPOLATION_SET_::ModeNames

    bool operator==(const _IMAGE_INTERPOLATION_ &) const = default;
};

struct _IMAGE_INTERPOLATION_SET_ {
    std::map<QString, _IMAGE_INTERPOLATION_> Lookup;
    std::list<_IMAGE_INTERPOLATION_> Entries;
    int ApplyAll = 0;
    int Word = 0;
    int InterpolationMode = 1;
    QStringList ModeNames;

    _IMAGE_INTERPOLATION_SET_() { Reset(); }
    void Reset();
    // One map entry per modality; the first list entry of a modality wins.
    void Rebuild();
    bool operator==(const _IMAGE_INTERPOLATION_SET_ &) const = default;
};

struct _DEFAULT_STUDY_VIEW_MODE_ {
    QString Modality;
    int ViewMode = 0; // 0 image, 10 series, 20 cine, 30 cross-reference, 50 full-mouth X-ray, 60 mammography

    bool operator==(const _DEFAULT_STUDY_VIEW_MODE_ &) const = default;
};

struct _DEFAULT_STUDY_VIEW_MODE_SET_ {
    std::map<QString, _DEFAULT_STUDY_VIEW_MODE_> Lookup;
    std::list<_DEFAULT_STUDY_VIEW_MODE_> Entries;
    QStringList ViewModeNames;

    _DEFAULT_STUDY_VIEW_MODE_SET_() { Reset(); }
    void Reset();
    void Rebuild();
    bool operator==(const _DEFAULT_STUDY_VIEW_MODE_SET_ &) const = default;
};
