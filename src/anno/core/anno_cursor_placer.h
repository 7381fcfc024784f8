#pragma once

// std
#include <functional>
// Qt
#include <QPoint>

class QWidget;
struct _ANNO_VIEW_DATA_;

// Puts the mouse cursor onto a point of the cell an annotation is being placed in, for the
// tools that bring the pointer to where the user goes on (the middle of a first line, the
// mirror of a landmark). An annotation reaches it through its view record
// (_ANNO_VIEW_DATA_::CursorPlacer), which its container fills; an annotation cannot reach its
// cell otherwise. User-interface thread only.
class AnnoCursorPlacer {
public:
    virtual ~AnnoCursorPlacer() = default;
    // cellPoint: the owner cell's client pixels. True when the cursor was moved (through
    // CursorService, a no-op where the platform refuses moves).
    virtual bool PlaceAt(QPoint cellPoint) = 0;
};

// The container's placer. It maps the point with the owner cell's own position (mapToGlobal),
// never through the window under the pointer, which a tooltip or a child window can be; it
// moves nothing while the view record's MoveCursor is clear, without a cell, or while the
// cell is hidden.
class CellCursorPlacer : public AnnoCursorPlacer {
public:
    // cell: answers the owner cell at the time of the call (null: none). view: outlives this.
    CellCursorPlacer(std::function<QWidget *()> cell, const _ANNO_VIEW_DATA_ &view);
    bool PlaceAt(QPoint cellPoint) override;

private:
    std::function<QWidget *()> m_cell;
    const _ANNO_VIEW_DATA_ &m_view;
};
