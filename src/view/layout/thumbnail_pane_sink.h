#pragma once

// Qt
#include <QPoint>

// What the thumbnail strip asks of the pane that hosts it: a refresh of the pane's toolbar (page
// label and buttons) after the active study, the page or the layout changed, and the pane's
// context menu for a right click on the strip. The strip finds the pane as the nearest ancestor
// that implements it and skips the calls without one. User-interface thread only.
class ThumbnailPaneSink {
public:
    virtual ~ThumbnailPaneSink() = default;
    virtual void OnThumbnailToolbarRefresh() = 0;
    // global: the release point in screen coordinates.
    virtual void OnThumbnailContextMenu(QPoint global) = 0;
};
