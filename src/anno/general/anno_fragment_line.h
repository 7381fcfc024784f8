#pragma once

// Local
#include "anno/general/anno_fragment.h"

// A cut along a line with a hinge, as in a wedge osteotomy: the user draws the cut from point
// 0 to point 2; the hinge (point 1) lies at HingeRatio along it. The rectangle 250 image pixels
// deep on one side of the line, from its start to the hinge, is lifted and swung about the
// hinge by Angle; the turned piece, the shaded gap and the angle are shown. Side 1 lifts the
// rectangle on the right of the direction from point 0 to the hinge as seen on screen, 0 on
// its left (turned the mirror way).
class CAnnoFragmentLine : public CAnnoFragment {
public:
    static constexpr float kStartAngle = -22.5f;
    static constexpr float kDepth = 250; // image pixels
    static constexpr float kMinHingeRatio = 0.25f;

    CAnnoFragmentLine();

    bool IsMovedRight() const { return CutActive && Side == 1; }
    bool IsMovedLeft() const { return CutActive && Side == 0; }
    void MoveToLeft()
    {
        CutActive = true;
        Side = 0;
    }
    void MoveToRight()
    {
        CutActive = true;
        Side = 1;
    }
    int GetSide() const { return Side; }
    float GetHingeRatio() const { return HingeRatio; }
    QPoint GetMovedEnd() const { return MovedEnd; }

    // The second click gives the hinge and the end together.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    // A left-right mirror turns the other way and lifts the other side.
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool IsComplete() const override { return GetPointCount() == RequiredPoints; }
    // The handle on the turned start, the angle between the line and the turned piece.
    void DrawRotationFrame(platform::Graphics &graphics, const platform::Rect &display,
                           const platform::Rect &image) override;
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;
    // Mode 3: after the hinge ratio, the side and whether the piece is lifted.
    QString ToString() const override;
    bool FromString(const QString &record) override;
    void CopyFrom(const CAnnoFragmentLine &other);

    // The lifted rectangle, screen: start, its far corners, hinge.
    QPolygonF BuildCutPolygon(const platform::Rect &display, const platform::Rect &image) const;

private:
    // The screen direction from a to b (0 right, 90 down), as the cut is measured.
    static double CutDirection(QPointF a, QPointF b);
    void DrawHingedFragment(platform::Graphics &graphics, const QPolygonF &polygon);
    void DrawCutLine(platform::Graphics &graphics, QPoint s0, QPoint s1, float w);
    void SetHingeFromRatio();

    int Side = 1;
    QPoint MovedEnd;
    float HingeRatio = 0.75f;
};
