#pragma once

// Qt
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
// std
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_view_data.h"
#include "platform/graphics.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"

// What a drawn annotation leaves readable, read from the primitives it drew: its texts (labels
// and panel rows, each the box its letters take) and its panels (filled outlined paths that hold
// texts). A text covers none of the given points (the annotation's handles, display pixels) nor
// another text outside its own panel; a row stays inside its panel, letters and bar; with lines
// given, no text crosses one of them.
namespace labelclearance {

struct Drawn {
    std::vector<QRectF> texts;
    std::vector<QRectF> bars; // the round-capped bar behind each text, as far as its caps reach
    std::vector<QRectF> panels;
};

inline QRectF lineBounds(const platform::Primitive &p)
{
    const double w = p.pen ? p.pen->width / 2.0 : 0;
    return p.points.boundingRect().adjusted(-w, -w, w, w);
}

inline Drawn read(const std::vector<platform::Primitive> &primitives)
{
    Drawn d;
    for (const platform::Primitive &p : primitives) {
        if (p.kind == platform::Primitive::Kind::Text && !p.text.trimmed().isEmpty())
            d.texts.push_back(p.layout.bounds);
        else if (p.kind == platform::Primitive::Kind::Path && p.brush && !p.outline.isEmpty())
            d.panels.push_back(p.outline.boundingRect());
    }
    // The bars: round-capped level lines whose middle lies in a text.
    for (const platform::Primitive &p : primitives) {
        if (p.kind != platform::Primitive::Kind::Line || !p.pen || p.pen->startCap != platform::LineCap::Round
            || p.points.size() != 2 || p.points[0].y() != p.points[1].y())
            continue;
        const QPointF middle = (p.points[0] + p.points[1]) / 2;
        for (const QRectF &text : d.texts)
            if (text.adjusted(-1, -1, 1, 2).contains(middle))
                d.bars.push_back(lineBounds(p));
    }
    return d;
}

inline QString describe(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The faults found, one line each; empty when every text is clear.
inline QStringList faults(const std::vector<platform::Primitive> &primitives, const std::vector<QPointF> &points,
                          const std::vector<QLineF> &lines = {})
{
    const Drawn d = read(primitives);
    QStringList found;
    const auto panelOf = [&](const QRectF &text) {
        for (int i = 0; i < int(d.panels.size()); ++i)
            if (d.panels[size_t(i)].contains(text.center()))
                return i;
        return -1;
    };
    for (int i = 0; i < int(d.texts.size()); ++i) {
        const QRectF &text = d.texts[size_t(i)];
        for (const QPointF p : points)
            if (text.contains(p))
                found << QStringLiteral("text %1 covers point %2,%3").arg(describe(text)).arg(p.x()).arg(p.y());
        for (const QLineF &l : lines) {
            QPointF at;
            const bool crosses = text.contains(l.p1()) || text.contains(l.p2())
                || l.intersects(QLineF(text.topLeft(), text.bottomRight()), &at) == QLineF::BoundedIntersection
                || l.intersects(QLineF(text.topRight(), text.bottomLeft()), &at) == QLineF::BoundedIntersection;
            if (crosses)
                found << QStringLiteral("text %1 crosses line %2,%3-%4,%5")
                             .arg(describe(text))
                             .arg(l.x1())
                             .arg(l.y1())
                             .arg(l.x2())
                             .arg(l.y2());
        }
        const int panel = panelOf(text);
        for (int j = i + 1; j < int(d.texts.size()); ++j) {
            const QRectF &other = d.texts[size_t(j)];
            if (text.intersects(other) && (panel < 0 || panelOf(other) != panel))
                found << QStringLiteral("text %1 over text %2").arg(describe(text), describe(other));
        }
        if (panel >= 0) {
            const QRectF &box = d.panels[size_t(panel)];
            if (!box.contains(text))
                found << QStringLiteral("text %1 out of panel %2").arg(describe(text), describe(box));
            for (const QRectF &bar : d.bars)
                if (text.intersects(bar) && !box.contains(bar))
                    found << QStringLiteral("bar %1 out of panel %2").arg(describe(bar), describe(box));
        }
    }
    found.removeDuplicates();
    return found;
}

// The same for an annotation drawn on its own, with the program's text measures, its points
// where its handles are drawn when it is selected (label and panel points have none).
inline QStringList faultsOf(CAnno &annotation, const platform::Rect &display, const platform::Rect &image,
                            const std::vector<QLineF> &lines = {})
{
    platform::RecordingGraphics drawn(&platform::QtTextMeasurer::instance());
    annotation.Draw(drawn, display, image);
    const bool selected = annotation.IsSelected();
    annotation.SetSelected(true);
    platform::RecordingGraphics handles(&platform::QtTextMeasurer::instance());
    annotation.DrawAnchors(handles, display, image);
    annotation.SetSelected(selected);
    std::vector<QPointF> points;
    for (const platform::Primitive &p : handles.primitives())
        if ((p.kind == platform::Primitive::Kind::Rectangle || p.kind == platform::Primitive::Kind::Ellipse) && p.brush)
            points.push_back(p.rect.center());
    return faults(drawn.primitives(), points, lines);
}

// The straight strokes an annotation drew for its figure (display pixels): every solid line or
// polyline at least a pixel wide, less the bars behind its texts.
inline std::vector<QLineF> drawnLines(const std::vector<platform::Primitive> &primitives)
{
    std::vector<QLineF> lines;
    for (const platform::Primitive &p : primitives) {
        const bool stroke = p.kind == platform::Primitive::Kind::Line || p.kind == platform::Primitive::Kind::Lines
            || p.kind == platform::Primitive::Kind::GdiLines;
        if (!stroke || !p.pen || p.pen->width < 1 || p.pen->dashStyle != platform::DashStyle::Solid
            || p.pen->startCap == platform::LineCap::Round)
            continue;
        for (qsizetype i = 0; i + 1 < p.points.size(); ++i)
            lines.emplace_back(p.points[i], p.points[i + 1]);
    }
    return lines;
}

// Whether a stroke is the leader a label box draws to what it names: a thin dotted curve, or a
// thin dotted line with an arrowhead at what it names.
inline bool isLeader(const platform::Primitive &p)
{
    if (!p.pen || p.pen->width > 0.5 || p.pen->dashStyle != platform::DashStyle::Dot)
        return false;
    return p.kind == platform::Primitive::Kind::Beziers
        || (p.kind == platform::Primitive::Kind::Line && p.pen->startArrow.has_value());
}

// The checker reads the strokes itself, with code of its own rather than the program's: a fault
// in how the program turns a curve into the pieces its labels keep off is then not shared by
// what finds it.
namespace own {

inline void addPolyline(const QPolygonF &points, std::vector<QLineF> &lines)
{
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        if (points[i] != points[i + 1])
            lines.emplace_back(points[i], points[i + 1]);
}

// A cubic Bezier as chords no longer than about a pixel, its points by the Bernstein form.
inline QPolygonF cubic(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const double reach = QLineF(a, b).length() + QLineF(b, c).length() + QLineF(c, d).length();
    const int steps = std::clamp(int(std::ceil(reach)), 1, 4096);
    QPolygonF out;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        out << a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
    }
    return out;
}

// The ellipse that fills r, as chords of about a pixel, from its parametric form.
inline QPolygonF ellipse(const QRectF &r)
{
    const double rx = r.width() / 2, ry = r.height() / 2;
    const int steps = std::clamp(int(std::ceil(2 * std::numbers::pi * std::max(rx, ry))), 8, 8192);
    QPolygonF out;
    for (int i = 0; i <= steps; ++i) {
        const double t = 2 * std::numbers::pi * i / steps;
        out << r.center() + QPointF(rx * std::cos(t), ry * std::sin(t));
    }
    return out;
}

// The figures of a path, walked element by element: lines as they are, curves as above.
inline QList<QPolygonF> figures(const QPainterPath &path)
{
    QList<QPolygonF> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || out.isEmpty()) {
            out.append(QPolygonF {QPointF(e)});
        } else if (e.isLineTo()) {
            out.last() << QPointF(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPolygonF curve = cubic(out.last().last(), QPointF(e), QPointF(path.elementAt(i + 1)),
                                          QPointF(path.elementAt(i + 2)));
            out.last() << curve.mid(1);
            i += 2;
        }
    }
    return out;
}

} // namespace own

