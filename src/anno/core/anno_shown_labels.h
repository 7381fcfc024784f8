#pragma once

// std
#include <cstdint>
#include <optional>
#include <vector>
// Qt
#include <QLineF>
#include <QPointF>
#include <QRectF>
// Local
#include "anno/core/anno_geometry.h"
#include "platform/graphics.h"

// Where a paint shows the value labels of one annotation. A label's place is laid out once,
// after an edit, at the zoom of that moment, and kept in the record; the figure it labels grows
// and shrinks with the zoom while the label keeps its size on the screen, so at another zoom or
// cell size the stored place may fall on the figure or on another of its labels. The view then
// shows the label at the nearest place where it stands clear, the record unchanged: a label
// that is clear where it was put, by the layout or by the user's hand, stays there. A label
// whose place lies outside the view, or so far from what it names that its leader would cross
// the view, is shown at the nearest clear place inside the view while any of its figure is in
// the view: zoomed in, the places kept in image pixels run off the cell.
//
// Inside a cell's paint the labels share the cell (AnnoCellPlacement): a label keeps off what the
// cell writes on itself and off the labels of the annotations placed before it, and its leader off
// what the cell writes. While any of its figure shows, a label is shown wholly inside the view,
// near the part of its figure that shows, or not at all: a label is shown whole or left out.
// Where no place in its reach holds it inside the view with nothing written or placed over its
// letters, it is hidden (not shown, counted on the cell); where such places lie but none is clear
// of its figure's strokes and of the margin about the rest, it takes the one that covers least.
//
// Display pixels throughout (the surface's device coordinates). One object per annotation,
// user-interface thread only.
class AnnoCellPlacement;

class AnnoShownLabels {
public:
    // The figure as a paint that showed none of the value labels drew it (`drawn`), and its
    // handles as its anchors' drawing drew them (`handles`): every stroke of a pen as straight
    // pieces, every small filled dot and every handle as a point, and every text that stays
    // where it is drawn (scale numbers, panel rows) with its bar and panel as a box the labels
    // keep off. `dot`: the largest filled disc or square that counts as a point.
    static annogeometry::LabelScene FigureOf(const std::vector<platform::Primitive> &drawn,
                                             const std::vector<platform::Primitive> &handles, double dot);

    // A paint of the figure begins; `view` is the part of the display that shows, which a label
    // stays in while any of its figure shows there; `cell`, where the paint is one of a cell's, what
    // is written on the cell so far (the labels placed here join it).
    void BeginPaint(annogeometry::LabelScene figure, const QRectF &view, AnnoCellPlacement *cell = nullptr);
    // What the labels of the paint begun name, each where the figure drew it, for a figure whose
    // labels are the values of separate parts (none for others): a label shown away from its
    // place stands nearer what it names than what another of them names, by a margin, or is
    // hidden (a hip's value by its own head, never by the other's).
    void SetNamedPlaces(std::vector<QPointF> named) { m_named = std::move(named); }
    // The label box `box` (bar and halo, at its stored place) of the paint in progress: the
    // offset that shows it clear of the figure and of the labels shown before it in this paint
    // ((0, 0) where it already is). Near what it names first, which lies towards `names`.
    QPointF Place(const QRectF &box, QPointF names);
    // The labels of the same paint once more, in the same order: each gets the place it got.
    void Again();
    // While kept, each paint gives the labels the places (or hides them as) the paint before
    // gave them, and writes nothing on the cell: a figure whose labels were placed on the cell
    // ahead of the others' (a selected one) keeps those places when it is drawn in its turn.
    void KeepPlaces(bool keep) { m_keepPlaces = keep; }
    // Whether the label just placed at `box` is shown: not where none of its figure shows in the
    // view and the label would (it would stand over what others wrote there, naming nothing in
    // sight), nor where the view had no room for it whole and clear (it is hidden).
    bool Shows(const QRectF &box) const;
    // Where the leader of a label shown away from its place starts: `names` where it lies on the
    // figure (and in the view, while the figure shows there), else the nearest point of the
    // figure's strokes and handles that does (a label that names the room between two lines is
    // joined to one of them, one that names a vertex out of the view to a stroke in it).
    QPointF OnFigure(QPointF names) const;

private:
    struct Shown {
        QRectF asked;
        QPointF offset;
        QRectF looked;             // where the cell's boxes decided its place
        std::uint64_t seen = 0;    // a print of the cell's boxes there (AnnoCellPlacement::Print)
        bool hidden = false;       // no room for it whole and clear in the view
    };
    // The strokes, handles and placed boxes within a search's reach of a box of `size` about
    // `from`: only they can stand in its way.
    annogeometry::LabelScene sceneNear(QPointF from, QSizeF size) const;
    // The offset that shows the label, none where it is hidden.
    std::optional<QPointF> search(const QRectF &box, QPointF names);
    std::optional<QPointF> searchInView(const QRectF &box, QPointF names, QPointF anchor, bool far);
    // The search's place about `from` in the view: the first clear of the figure, the labels and
    // what the cell writes (the leader from `anchor` too where the box moves from `stay`), else
    // of the places wholly in the view with nothing over the label's letters, the one the rest
    // covers least; none where no such place lies in reach.
    std::optional<QPointF> placeInView(QPointF from, QSizeF size, QPointF prefer, QPointF anchor, QPointF stay);
    // A label about `at` stands nearer what another of the paint's labels names than what it
    // names itself (display pixels).
    bool standsByAnotherPart(QPointF at) const;
    // The nearest point to p of the figure's strokes and handles in the view (p where none shows).
    QPointF nearestShown(QPointF p) const;
    void look(const QRectF &region);
    // No strokes nor handles: the labels are all there is of it.
    bool figureless() const;

    annogeometry::LabelScene m_scene; // the figure, with the labels shown so far as placed
    AnnoCellPlacement *m_cell = nullptr;
    size_t m_cellMark = 0;            // the cell's boxes before this paint's labels
    size_t m_cellHiddenMark = 0;      // and its hidden labels
    QRectF m_looked;                  // of the label being placed
    size_t m_fixed = 0;               // the placed boxes that belong to the figure
    QRectF m_view;
    QPointF m_centre;                 // the middle of the figure's strokes and points
    std::vector<QPointF> m_named;     // what the paint's labels name (SetNamedPlaces)
    QPointF m_naming;                 // what the label being placed names
    bool m_figureInView = false;      // a stroke or handle of the figure shows in the view
    bool m_figureWhole = false;       // all of them do
    // The last paint's answers, which the next paint of the same figure gives again without
    // searching: a figure at rest is painted many times.
    std::vector<Shown> m_last;
    std::vector<Shown> m_now;
    bool m_sameFigure = false;
    bool m_keepPlaces = false;
};
