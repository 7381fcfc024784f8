/*
 * Holds the saved state of three kinds of window as plain value records: placement, ribbon, panes,
 * docking layout, list headers, toolbars and search conditions. Small records are combined into
 * one parameter record per frame, and Reset on the outer record passes down to the inner ones.
 * Simple records reset by assigning a fresh object, while records whose constructor calls Reset
 * must set their fields one at a time. Memberwise equality throughout lets a whole frame's state
 * be compared in one expression.
 */
#pragma once

#include "app/option_records.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <list>
#include <vector>

// Window state of the study-list frame, the viewer frames and the report window.

struct _WINDOW_PLACEMENT_PARAM_ {
    int Flags = 0;
    int ShowCmd = 1;
    int NormalLeft = 0, NormalTop = 0, NormalRight = 0, NormalBottom = 0;
    int MaximumLeft = 0, MaximumTop = 0, MaximumRight = 0, MaximumBottom = 0;
    int TextMode = 1;

    // Assigning a fresh object reruns the member initializers, so each default is written once.
    // This holds only while the type has no constructor that calls Reset, which would make the two
    // call each other endlessly.
    void Reset() { *this = _WINDOW_PLACEMENT_PARAM_(); }
    bool operator==(const _WINDOW_PLACEMENT_PARAM_ &) const = default;
};

struct _RIBBON_PARAM_ {
    int QATOnTop = 1;
    int MinimizedRB = 0;
    std::vector<std::uint32_t> QATCommands;

    void Reset() { *this = _RIBBON_PARAM_(); }
    bool operator==(const _RIBBON_PARAM_ &) const = default;
};

// Takes the place of _RIBBON_PARAM_ in the viewer frame, with a separate command list for viewer,
// print and stitch instead of a single one.
struct _VIEWER_RIBBON_PARAM_ {
    int QATOnTop = 1;
    int MinimizedRB = 0;
    std::vector<std::uint32_t> ViewerAccessToolbarCommands;
    std::vector<std::uint32_t> PrintAccessToolbarCommands;
    std::vector<std::uint32_t> StitchAccessToolbarCommands;

    void Reset() { *this = _VIEWER_RIBBON_PARAM_(); }
    bool operator==(const _VIEWER_RIBBON_PARAM_ &) const = default;
};

struct _PANE_PARAM_ {
    int IsVisible = 1;
    int IsDockedVisible = 1;
    int IsFloating = 0;
    int MRUWidth = 32767;
    int PinState = 0;
    int RecentFrameAlignment = 0x8000; // bottom
    int RecentRowIndex = 0;
    int RecentDockedLeft = 0, RecentDockedTop = 0, RecentDockedRight = 0, RecentDockedBottom = 0;
    int RecentFloatLeft = 0, RecentFloatTop = 0, RecentFloatRight = 0, RecentFloatBottom = 0;

    void Reset() { *this = _PANE_PARAM_(); }
    // Guide, print and print-layout panes start hidden and floating.
    void ResetHiddenFloating()
    {
        // Restores the remembered positions and sizes first; the three flags must follow, since
        // Reset turns both visibility flags on and floating off.
        Reset();
        IsVisible = 0;
        IsDockedVisible = 0;
        IsFloating = 1;
    }
    bool operator==(const _PANE_PARAM_ &) const = default;
};

// Serialized docking layout of a frame; an empty block means none.
struct _PANE_LAYOUT_DATA_ {
    QByteArray Data;

    // Narrows Qt's size to 32 bits, so the result is exact only for blocks under 4 GiB.
    std::uint32_t DataSize() const { return static_cast<std::uint32_t>(Data.size()); }
    void Reset() { Data.clear(); }
    bool operator==(const _PANE_LAYOUT_DATA_ &) const = default;
};

struct _HEADER_COLUMN_ {
    QString Title;
    int Width = 0;
    int Order = 0;
    int Sort = 0;
    int Mask = 0;

    void Reset() { *this = _HEADER_COLUMN_(); }
    bool operator==(const _HEADER_COLUMN_ &) const = default;
};

// A list header: its columns and the sort type that follows them where the frame keeps one.
template <int N>
struct HeaderTable {
    // Needs no braces: the column type has member initializers, so all N columns start untitled
    // with zero width, order, sort and mask.
    std::array<_HEADER_COLUMN_, N> Columns;
    int SortType = 0;

