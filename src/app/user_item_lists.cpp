/*
 * Edits and searches the user's lists by linear scans over vectors. Presets are matched by text
 * through same(), and CurrentModality picks the subset that GetPresetsOfModality collects and
 * GetWindowLevelPresetAt then indexes. Clock faces and line styles are removed by position, and
 * new ones go to the end with their names cut to length. SelectedIndex is not adjusted here when
 * entries come or go.
 */
#include "app/user_item_lists.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

template <typename T>
void removeAt(std::vector<T> &items, int index)
{
    // Checked first because erasing outside a vector is undefined; an index equal to the size is
    // refused too, since end() cannot be erased.
    if (index < 0 || index >= static_cast<int>(items.size()))
        throw std::out_of_range("item index outside the list");
    items.erase(items.begin() + index);
}

} // namespace

bool _WINDOW_LEVEL_PRESET_LIST_::SetModality(const QString &modality)
{
    // A difference in case alone counts as no change and keeps the stored spelling.
    if (same(modality, CurrentModality))
        return false;
    CurrentModality = modality;
    return true;
}

void _WINDOW_LEVEL_PRESET_LIST_::GetPresetsOfModality(std::vector<_WINDOW_LEVEL_DATA_> &out) const
{
    for (const _WINDOW_LEVEL_DATA_ &preset : Presets)
        if (same(preset.Modality, CurrentModality))
            out.push_back(preset);
}

bool _WINDOW_LEVEL_PRESET_LIST_::IsUnique(const _WINDOW_LEVEL_DATA_ &preset) const
{
    return std::none_of(Presets.begin(), Presets.end(), [&](const _WINDOW_LEVEL_DATA_ &existing) {
        return same(existing.Modality, preset.Modality) && same(existing.Title, preset.Title);
    });
}

int _WINDOW_LEVEL_PRESET_LIST_::AddUnique(const _WINDOW_LEVEL_DATA_ &preset)
{
    // Modality and title alone decide: "BONE" for "ct" is refused when "Bone" for "CT" exists,
    // even if the widths differ.
    if (!IsUnique(preset))
        return 0;
    Presets.push_back(preset);
    return 1;
}

void _WINDOW_LEVEL_PRESET_LIST_::GetModalities(QStringList &out) const
{
    // The first spelling wins: "CT" followed by "ct" yields just "CT".
    for (const _WINDOW_LEVEL_DATA_ &preset : Presets)
        if (!out.contains(preset.Modality, Qt::CaseInsensitive))
            out.append(preset.Modality);
}

void _WINDOW_LEVEL_PRESET_LIST_::RemoveModality(const QString &modality)
{
    std::erase_if(Presets, [&](const _WINDOW_LEVEL_DATA_ &preset) { return same(preset.Modality, modality); });
}

void _WINDOW_LEVEL_PRESET_LIST_::RemovePreset(const QString &modality, const QString &title)
{
    std::erase_if(Presets, [&](const _WINDOW_LEVEL_DATA_ &preset) {
        return same(preset.Modality, modality) && same(preset.Title, title);
    });
}

_WINDOW_LEVEL_DATA_ _WINDOW_LEVEL_PRESET_LIST_::GetWindowLevelPresetAt(int index) const
{
    // The index counts within the current modality, not within Presets: with CT, MR, CT stored and
    // CT current, index 1 gives the third stored preset.
    std::vector<_WINDOW_LEVEL_DATA_> presets;
    GetPresetsOfModality(presets);
    if (index < 0 || index >= static_cast<int>(presets.size()))
        return _WINDOW_LEVEL_DATA_();
    return presets[index];
}

QString FitItemName(const QString &name)
{
    return name.left(126);
}

void _USER_CLOCK_FACE_DATA_::RemoveAt(int index)
{
    removeAt(Faces, index);
}

void _USER_CLOCK_FACE_DATA_::AddFace(const QString &name, COLORREF colour, int thickness,
                                     const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> &sectors)
{
    // The constructor cuts the name, so the face is already in its storable form when it is
    // appended.
    _USER_CLOCK_FACE_PROPERTY_ face(name, colour, thickness);
    face.SetSectors(sectors);
    Faces.push_back(face);
}

_USER_CLOCK_FACE_PROPERTY_ _USER_CLOCK_FACE_DATA_::FindByName(const QString &name) const
{
    for (const _USER_CLOCK_FACE_PROPERTY_ &face : Faces)
        if (same(face.Name, name))
            return face;
    return _USER_CLOCK_FACE_PROPERTY_();
}

void _USER_FREE_LINE_DATA_::Add(const QString &name, COLORREF colour, int thickness)
{
    _USER_FREE_LINE_PROPERTY_ entry;
    entry.Set(name, colour, thickness);
    Entries.push_back(entry);
}

void _USER_FREE_LINE_DATA_::RemoveAt(int index)
{
    removeAt(Entries, index);
}
