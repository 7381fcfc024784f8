#pragma once

// Qt
#include <QList>

class QImage;

// Runs an image's filter list over a rendered display buffer (8-bit grey or colour, after
// window/level), in list order. The filtered result of a buffer is kept, keyed by the filters
// and the content of the unfiltered buffer, so that drawing the same image again (a page turned
// back, the cell laid out anew) copies it instead of filtering again; a window change renders a
// different buffer and filters afresh. The few latest results are kept for all cells together.
// User-interface thread only.
namespace filteredimage {

// Filters `buffer` in place. True when every code was known (unknown codes are skipped).
bool ApplyCached(const QList<int> &filters, QImage &buffer);
// Results kept now; Clear drops them (tests, low memory).
int CachedCount();
void Clear();

} // namespace filteredimage
