#pragma once

// std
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
// Display pixels throughout (the surface's device coordinates). One object per annotation,
// user-interface thread only.
class AnnoShownLabels {
public:
    // The figure as a paint that showed none of the value labels drew it (`drawn`), and its
    // handles as its anchors' drawing drew them (`handles`): every stroke of a pen as straight
    // pieces, every small filled dot and every handle as a point, and every text that stays
    // where it is drawn (scale numbers, panel rows) with its bar and panel as a box the labels
    // keep off. `dot`: the largest filled disc or square that counts as a point.
    static annogeometry::LabelScene FigureOf(const std::vector<platform::Primitive> &drawn,
                                             const std::vector<platform::Primitive> &handles, double dot);

    // A paint of the figure begins; `view` is the display rectangle, which a label that stands in
    // it stays in where it can.
    void BeginPaint(annogeometry::LabelScene figure, const QRectF &view);
    // The label box `box` (bar and halo, at its stored place) of the paint in progress: the
    // offset that shows it clear of the figure and of the labels shown before it in this paint
    // ((0, 0) where it already is). Near what it names first, which lies towards `names`.
    QPointF Place(const QRectF &box, QPointF names);
    // The labels of the same paint once more, in the same order: each gets the place it got.
    void Again();
    // Where the leader of a label shown away from its place starts: `names` where it lies on the
    // figure, else the nearest point of the figure's strokes and handles (a label that names the
    // room between two lines is joined to one of them).
    QPointF OnFigure(QPointF names) const;

private:
    struct Shown {
        QRectF asked;
        QPointF offset;
    };
    // The strokes, handles and placed boxes within a search's reach of a box of `size` about
    // `from`: only they can stand in its way.
    annogeometry::LabelScene sceneNear(QPointF from, QSizeF size) const;
    QPointF search(const QRectF &box, QPointF names) const;
    QPointF searchInView(const QRectF &box, QPointF names, bool far) const;

    annogeometry::LabelScene m_scene; // the figure, with the labels shown so far as placed
    size_t m_fixed = 0;               // the placed boxes that belong to the figure
    QRectF m_view;
    QPointF m_centre;                 // the middle of the figure's strokes and points
    bool m_figureInView = false;      // a stroke or handle of the figure shows in the view
    // The last paint's answers, which the next paint of the same figure gives again without
    // searching: a figure at rest is painted many times.
    std::vector<Shown> m_last;
    std::vector<Shown> m_now;
    bool m_sameFigure = false;
};
