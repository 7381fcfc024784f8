/*
 * Holds the settings as plain values that can be copied, compared and put back to their defaults.
 * Three of the sets fill themselves by calling Reset from the constructor, while the stitching
 * structures get their defaults from member initialisers. Only the printer set writes its copy and
 * comparison by hand, so a member added there must also go into operator=, operator== and Reset;
 * elsewhere the defaulted operators pick it up.
 */
#pragma once

#include "app/custom_image_layout_info.h"
#include "app/font_style.h"
#include "app/frame_params.h"
#include "app/image_layouts.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

// Film printing, paper printing and automatic stitching settings. No engine reads them: the
// settings pages show and edit them, and build their own copies with these constructors.

struct _PRINTER_CONFIG_ {
    QString Alias;
    QString AETitle;
    QString HostName;
    int Port = 0;
    QString Description;
    QString ScuAETitle;
    QString ScuHostName;
    int ScuPort = 0;
    QString FilmSize;
    QString Orientation;
    QString DisplayFormat; // "STANDARD\%d,%d" (columns, rows) or "CUSTOM\%s"
    QString MediumType;
    QString FilmDestination;
    QString Priority;
    QString Trim;
    int MinDensity = 0;
    int MaxDensity = 0;
    QString MagnificationType;
    QString RequestResolution;
    // The flags follow the declared order of the members, so index 0 is FilmSize, 6 is Trim and 10
    // is RequestResolution.
    int UseFlags[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}; // FilmSize .. RequestResolution

    bool operator==(const _PRINTER_CONFIG_ &) const = default;
};

struct _PRINTER_CONFIG_SET_ {
    std::list<_COMMON_IMAGE_LAYOUT_DATA_> StandardDisplayFormats;
    std::vector<std::unique_ptr<_CUSTOM_IMAGE_LAYOUT_INFO_>> CustomDisplayFormats;
    QStringList FilmSizeIds;
    QStringList FilmSizeNames;
    QStringList OrientationIds;
    QStringList OrientationNames;
    QStringList MediumTypes;
    QStringList FilmDestinations;
    QStringList Priorities;
    QStringList YesNo;
    QStringList MagnificationTypes;
    QStringList Resolutions;
    _PRINTER_CONFIG_ PrinterTemplate;
    int ShowLayoutOrder = 1;
    int ApplyToFirstImagePerSheet = 0;
    int ShowWarningWhileDragging = 1;
    int WhiteBackgroundInBlankPaper = 0;

    _PRINTER_CONFIG_SET_() { Reset(); }
    // Reset is not run here, as the assignment overwrites every member.
    _PRINTER_CONFIG_SET_(const _PRINTER_CONFIG_SET_ &other) { *this = other; }
    _PRINTER_CONFIG_SET_ &operator=(const _PRINTER_CONFIG_SET_ &other); // deep-copies the custom formats
    // Declaring the copy operations suppresses the implicit moves, so they are asked for. A move
    // hands over the custom layouts without copying them.
    _PRINTER_CONFIG_SET_(_PRINTER_CONFIG_SET_ &&) = default;
    _PRINTER_CONFIG_SET_ &operator=(_PRINTER_CONFIG_SET_ &&) = default;

    void Reset();
    bool operator==(const _PRINTER_CONFIG_SET_ &other) const;
};

struct _FILM_PRINTABLE_AREA_ {
    int X = 0; // millimetres
    int Y = 0;

    bool operator==(const _FILM_PRINTABLE_AREA_ &) const = default;
};

struct _FILM_PRINTABLE_AREA_SET_ {
    std::list<_FILM_PRINTABLE_AREA_> PrintableAreas;
    double Value = 0.0;
    int OverlappedRows = 0;
    int WhiteLineForBorder = 0;
    QStringList FilmSizeIds;
    // Reset gives one entry for each of FilmSizeIds, at the same position.
    std::list<_FILM_PRINTABLE_AREA_> DefaultPrintableAreas;

    _FILM_PRINTABLE_AREA_SET_() { Reset(); }
    void Reset();
    bool operator==(const _FILM_PRINTABLE_AREA_SET_ &) const = default;
};

struct _PAPER_SIZE_ {
    QString Name;
    int WidthMm = 0;
    int HeightMm = 0;
    int WidthPx = 0; // at 96 dots per inch, rounded
    int HeightPx = 0;

    bool operator==(const _PAPER_SIZE_ &) const = default;
};

struct _PRINT_FRAME_PARAM_ {
    _WINDOW_PLACEMENT_PARAM_ Placement;
    _RIBBON_PARAM_ Ribbon;
    QString Text;
    QString PaperName;
    // The zeros last only until the constructor calls Reset, which sets the A4 size.
    int PaperWidthPx = 0;
    int PaperHeightPx = 0;
    int Value = 0;
    COLORREF PaperColour = 0;
    std::list<_PAPER_SIZE_> PaperSizes;
    std::uint32_t Values[15] = {}; // the third and tenth are colours
    std::vector<std::uint32_t> HeaderTags;

    _PRINT_FRAME_PARAM_() { Reset(); }
    void Reset();
    bool operator==(const _PRINT_FRAME_PARAM_ &) const = default;
};

// The doubles must match exactly for two of these to be equal, so a value rounded on its way
// through a text counts as a change.
struct _AUTO_STITCH_PARAM_ {
    QString Name = QStringLiteral("Default");
    double D1 = 0.14;
    int I1 = 2;
    double D2 = 0.04;
    double D3 = 0.7;
    int I2 = 3;
    int I3 = 3;
    double D4 = 0.01;
    int I4 = 0;

    bool operator==(const _AUTO_STITCH_PARAM_ &) const = default;
};

struct _AUTO_STITCH_SET_ {
    int Value = 0;
    std::list<_AUTO_STITCH_PARAM_> Params;
    _AUTO_STITCH_PARAM_ Current;

    // A fresh object replaces this one, so Params ends empty, Current returns to the values above,
    // and a new member with an initialiser needs no line here.
    void Reset() { *this = _AUTO_STITCH_SET_(); }
    bool operator==(const _AUTO_STITCH_SET_ &) const = default;
};
