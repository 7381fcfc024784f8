#pragma once

// std
#include <array>
// Local
#include "anno/general/anno_fragment.h"

// The fragments placed by clicks whose outline can be reshaped afterwards: the ellipse by two
// opposite corners of its upright rectangle (points P0, (P3.x, P0.y), (P0.x, P3.y), P3) and the
// polygon vertex by vertex, ended by a double-click. A dragged corner or vertex follows the
// pointer on screen and reshapes the cut and the copy together.
class CAnnoFragmentShape : public CAnnoOutlinedFragment {
public:
    explicit CAnnoFragmentShape(int type);

    // Handles at the displayed outline points, a handle at the centre.
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;

protected:
    // The pointer taken back into the unturned frame of BaseOutline.
    QPointF Unturned(QPointF m);
    // Keeps the rotation handle under the pointer after a reshape.
    void UpdateAngleOffset(const platform::Rect &display, const platform::Rect &image);
};

class CAnnoFragmentEllipse : public CAnnoFragmentShape {
public:
    CAnnoFragmentEllipse();
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }

    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool IsComplete() const override;

protected:
    int HitOutlineHandle(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool HitBody(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    void DragOutlinePoint(int index, QPointF m) override;

private:
    // The picture under the rectangle a-b (screen, whole pixels) of the ellipse.
    void CutOutEllipse(platform::Graphics &graphics, const platform::Rect &display, QPoint a, QPoint b);
    void DarkenEllipse(platform::Graphics &graphics, QPoint a, QPoint b);
    // The copy clipped to the turned ellipse of its bounds.
    void DrawEllipseFragment(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                             const QPolygonF &baseScreen);
    void DrawEllipseOutline(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                            QPointF a, QPointF b, float turn);
    // Keeps the four corners an upright rectangle after corner i moved.
    static void Square(std::vector<QPointF> &corners, int moved);
    // The turned rim's samples (image) HitBody tests, built again when the corners, the
    // centre or the turn they were built from change.
    const std::vector<QPointF> &RimSamples();

    std::vector<QPointF> Rim;
    std::array<QPointF, 4> RimFrom; // corners 0 and 3, the centre, and the turn as x
};

class CAnnoFragmentPolygon : public CAnnoFragmentShape {
public:
    CAnnoFragmentPolygon();

    // As many vertices as were placed, three at least.
    PointCountRange RecordPointCounts() const override { return {3, UnboundedPointCount}; }

    // A vertex; one equal to the last is not added twice.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool IsComplete() const override;

protected:
    int HitOutlineHandle(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    void DragOutlinePoint(int index, QPointF m) override;
};
