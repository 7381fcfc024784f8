#pragma once

// Qt
#include <QtGlobal>

// A count that changes whenever a cell's selection flags change or a cell starts closing: with
// the series' cell lists, all that decides which cells a study lays out and which of them count
// as selected (the study's page step). User-interface thread only.
namespace celllayout {

quint64 stamp();
void changed();

} // namespace celllayout
