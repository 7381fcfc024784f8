#pragma once

// Qt
#include <QRectF>
#include <QSize>
// std
#include <array>
#include <vector>
// Local
#include "platform/rect.h"

// The arithmetic of a screen's study manager window, as pure functions: where its study windows
// go on a page spread over the monitors the screen spans, which page shows which study, and
// where the empty screen's picture and logo go. Rectangles are client pixels of the manager,
// right and bottom edges outside (platform::Rect).
namespace studymanager {

struct LayoutInput {
    platform::Rect client;
    int margin = 0;         // inset of the layout area on each side
    int toolbarHeight = -1; // the manager toolbar's height; -1 without a toolbar
    int monitors = 1;       // monitors the screen spans
    // Docked side panes beside the monitors, in the manager's client coordinates (a pane left
    // of the manager has negative x); empty when absent. Only read with several monitors.
    std::array<platform::Rect, 2> panes {};
    int rows = 0;
    int columns = 0;
};

struct Layout {
    bool ok = false;                   // false for fewer than one row or column: nothing was computed
    platform::Rect toolbar;            // empty without a toolbar
    QSize cellSize;                    // the nominal study cell: area width / columns x height / rows
    std::vector<platform::Rect> cells; // row by row
};

// The study cells of a page:
// - the area is the client less the margin, and less the toolbar's height plus one pixel;
// - the first (width mod columns) columns and (height mod rows) rows are one pixel larger;
// - with several monitors, the area and the panes' widths are shared out equally into strips
//   that start at the left edge of the leftmost pane (or of the area); each strip loses the
//   width of the panes whose centre lies in it. When the columns divide evenly over the monitors,
//   each monitor's columns share its strip's remaining width, and with a first pane present the
//   columns of the monitor holding it give up 4 / monitors pixels each while the others gain as
//   much, so that the edge between the monitors lines up with the pane.
Layout CalcLayout(const LayoutInput &input);

// Which study goes where on the page at a scroll position.
struct PagePlacement {
    int lastPosition = 0;    // at least 0
    int position = 0;        // the asked position, within 0..lastPosition
    int first = 0;           // index of the first study on the page
    std::vector<int> cellOf; // per study: its page cell, or -1 off the page
};
// count studies, cellCount page cells, step studies per scroll step (rows x columns when paging
// by screen, else columns).
PagePlacement PlaceStudies(int count, int cellCount, int step, int position);
// The scroll position that brings the study at index onto the page (the last cell at most);
// 0 or below when the first page already shows it.
int PositionShowing(int index, int cellCount, int step);

// The picture behind an empty screen, scaled to cover the area (plus a quarter per screen
// number past 0, so that the screens differ), and the logo centred over it, shrunk to the
// area's width when wider. area: the client less the toolbar.
struct LogoPlacement {
    QRectF background;
    QRectF logo;
};
LogoPlacement PlaceLogo(QSize area, QSize background, QSize logo, int screen);

} // namespace studymanager