    void Reset() { *this = HeaderTable(); }
    bool operator==(const HeaderTable &) const = default;
};

// Toolbar button placed by the user.
struct _CUSTOM_TOOLBAR_ELEMENT_ {
    std::uint32_t CommandId = 0;
    QString Text;
    QString ToolTip;
    QString Description;
    int LargeImageIndex = -1; // -1: none
    int SmallImageIndex = -1;

    void Reset() { *this = _CUSTOM_TOOLBAR_ELEMENT_(); }
    bool operator==(const _CUSTOM_TOOLBAR_ELEMENT_ &) const = default;
};

struct _TOOLBAR_PARAM_ {
    int Word = 0;
    std::list<_CUSTOM_TOOLBAR_ELEMENT_> Buttons;
    std::vector<std::uint32_t> CommandIDs;

    void Reset() { *this = _TOOLBAR_PARAM_(); }
    // Searches the user-placed Buttons only. An id that appears just in CommandIDs gives false,
    // and so does an empty button list.
    bool ContainsCommand(std::uint32_t id) const
    {
        for (const _CUSTOM_TOOLBAR_ELEMENT_ &button : Buttons)
            if (button.CommandId == id)
                return true;
        return false;
    }
    bool operator==(const _TOOLBAR_PARAM_ &) const = default;
};

struct _STUDY_BASE_MANAGER_PARAM_ {
    int StudyRow = 1, StudyCol = 1, OldStudyRow = 1, OldStudyCol = 1;
    int ShowImageInfo = 1, ShowAnnotation = 1, ShowScaleBar = 1, ShowGuide = 0;
    int RealSizeLeft = 0, RealSizeTop = 0, RealSizeRight = 0, RealSizeBottom = 0;

    void Reset() { *this = _STUDY_BASE_MANAGER_PARAM_(); }
    bool operator==(const _STUDY_BASE_MANAGER_PARAM_ &) const = default;
};

struct _EXPORT_PARAM_ {
    int Value1 = 0;
    QString Text;
    // The defaulted comparison goes through this array element by element, so a difference in one
    // word makes two records unequal.
    std::uint32_t Words[9] = {};
    int Value2 = 0;
    QStringList FormatNames;
    QStringList CompressionNames;

    // The initializers leave both name lists empty; Reset fills them, so even a new record has its
    // format and compression names.
    _EXPORT_PARAM_() { Reset(); }
    void Reset();
    bool operator==(const _EXPORT_PARAM_ &) const = default;
};

// Which attribute each of the three search boxes searches, and the values entered per attribute.
template <int N>
struct SearchFilter {
    // Each entry is a position in Values, so it must stay within 0 to N - 1. Nothing here checks
    // that; the defaults fit, the largest being 11 of 16, 7 of 10 and 4 of 5.
    int CondIndex[3] = {0, 0, 0};
    std::array<QStringList, N> Values;

    // Takes the three starting attributes as arguments because they differ per filter. The N value
    // lists are emptied but stay in place, so indexes into Values remain usable.
    void Reset(int first, int second, int third)
    {
        CondIndex[0] = first;
        CondIndex[1] = second;
        CondIndex[2] = third;
        for (QStringList &values : Values)
            values.clear();
    }
    bool operator==(const SearchFilter &) const = default;
};

struct _SEARCH_COND_INFO_ {
    SearchFilter<16> First;
    SearchFilter<10> Second;
    SearchFilter<5> DicomDir; // keys SearchCondIndex1..3 of section "DICOM_DIR"

    _SEARCH_COND_INFO_() { Reset(); }
    void Reset()
    {
        First.Reset(2, 3, 11);
        Second.Reset(0, 1, 7);
        // Shares the DICOMDIR defaults with the separate reset below, so both give 0, 1 and 4.
        ResetDicomDir();
    }
    // The study list's own reset of its search filter.
    void ResetDicomDir() { DicomDir.Reset(0, 1, 4); }
    bool operator==(const _SEARCH_COND_INFO_ &) const = default;
};

// The built-in columns of the DICOMDIR record list for one level (0 study, 1 series, 2 image):
// titles and widths in definition order.
struct DirHeaderBuiltIn {
    // Neither pointer is owned. Both must refer to arrays of at least count entries that outlive
    // this record, as the constant tables behind DirHeaderBuiltInColumns do.
    const char *const *titles;
    const int *widths;
    int count;
};
// Levels outside 0..2 give the study level's columns.
const DirHeaderBuiltIn &DirHeaderBuiltInColumns(int level);

