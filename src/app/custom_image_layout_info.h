#pragma once

#include <QString>

#include <array>
#include <memory>

// One cell of a custom print layout grid.
struct _CUSTOM_IMAGE_LAYOUT_ELEMENT_ {
    int BlockNumber = -1;
    int OrderNumber = -1;
    int Row = -1;
    int Column = -1;
    int Rect[4] = {0, 0, 0, 0};      // left, top, right, bottom in window pixels
    int SavedRect[4] = {0, 0, 0, 0}; // the master's own cell rectangle
    int Selected = 0;
    int Merged = 0;
    int RowSpan = 1;
    int ColumnSpan = 1;
    int MasterRow = -1;
    int MasterColumn = -1;

    bool operator==(const _CUSTOM_IMAGE_LAYOUT_ELEMENT_ &) const = default;
};

// A custom image display format: a 10 x 10 grid of which rows x columns cells are in use.
// The settings own these records; the layout designers add the geometry on top.
struct _CUSTOM_IMAGE_LAYOUT_INFO_ {
    using Grid = std::array<std::array<_CUSTOM_IMAGE_LAYOUT_ELEMENT_, 10>, 10>;

    QString Alias;
    int GridCount = 1;
    int Rows = 1;
    int Columns = 1;
    Grid Grids[1];

    virtual ~_CUSTOM_IMAGE_LAYOUT_INFO_() = default;
    bool operator==(const _CUSTOM_IMAGE_LAYOUT_INFO_ &other) const
    {
        return Alias == other.Alias && GridCount == other.GridCount && Rows == other.Rows
            && Columns == other.Columns && Grids[0] == other.Grids[0];
    }
};
