#pragma once

// Qt
#include <QList>
#include <QRgb>

// The 256-entry colour table of an 8-bit display buffer, and the window ramp that shows a new
// window on top of a buffer rendered with the data's own window, without rendering it again.
namespace windowpalette {

// Entry i = (i, i, i).
QList<QRgb> grayRamp();

// A linear ramp for the window [low, high] given in stored values of bitsStored bits: entries
// at or below the low end are black, entries at or above the high end white. With a colour
// table (256 entries) the ramp picks its entries instead of greys.
QList<QRgb> windowRamp(unsigned bitsStored, double low, double high, const QList<QRgb> *colorTable);

// The table shown without a ramp: the colour table when there is one, else the grey ramp.
QList<QRgb> restingTable(const QList<QRgb> *colorTable);

// What a redraw does to the colour table: while a window drag runs it holds the ramp; on the
// first redraw after the drag it goes back to the resting table once; otherwise it is left
// alone. rampApplied is the cell's memory of a ramp in the table. Returns true when it wrote.
bool update(QList<QRgb> &table, bool windowDrag, bool &rampApplied, unsigned bitsStored, double low, double high,
            const QList<QRgb> *colorTable);

} // namespace windowpalette
