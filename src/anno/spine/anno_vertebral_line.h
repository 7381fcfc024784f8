#pragma once

// std
#include <optional>
#include <utility>
// Local
#include "anno/core/anno_ex.h"

// The vertebral line (type 601): three points on each of two vertebrae give their centres (the
// midpoint of the first two points, then the midpoint of that and the third), shown as a dotted
// construction with dots; a solid line runs through both centres and a quarter of their
// vertical distance past each. It measures nothing.
//
// Points (image frame): 0, 1, 2 on the first vertebra, 3, 4, 5 on the second. The construction
// is worked out on the screen. Only the main line is hit (the whole line moves); each point has
// a handle. Record: the common one, no fields of its own.
class CAnnoVertebralLine : public CAnnoEx {
public:
    CAnnoVertebralLine();
    ~CAnnoVertebralLine() override;

    virtual QPoint GetTruncatedMidPoint(int x1, int y1, int x2, int y2) const;
    // A disc of the line colour of diameter d at the screen point (fade rule).
    void DrawCentreDot(platform::Graphics &graphics, int x, int y, float d);
    // The main line's ends on the screen; none without six points.
    std::optional<std::pair<QPoint, QPoint>> MainLine(const platform::Rect &display, const platform::Rect &image) const;

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    // False, nothing changed, unless the record holds exactly six points.
    bool FromString(const QString &record) override;
    bool IsComplete() const override { return GetPointCount() == GetRequiredPointCount(); }

private:
    void DrawConstruction(platform::Graphics &graphics, QPoint from, QPoint to);
};
