#pragma once

// std
#include <initializer_list>
#include <memory>
#include <vector>
// Qt
#include <QLineF>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_type_registry.h"
#include "platform/recording_graphics.h"

// Helpers of the general measurement tests: a container over a display at a zoom, driven by
// the mouse as the cell drives it, and what a drawing pass recorded.
namespace generaltest {

// A w x h display showing an image of (w / zoom) x (h / zoom) pixels.
inline platform::Rect displayOf(int w = 600, int h = 400)
{
    return platform::Rect(0, 0, w, h);
}
inline platform::Rect imageOf(double zoom, int w = 600, int h = 400)
{
    return platform::Rect(0, 0, int(w / zoom), int(h / zoom));
}

struct Desk {
    CAnnoContainer c;
    platform::Rect D, I;
    explicit Desk(double zoom = 1, int w = 600, int h = 400)
        : D(displayOf(w, h))
        , I(imageOf(zoom, w, h))
    {
        c.SetDisplayRect(D);
        c.SetImageRect(I);
    }
    CellAnnotationHost::Mouse at(QPoint p) const
    {
        CellAnnotationHost::Mouse m;
        m.point = p;
        m.imageArea = D;
        m.imageRect = I;
        return m;
    }
    // A press and a release at one display point, no move between.
    void click(QPoint p)
    {
        c.OnLButtonDown(at(p));
        c.OnLButtonUp(at(p));
    }
    void rightClick(QPoint p)
    {
        c.OnRButtonDown(at(p));
        c.OnRButtonUp(at(p));
    }
    // The double-click event alone (the clicks before it are the caller's).
    void doubleClick(QPoint p) { c.OnLButtonDblClk(at(p)); }
    // The pointer over p with no button down.
    void hover(QPoint p) { c.OnMouseMove(at(p)); }
    void clicks(int tool, std::initializer_list<QPoint> points)
    {
        c.SetTool(tool);
        for (const QPoint p : points)
            click(p);
    }
    // The pointer tool over p (hover chooses the move or the handle), pressed there, moved to
    // each point and released at the last.
    void drag(std::initializer_list<QPoint> path)
    {
        c.SetTool(0);
        c.OnMouseMove(at(*path.begin()));
        c.OnLButtonDown(at(*path.begin()));
        for (const QPoint p : path)
            c.OnMouseMove(at(p));
        c.OnLButtonUp(at(*(path.end() - 1)));
    }
    CAnno *last() const
    {
        const int n = c.GetAnnotationCount();
        return n ? const_cast<CAnno *>(c.GetAnnotation(n - 1)) : nullptr;
    }
    template<class T> T *lastAs() const { return dynamic_cast<T *>(last()); }
    QPoint screen(QPoint image) const { return annogeometry::ImageToScreenPoint(image.x(), image.y(), D, I); }
    QPoint image(QPoint screen) const { return annogeometry::ScreenToImagePoint(screen.x(), screen.y(), D, I); }
    // A pass over every annotation on a recording surface.
    std::unique_ptr<platform::RecordingGraphics> draw()
    {
        auto g = std::make_unique<platform::RecordingGraphics>();
        c.Draw(*g, D, I);
        return g;
    }
};

inline std::vector<platform::Primitive> ofKind(const platform::RecordingGraphics &g, platform::Primitive::Kind kind)
{
    return g.ofKind(kind);
}
// The lines drawn with a pen of the dash style.
inline std::vector<QLineF> linesDashed(const platform::RecordingGraphics &g, platform::DashStyle dash)
{
    std::vector<QLineF> lines;
    for (const platform::Primitive &p : g.ofKind(platform::Primitive::Kind::Line)) {
        if (p.pen && p.pen->dashStyle == dash)
            lines.emplace_back(p.points[0], p.points[1]);
    }
    return lines;
}
// The records of a list in sorted order: a container saves the records it took first and
// those it kept as written after them, so a list saved back as read holds the same records.
inline QStringList sortedRecords(const QString &list)
{
    QStringList records = list.split(u';', Qt::SkipEmptyParts);
    records.sort();
    return records;
}
// A new object of the type read from the record; null when it does not read.
inline std::unique_ptr<CAnno> reread(const CAnno &a)
{
    std::unique_ptr<CAnno> read = CAnnoTypeRegistry::Create(a.GetType(), AnnoListKind::Annotation);
    if (!read || !read->FromString(a.ToString()))
        return nullptr;
    return read;
}

} // namespace generaltest