// Every stroke an annotation drew for its figure (display pixels), as straight pieces: each
// line, polyline, outline, circle, arc and curve drawn with a pen, solid, dashed or dotted, of
// any width, curves and circles as the short chords they flatten to (the checker's own); less
// the bars behind its texts and the leaders of its labels.
inline std::vector<QLineF> drawnStrokes(const std::vector<platform::Primitive> &primitives)
{
    using Kind = platform::Primitive::Kind;
    std::vector<QLineF> lines;
    for (const platform::Primitive &p : primitives) {
        if (!p.pen || p.brush || p.kind == Kind::Text || p.kind == Kind::Image || p.kind == Kind::GdiFill
            || p.pen->startCap == platform::LineCap::Round || isLeader(p))
            continue;
        if (p.kind == Kind::GdiLines) {
            own::addPolyline(p.points, lines);
        } else if (p.kind == Kind::GdiRectangle) {
            own::addPolyline(QPolygonF {p.rect.topLeft(), p.rect.topRight(), p.rect.bottomRight(), p.rect.bottomLeft(),
                                        p.rect.topLeft()},
                             lines);
        } else if (p.kind == Kind::GdiEllipse) {
            own::addPolyline(own::ellipse(p.rect), lines);
        } else {
            for (const QPolygonF &figure : own::figures(p.outline))
                own::addPolyline(figure, lines);
        }
    }
    return lines;
}