using HeaderGrid3x4x16 = std::array<std::array<std::array<_HEADER_COLUMN_, 16>, 4>, 3>;
using HeaderGrid1x3x16 = std::array<std::array<std::array<_HEADER_COLUMN_, 16>, 3>, 1>;

struct _WORKLIST_PARAM_ {
    _WINDOW_PLACEMENT_PARAM_ Placement;
    _RIBBON_PARAM_ Ribbon;
    HeaderTable<32> HeaderTable1;
    HeaderTable<32> HeaderTable2;
    _PANE_PARAM_ Pane1;
    _STUDY_LIST_OPTIONS_ StudyListOptions;
    HeaderTable<32> HeaderTable3;
    _PANE_PARAM_ Pane2;
    _PANE_PARAM_ Pane3;
    int ShowAllThumbs = 1;
    _PANE_PARAM_ Pane4;
    _PANE_PARAM_ Pane5; // starts hidden
    _PANE_PARAM_ Pane6; // starts hidden
    _PANE_LAYOUT_DATA_ PaneLayout;
    // Indexed from the outside in as 3, then 4, then 16, which is 192 columns; the nested array
    // type spells those sizes in reverse.
    HeaderGrid3x4x16 HeaderGrid1{};
    int HeaderGrid1SortType = 0;
    HeaderGrid3x4x16 HeaderGrid2{};
    // The middle index has three rows, matching the three DICOMDIR levels, and 16 columns leave
    // room for the longest built-in set of 9.
    HeaderGrid1x3x16 DirHeader{};
    int DirSortType = 0;
    _EXPORT_PARAM_ Export;
    _SEARCH_COND_INFO_ SearchCond;

    // Needed because the member initializers alone would leave Pane5 and Pane6 visible. Reset
    // names the members one by one, so a new member must be added there too.
    _WORKLIST_PARAM_() { Reset(); }
    void Reset();
    bool operator==(const _WORKLIST_PARAM_ &) const = default;
};

struct _VIEWER_FRAME_PARAM_ {
    _WINDOW_PLACEMENT_PARAM_ Placement;
    _VIEWER_RIBBON_PARAM_ Ribbon;
    _PANE_PARAM_ ThumbPane;
    _PANE_PARAM_ GuidePane;
    _PANE_PARAM_ PrintPane;
    _PANE_PARAM_ PrintLayoutPane;
    _PANE_LAYOUT_DATA_ PaneLayout;
    _STUDY_BASE_MANAGER_PARAM_ StudyBaseManagers[4];
    int RefLayout = 1;
    _TOOLBAR_PARAM_ Toolbar;
    _TOOLBAR_PARAM_ StudyViewerToolbar;
    _TOOLBAR_PARAM_ RealSizeViewerToolbar;

    // Without this call the guide, print and print-layout panes would start visible and docked, as
    // a plain _PANE_PARAM_ does.
    _VIEWER_FRAME_PARAM_() { Reset(); }
    void Reset();
    bool operator==(const _VIEWER_FRAME_PARAM_ &) const = default;
};

// Has no Reset of its own, because the report frame drops its templates as a whole by clearing the
// vector.
struct _REPORT_TEMPLATE_DATA_ {
    QString Text1;
    QDateTime DateTime;
    QString Texts[4];
    int Values[3] = {-1, -1, -1};

    bool operator==(const _REPORT_TEMPLATE_DATA_ &) const = default;
};

struct _REPORT_FRAME_PARAM_ {
    _WINDOW_PLACEMENT_PARAM_ Placement;
    _RIBBON_PARAM_ Ribbon;
    _PANE_PARAM_ Pane;
    _PANE_LAYOUT_DATA_ PaneLayout;
    std::vector<_REPORT_TEMPLATE_DATA_> ReportTemplates;
    QString FontName;
    // The 0 lasts only until the constructor body runs; Reset then sets size 10 together with the
    // font name.
    int FontSize = 0;

    _REPORT_FRAME_PARAM_() { Reset(); }
    void Reset();
    bool operator==(const _REPORT_FRAME_PARAM_ &) const = default;
};
