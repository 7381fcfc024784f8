#pragma once

#include "app/font_style.h"

#include <QString>
#include <QStringList>

#include <vector>

// Lists the user maintains and the viewer's tools offer: window/level presets, clock faces and
// free-line and curve-line styles. Every comparison of modalities, titles and names ignores case.
// Element access with an index outside a list throws std::out_of_range.

struct _WINDOW_LEVEL_DATA_ {
    QString Modality;
    QString Title;
    int ShortCut = 0;
    int WindowWidth = 0;
    int WindowCenter = 0;
    int Intensity = 0;
    // Fractions such as 0.5 are stored; an integer written by older versions reads the same.
    double Curvate = 0.0;

    void Clear() { *this = _WINDOW_LEVEL_DATA_(); }
    bool operator==(const _WINDOW_LEVEL_DATA_ &) const = default;
};

struct _WINDOW_LEVEL_PRESET_LIST_ {
    std::vector<_WINDOW_LEVEL_DATA_> Presets;
    QString CurrentModality = QStringLiteral("DX");

    void Reset() { *this = _WINDOW_LEVEL_PRESET_LIST_(); }
    // True when the modality changed.
    bool SetModality(const QString &modality);
    // Appends the presets of the current modality; the array is not emptied first.
    void GetPresetsOfModality(std::vector<_WINDOW_LEVEL_DATA_> &out) const;
    bool IsUnique(const _WINDOW_LEVEL_DATA_ &preset) const;
    // 1 when appended, 0 when a preset of that modality and title exists.
    int AddUnique(const _WINDOW_LEVEL_DATA_ &preset);
    // Distinct modalities in order of first appearance.
    void GetModalities(QStringList &out) const;
    void RemoveModality(const QString &modality);
    void RemovePreset(const QString &modality, const QString &title);
    // The index-th preset of the current modality; an empty preset past their number.
    _WINDOW_LEVEL_DATA_ GetWindowLevelPresetAt(int index) const;

    bool operator==(const _WINDOW_LEVEL_PRESET_LIST_ &) const = default;
};

// Names live in 128-unit buffers in the stored form: every copy keeps at most 126 units.
QString FitItemName(const QString &name);

struct _USER_CLOCK_FACE_ATTRIBUTE_ {
    short StartHour = 0; // 1 to 12
    short HourSpan = 0;  // 1 to 12; 12 is the whole dial
    short ArcWidthOffset = 1;
    QString Description;

    bool operator==(const _USER_CLOCK_FACE_ATTRIBUTE_ &) const = default;
};

struct _USER_CLOCK_FACE_PROPERTY_ {
    QString Name;
    COLORREF Colour = 0xFFFFFF;
    int Thickness = 2;
    std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> Sectors;

    _USER_CLOCK_FACE_PROPERTY_() = default;
    _USER_CLOCK_FACE_PROPERTY_(const QString &name, COLORREF colour, int thickness)
        : Name(FitItemName(name)), Colour(colour), Thickness(thickness)
    {
    }
    void SetSectors(const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> &sectors) { Sectors = sectors; }
    bool operator==(const _USER_CLOCK_FACE_PROPERTY_ &) const = default;
};

struct _USER_CLOCK_FACE_DATA_ {
    int SelectedIndex = -1;
    std::vector<_USER_CLOCK_FACE_PROPERTY_> Faces;

    void Reset() { *this = _USER_CLOCK_FACE_DATA_(); }
    int GetUserItemListCount() const { return static_cast<int>(Faces.size()); }
    _USER_CLOCK_FACE_PROPERTY_ GetUserClockFacePropertyAt(int index) const { return Faces.at(index); }
    void SetAt(int index, const _USER_CLOCK_FACE_PROPERTY_ &face) { Faces.at(index) = face; }
    void RemoveAt(int index);
    void AddFace(const QString &name, COLORREF colour, int thickness,
                 const std::vector<_USER_CLOCK_FACE_ATTRIBUTE_> &sectors);
    // A copy of the first face of that name; a default face when there is none.
    _USER_CLOCK_FACE_PROPERTY_ FindByName(const QString &name) const;

    bool operator==(const _USER_CLOCK_FACE_DATA_ &) const = default;
};

// One free-line or curve-line style.
struct _USER_FREE_LINE_PROPERTY_ {
    QString Name = QStringLiteral("White");
    COLORREF Colour = 0xFFFFFF;
    int Thickness = 1;

    void Set(const QString &name, COLORREF colour, int thickness)
    {
        Name = FitItemName(name);
        Colour = colour;
        Thickness = thickness;
    }
    bool operator==(const _USER_FREE_LINE_PROPERTY_ &) const = default;
};
using _USER_CURVE_LINE_PROPERTY_ = _USER_FREE_LINE_PROPERTY_;

struct _USER_FREE_LINE_DATA_ {
    int SelectedIndex = -1;
    std::vector<_USER_FREE_LINE_PROPERTY_> Entries;

    void Reset() { *this = _USER_FREE_LINE_DATA_(); }
    void Add(const QString &name, COLORREF colour, int thickness);
    void RemoveAt(int index);
    void SetAt(int index, const _USER_FREE_LINE_PROPERTY_ &entry) { Entries.at(index) = entry; }
    _USER_FREE_LINE_PROPERTY_ GetUserFreeLinePropertyAt(int index) const { return Entries.at(index); }
    int GetUserItemListCount() const { return static_cast<int>(Entries.size()); }

    bool operator==(const _USER_FREE_LINE_DATA_ &) const = default;
};
using _USER_CURVE_LINE_DATA_ = _USER_FREE_LINE_DATA_;