// The same as faultsOf, with the annotation's own drawn straight strokes as the lines no text
// may cross.
inline QStringList faultsOffItsLines(CAnno &annotation, const platform::Rect &display, const platform::Rect &image)
{
    platform::RecordingGraphics drawn(&platform::QtTextMeasurer::instance());
    annotation.Draw(drawn, display, image);
    return faultsOf(annotation, display, image, drawnLines(drawn.primitives()));
}

// The same with every stroke it drew (drawnStrokes): circles, arcs, curves, dashed and dotted
// lines too.
inline QStringList faultsOffItsStrokes(CAnno &annotation, const platform::Rect &display, const platform::Rect &image)
{
    platform::RecordingGraphics drawn(&platform::QtTextMeasurer::instance());
    annotation.Draw(drawn, display, image);
    return faultsOf(annotation, display, image, drawnStrokes(drawn.primitives()));
}

// What a view shows of an annotation that a view large enough for all of it would show
// elsewhere: a label whose place lies outside the view, or too far from its figure, is brought
// into the view. Every text lies inside the view (display); every label shown away from where
// the large view shows it has a leader that runs from a stroke or handle of its figure (within
// 3 pixels) to the label (within 6 pixels of its box).
// `shown`, where given, is the part of the cell that shows the image, which `display`, the
// rectangle the image is drawn on, may pass: the texts stay inside both.
inline QStringList viewFaults(CAnno &annotation, const platform::Rect &display, const platform::Rect &image,
                              const platform::Rect &shown = {})
{
    using Kind = platform::Primitive::Kind;
    _ANNO_VIEW_DATA_ *const data = annotation.GetViewData();
    const auto draw = [&](const platform::Rect &D, const platform::Rect &I, const platform::Rect &area) {
        const platform::Rect before = data ? data->ShownArea : platform::Rect();
        if (data)
            data->ShownArea = area;
        platform::RecordingGraphics drawn(&platform::QtTextMeasurer::instance());
        annotation.Draw(drawn, D, I);
        if (data)
            data->ShownArea = before;
        return drawn.primitives();
    };
    // Eight views' widths on every side, at the same scale: the same pixel under the same point.
    constexpr int k = 8;
    const platform::Rect wideD(display.left - k * display.width(), display.top - k * display.height(),
                               display.right + k * display.width(), display.bottom + k * display.height());
    const platform::Rect wideI(image.left - k * image.width(), image.top - k * image.height(),
                               image.right + k * image.width(), image.bottom + k * image.height());
    const std::vector<platform::Primitive> wide = draw(wideD, wideI, {});
    const std::vector<platform::Primitive> drawn = draw(display, image, shown);
    const auto texts = [](const std::vector<platform::Primitive> &primitives) {
        std::vector<const platform::Primitive *> out;
        for (const platform::Primitive &p : primitives)
            if (p.kind == Kind::Text && !p.text.trimmed().isEmpty())
                out.push_back(&p);
        return out;
    };
    const std::vector<const platform::Primitive *> inView = texts(drawn), inWide = texts(wide);
    QStringList found;
    // The figure: its strokes and the handles it shows when selected.
    const std::vector<QLineF> strokes = drawnStrokes(drawn);
    std::vector<QPointF> handles;
    {
        const bool selected = annotation.IsSelected();
        annotation.SetSelected(true);
        platform::RecordingGraphics anchors(&platform::QtTextMeasurer::instance());
        annotation.DrawAnchors(anchors, display, image);
        annotation.SetSelected(selected);
        for (const platform::Primitive &p : anchors.primitives())
            if ((p.kind == Kind::Rectangle || p.kind == Kind::Ellipse) && p.brush)
                handles.push_back(p.rect.center());
    }
    const auto onFigure = [&](QPointF at) {
        for (const QPointF h : handles)
            if (QLineF(h, at).length() <= 3)
                return true;
        for (const QLineF &l : strokes) {
            const QPointF d = l.p2() - l.p1();
            const double n = QPointF::dotProduct(d, d);
            const double t = n > 0 ? std::clamp(QPointF::dotProduct(at - l.p1(), d) / n, 0.0, 1.0) : 0;
            if (QLineF(l.p1() + t * d, at).length() <= 3)
                return true;
        }
        return false;
    };
    QRectF view = QRectF(display.toQRect());
    if (!shown.isEmpty())
        view &= QRectF(shown.toQRect());
    // A figure wholly outside the view brings none of its labels in: zoomed in on one figure,
    // the others' values would crowd the cell's edges.
    const auto seen = [&](const QLineF &l) {
        if (view.contains(l.p1()) || view.contains(l.p2()))
            return true;
        const QLineF edges[] = {{view.topLeft(), view.topRight()},
                                {view.topRight(), view.bottomRight()},
                                {view.bottomRight(), view.bottomLeft()},
                                {view.bottomLeft(), view.topLeft()}};
        QPointF at;
        return std::any_of(std::begin(edges), std::end(edges),
                           [&](const QLineF &e) { return l.intersects(e, &at) == QLineF::BoundedIntersection; });
    };
    if (std::none_of(handles.begin(), handles.end(), [&](QPointF h) { return view.contains(h); })
        && std::none_of(strokes.begin(), strokes.end(), seen)) {
        // Nor does it show its labels there.
        for (const platform::Primitive *text : inView)
            if (text->layout.bounds.intersects(view))
                found << QStringLiteral("text \"%1\" %2 in the view of a figure that does not show")
                             .arg(text->text, describe(text->layout.bounds));
        return found;
    }
    if (inView.size() != inWide.size()) {
        found << QStringLiteral("%1 texts in the view, %2 in the large view").arg(inView.size()).arg(inWide.size());
        return found;
    }
    // Where the view cuts the figure (zoomed in), a value stands by the part of it that shows:
    // within a quarter of the view's shorter side of it (60 pixels at least), or the reader does
    // not know what it names.
    const bool whole = std::all_of(handles.begin(), handles.end(), [&](QPointF h) { return view.contains(h); })
        && std::all_of(strokes.begin(), strokes.end(),
                       [&](const QLineF &l) { return view.contains(l.p1()) && view.contains(l.p2()); });
    const double reach = std::max(60.0, std::min(view.width(), view.height()) / 4);
    const auto toBox = [](const QRectF &box, QPointF p) {
        const double dx = std::max({box.left() - p.x(), 0.0, p.x() - box.right()});
        const double dy = std::max({box.top() - p.y(), 0.0, p.y() - box.bottom()});
        return std::hypot(dx, dy);
    };
    const auto toSegment = [](QPointF p, const QLineF &l) {
        const QPointF d = l.p2() - l.p1();
        const double n = QPointF::dotProduct(d, d);
        const double t = n > 0 ? std::clamp(QPointF::dotProduct(p - l.p1(), d) / n, 0.0, 1.0) : 0;
        return QLineF(l.p1() + t * d, p).length();
    };
    // The part of a stroke in the view, from where its parameter enters to where it leaves.
    const auto inside = [&](const QLineF &l) -> std::optional<QLineF> {
        double t0 = 0, t1 = 1;
        const double from[4] = {l.x1() - view.left(), view.right() - l.x1(), l.y1() - view.top(), view.bottom() - l.y1()};
        const double step[4] = {-l.dx(), l.dx(), -l.dy(), l.dy()};
        for (int k = 0; k < 4; ++k) {
            if (step[k] == 0) {
                if (from[k] < 0)
                    return std::nullopt;
            } else if (step[k] < 0) {
                t0 = std::max(t0, from[k] / step[k]);
            } else {
                t1 = std::min(t1, from[k] / step[k]);
            }
        }
        if (t0 > t1)
            return std::nullopt;
        return QLineF(l.pointAt(t0), l.pointAt(t1));
    };
    const auto nearSeen = [&](const QRectF &box) {
        for (const QPointF h : handles)
            if (view.contains(h) && toBox(box, h) <= reach)
                return true;
        for (const QLineF &l : strokes) {
            const std::optional<QLineF> seen = inside(l);
            if (!seen)
                continue;
            const QPointF corners[4] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
            double d = std::min(toBox(box, seen->p1()), toBox(box, seen->p2()));
            for (const QPointF c : corners)
                d = std::min(d, toSegment(c, *seen));
            if (d <= reach)
                return true;
        }
        return false;
    };
    for (size_t i = 0; i < inView.size(); ++i) {
        const QRectF box = inView[i]->layout.bounds;
        // Measured from its bar and halo: half a line and 4 pixels beyond its letters on either
        // side, 4 above and below.
        const QRectF bar = box.adjusted(-box.height() / 2 - 4, -4, box.height() / 2 + 4, 4);
        if (!whole && !nearSeen(bar))
            found << QStringLiteral("text \"%1\" %2 more than %3 pixels from all of its figure that shows")
                         .arg(inView[i]->text, describe(box))
                         .arg(reach);
        if (!view.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
            found << QStringLiteral("text \"%1\" %2 out of the view %3").arg(inView[i]->text, describe(box), describe(view));
        if ((box.topLeft() - inWide[i]->layout.bounds.topLeft()).manhattanLength() < 1)
            continue;
        const QRectF near = box.adjusted(-6, -6, 6, 6);
        // From a part of the figure the reader sees: never out of the view to one that is not.
        const QRectF seenFrom = view.adjusted(-1, -1, 1, 1);
        const bool joined = std::any_of(drawn.begin(), drawn.end(), [&](const platform::Primitive &p) {
            return isLeader(p) && p.points.size() >= 2 && onFigure(p.points.front())
                && seenFrom.contains(p.points.front()) && near.contains(p.points.back());
        });
        if (!joined)
            found << QStringLiteral("text \"%1\" %2 moved from %3 with no leader from its figure in the view")
                         .arg(inView[i]->text, describe(box), describe(inWide[i]->layout.bounds));
    }
    return found;
}

// The faults `check` finds in each annotation of the container, each led by its type.
template<class Check> std::string faultsOfEach(const CAnnoContainer &container, Check check)
{
    QStringList found;
    for (int i = 0; i < container.GetAnnotationCount(); ++i) {
        CAnno &annotation = *container.GetAnnotation(i);
        for (const QString &fault : check(annotation))
            found << QStringLiteral("type %1: %2").arg(annotation.GetType()).arg(fault);
    }
    return found.join(QLatin1Char('\n')).toStdString();
}

// Every annotation of the container, each fault led by the annotation's type.
inline std::string faultsOfAll(const CAnnoContainer &container, const platform::Rect &display,
                               const platform::Rect &image)
{
    return faultsOfEach(container, [&](CAnno &annotation) { return faultsOf(annotation, display, image); });
}

// faultsOfAll with each annotation's own drawn straight strokes as the lines no text may cross.
inline std::string faultsOfAllOffTheirLines(const CAnnoContainer &container, const platform::Rect &display,
                                            const platform::Rect &image)
{
    return faultsOfEach(container, [&](CAnno &annotation) { return faultsOffItsLines(annotation, display, image); });
}

// faultsOfAll with every stroke each annotation drew as the lines no text may cross.
inline std::string faultsOfAllOffTheirStrokes(const CAnnoContainer &container, const platform::Rect &display,
                                              const platform::Rect &image)
{
    return faultsOfEach(container, [&](CAnno &annotation) { return faultsOffItsStrokes(annotation, display, image); });
}

} // namespace labelclearance
