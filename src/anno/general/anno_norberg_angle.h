#pragma once

// Local
#include "anno/general/anno_hip_heads.h"

// The Norberg angle (type 210): both femoral heads outlined by three points each, the
// acetabular rim point beside each, and at each head's centre the angle between the line to
// its own rim point and the line to the other head's centre, "%4.1f°". The angles are taken on
// the points scaled by the pixel spacings (the circles' centres included), so they read the
// same on any pixel shape; the figure is drawn in image space.
//
// Points (image frame): 0 to 2 the first head, 3 its rim, 4 to 6 the second head, 7 its rim,
// 8 and 9 the labels, which come with the eighth click where its preview shows them: beside
// each angle, out of it and away from the other head, off the points, their handles and the
// lines, apart and on the image (without a display to lay them out on, a third of the centres'
// distance diagonally from each centre). They have no handles. Hit
// parts: a handle, the first (-4) or second (-3) label, the first (-6) or second (-5) head (it
// moves with its label, not its rim), a line (-2, all moves). Record: the common record.
class CAnnoNorbergAngle : public CAnnoHipHeads {
public:
    CAnnoNorbergAngle();
    ~CAnnoNorbergAngle() override;
    // Two heads of three points, the rim's two, the label places: a record of more is no
    // Norberg angle, and read as one it stayed unfinished and numbered every point at each
    // paint.
    PointCountRange RecordPointCounts() const override { return {10, 10}; }

    // The heads' test, and each rim point beyond a stray click of its head's centre on the
    // screen: a rim on the centre gives its angle no direction to be measured from.
    bool IsComplete() const override;
    // Each angle is its own hip's: shown by that head, never by the other.
    bool ValuesOfSeparateParts() const override { return true; }

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // Every point mirrored or turned; the recorded states stay.
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read.
    bool FromString(const QString &record) override;

    // Both angles, degrees; with six points the pointer stands in for the sixth outline point
    // and the second angle is not given, with seven for the second rim. False with fewer than
    // six points or without a first circle; the outputs keep their values where none is made.
    bool ComputeAngles(const platform::Rect &display, const platform::Rect &image, double *first, double *second);
    static double GetScaledDistance(QPointF a, QPointF b, double sx, double sy);
    // Radians between a - b and c - d; 0 when either has no length.
    static double GetAngleBetweenVectors(QPointF a, QPointF b, QPointF c, QPointF d);
    platform::Rect GetLabelRect(int label) const { return label == 0 ? FirstLabel : SecondLabel; }

private:
    platform::Rect FirstLabel, SecondLabel;
    // Where the last placing draw put the two labels (display pixels), and at how many points.
    QPointF LabelPlaces[2];
    int LabelPlacesFor = 0;
};
