// Self
#include "anno/general/anno_hip_heads.h"

// std
#include <algorithm>
// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

CAnnoHipHeads::CAnnoHipHeads(int type)
    : CAnnoEx(type)
{
    // A colour reference keeps red in the lowest byte, so this value is full blue and green with
    // no red.
    m_crRegion = 0x00FFFF00; // cyan
    ShutterTransparency = 90;
    // Points 0 to 2 define the first head and 4 to 6 the second; 3 and 7 lie on neither circle and
    // are left out.
    IndexList2 = {0, 1, 2, 4, 5, 6};
}

CAnnoHipHeads::~CAnnoHipHeads() = default;

// Finds the circle through three consecutive points starting at first, in display coordinates. Two
// placed points are enough while the third is being chosen, as the anchor point takes its place.
bool CAnnoHipHeads::CircleF(int first, const platform::Rect &display, const platform::Rect &image, QRectF *box,
                            QPointF *centre)
{
    const int n = GetPointCount();
    if (n < first + 2)
        return false;
    const auto screen
        = [&](int i) { return geo::ImageToScreenPointF(Points[size_t(i)].x(), Points[size_t(i)].y(), display, image); };
    const QPointF a = screen(first), b = screen(first + 1);
    QPointF c;
    // For the second head, first is 4: five points give no circle, six use the anchor, and seven
    // or more use stored point 6.
    if (n == first + 2) {
        if (!IsPointMovedF(&AnchorPointF, &b))
            return false;
        c = AnchorPointF;
    } else {
        c = screen(first + 2);
    }
    // Points on one line have no circumcircle. The result goes to a local first, so box and centre
    // keep their old values on failure.
    QRectF bounds;
    if (!GetCircumcircleBoundsF(a, b, c, &bounds))
        return false;
    *box = bounds;
    *centre = bounds.center();
    return true;
}

bool CAnnoHipHeads::GetFirstCircleF(const platform::Rect &display, const platform::Rect &image, QRectF *box,
                                    QPointF *centre)
{
    return CircleF(0, display, image, box, centre);
}

bool CAnnoHipHeads::GetSecondCircleF(const platform::Rect &display, const platform::Rect &image, QRectF *box,
                                     QPointF *centre)
{
    return CircleF(4, display, image, box, centre);
}

QRectF CAnnoHipHeads::HeadRingBox(const QRectF &head)
{
    // Each side moves out by 10 display units and the centre stays: a head 100 wide gets a ring
    // 120 wide.
    return head.adjusted(-10, -10, 10, 10);
}

void CAnnoHipHeads::DrawHeadCircle(platform::Graphics &graphics, const QRectF &box)
{
    int alpha = AlphaOfTransparencyF(ShutterTransparency);
    if (Faded)
        alpha /= 2;
    QColor fill = platform::colorFromRef(m_crRegion);
    fill.setAlpha(alpha);
    graphics.fillEllipse(platform::Brush::solid(fill), box);
    graphics.drawEllipse(platform::Pen::of(FadedColor(LineColor), float(Thickness)), box);
    const QRectF grown = HeadRingBox(box);
    graphics.drawEllipse(platform::Pen::of(FadedColor(LineColor), float(Thickness) / 2, platform::DashStyle::Dash),
                         grown);
    DrawHandleInRect(graphics, grown, m_crRegion);
}

// One pair far enough apart is sufficient. Callers check for eight points first, so the indices
// exist.
bool CAnnoHipHeads::IsHeadBeyondStrayClick(int first) const
{
    const QPoint *a = GetPoint(first), *b = GetPoint(first + 1), *c = GetPoint(first + 2);
    return IsBeyondStrayClick(a, b) || IsBeyondStrayClick(b, c) || IsBeyondStrayClick(a, c);
}

// Works on the stored image points, unlike CircleF, so it needs no display rectangle but does need
// all three points. The count is tested first because the indexing after it relies on it.
bool CAnnoHipHeads::HeadCentre(int first, QPoint *centre) const
{
    platform::Rect r;
    if (GetPointCount() < first + 3
        || !geo::GetCircumcircleRect(Points[size_t(first)], Points[size_t(first + 1)], Points[size_t(first + 2)], &r)
        || r.isEmpty())
        return false;
    *centre = r.center();
    return true;
}

bool CAnnoHipHeads::IsComplete() const
{
    // The minimum of eight protects the reads below, which go up to index 7, whatever count a
    // derived class requires.
    if (GetPointCount() != GetRequiredPointCount() || GetPointCount() < 8)
        return false;
    if (!IsHeadBeyondStrayClick(0) || !IsHeadBeyondStrayClick(4))
        return false;
    QPoint c1, c2;
    if (!HeadCentre(0, &c1) || !HeadCentre(4, &c2))
        return false;
    return IsBeyondStrayClick(&c1, &c2) && IsBeyondStrayClick(GetPoint(3), GetPoint(7));
}

bool CAnnoHipHeads::IsRefusedForSize() const
{
    if (CAnnoEx::IsRefusedForSize())
        return true;
    // Only the spread of each head's own points adds a refusal here, and only once all points are
    // placed.
    return GetPointCount() == GetRequiredPointCount() && GetPointCount() >= 8
        && (!IsHeadBeyondStrayClick(0) || !IsHeadBeyondStrayClick(4));
}

int CAnnoHipHeads::HitHead(QPoint screen, const platform::Rect &display, const platform::Rect &image)
{
    QRectF box1, box2;
    QPointF c1, c2;
    // The first head is tested first and wins where the two overlap; the dashed ring does not
    // count as part of the head.
    if (GetFirstCircleF(display, image, &box1, &c1) && PtInEllipse(geo::toRect(box1), screen.x(), screen.y()))
        return 1;
    if (GetSecondCircleF(display, image, &box2, &c2) && PtInEllipse(geo::toRect(box2), screen.x(), screen.y()))
        return 2;
    return 0;
}

bool CAnnoHipHeads::TrackMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                              const platform::Rect &image, const std::vector<MovedPart> &parts)
{
    if (Creating)
        SelectedPoint = -2;
    // The step is added to Points unconverted, so x and y must be in the image frame. Going from
    // (100, 50) to (104, 47) moves by (4, -3).
    const QPoint d = QPoint(x, y) - LastTrackPoint;
    const auto part
        = std::find_if(parts.begin(), parts.end(), [&](const MovedPart &p) { return p.code == SelectedPoint; });
    // When no part carries the selected code, the whole annotation moves.
    if (part == parts.end()) {
        for (QPoint &p : Points)
            p += d;
    } else {
        for (const int i : part->points)
            MovePoint(i, d);
    }
    // Stored after the move so that the next call adds only the new step, not the whole distance
    // again.
    LastTrackPoint = QPoint(x, y);
    return Draw(graphics, display, image);
}
