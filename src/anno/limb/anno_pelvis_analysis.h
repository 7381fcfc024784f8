#pragma once

// Qt
#include <QLineF>
#include <QPointF>
#include <QRectF>
// std
#include <utility>
#include <vector>
// Local
#include "anno/core/anno_ex.h"

// The pelvis analysis (type 701, "Pelvis Analysis"): 17 landmarks, all measured against a
// baseline through the first two. Left and right heights (perpendicular to the baseline, from a
// height point to the level of its reference point) give the "PI"/"AS" listing; left and right
// widths (along the baseline, from a width point to the perpendicular through its reference
// point) the " IN"/" EX" listing; an offset along the baseline from a central point; two
// transverse distances along a transverse line, from the central point's projection to those
// of two further points; and the MD box: the height difference of the baseline's ends and the
// baseline's tilt, at an MD point held on the level of one end (which one follows the rotate
// state). Guide lines are dotted, 0.6 wide, in the annotation's extra colour (RGB(0,255,255)
// unless set otherwise).
//
// Points (image frame), the clicks in order: P0, P1 the baseline; P2, P3 left height point and
// reference (P4 its label point); P5, P6 right (P7); P8 the central point, P9 the offset point
// (P10); P11, P12 the transverse line; P13 (P14) and P15 (P16) the transverse points; P17, P18
// left width point and reference (P19); P20, P21 right (P22); P23 the MD point; P24 the MD box
// point, P25 and P26 the listing points. The label points (4, 7, 10, 14, 16, 19, 22, 24-26)
// have no handle and are inserted by AddPoint, so 17 clicks give 27 points.
//
// Values are whole image pixels ("pt") without a spacing, else millimetres in the length unit,
// taken on the points scaled by the spacings when these differ; the drawn figure (baseline,
// guides, feet, ticks, MD box, label places) stays in image space. A baseline vertical on the
// display (after a quarter turn) projects as a horizontal one does; a transverse line at right
// angles to the baseline has no transverse measures.
//
// Record: the common one, mode 1, with "flip|rotate|" before the points; a record of another
// point count loads as written and is drawn only while placing. The drawing is in
// anno_pelvis_analysis_draw.cpp.
class CAnnoPelvisAnalysis : public CAnnoEx {
public:
    CAnnoPelvisAnalysis();
    ~CAnnoPelvisAnalysis() override;

    QPoint RemoveLastPoint() override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    // The figure turns or flips as it shows: the next paint lays its labels out anew.
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    bool FromString(const QString &record) override;
    // Exactly its landmarks and label points: more draw no analysis, and left unfinished they
    // would be numbered one by one at every paint.
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    bool IsComplete() const override { return GetPointCount() == GetRequiredPointCount(); }
    QString FormatExtra() const override;

    // The copy for cloning: the CAnno part and the drawing sizes.
    void CopyFrom(const CAnnoPelvisAnalysis &other);

    // Geometry on display points: the projection of c onto the line through d parallel to the
    // baseline a-b ("Vertical") or at right angles to it ("Parallel", any other text reads as
    // "Vertical"); where the line through p at right angles to a-b meets c-d, false when there
    // is no crossing.
    QPointF ProjectOntoReference(QPointF a, QPointF b, QPointF c, QPointF d, const QString &mode) const;
    bool IntersectPerpendicularWithLine(QPointF p, QPointF a, QPointF b, QPointF c, QPointF d, QPointF *out) const;
    // A length's text: "%.0f pt" or the length unit's ("%.2f mm"); bare: "%.0f" of the number.
    QString FormatDistanceText(double length, bool bare);
    // P23 onto the level of its baseline end; P24 50 display pixels outward of it, from where
    // the next complete paint moves it to the nearest room.
    void SnapMdPoint();
    void PlaceMdBox(const platform::Rect &display, const platform::Rect &image);

    // The measured values of the complete analysis, in pixels or millimetres (image points).
    double LeftHeight() const { return HeightOf(2, 3); }
    double RightHeight() const { return HeightOf(5, 6); }
    double LeftWidth() const { return WidthOf(17, 18); }
    double RightWidth() const { return WidthOf(20, 21); }
    double Offset() const;
    // The distance along the transverse line from the central point to P13 (first) or P15;
    // false without a crossing.
    bool TransverseDistance(int point, double *length) const;
    // The MD: the baseline ends' height difference and the tilt in degrees, by the rotate state.
    double MdDistance() const;
    double MdTilt() const;
    // "12.3°\n4.56 MD": the tilt rounded to one decimal, the length with "mm" read as "MD".
    QString FormatMdText(double tilt, double md);

    platform::Rect GetMdBoxRect() const { return mdBoxRect; }

protected:
    // The label points as the last paint laid them out.
    void TakeLayout() override;
    // --- drawing (anno_pelvis_analysis_draw.cpp); display points ---
    void DrawAnalysis(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    void DrawPlacing(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    void DrawTickMark(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image, QPointF p,
                      QPointF q);
    void DrawBaseline(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    void DrawHeightMeasures(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    void DrawHeightMeasure(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image,
                           QPointF a, QPointF b, QPointF c, QPointF d);
    void DrawHeightLabel(platform::Graphics &g, QPointF c, const QString &text, const QString &side);
    void DrawOffsetMeasure(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    void DrawTransverseLine(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    void DrawTransverseMeasures(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    // The guides from the central point and from q to the transverse line, and the distance's
    // text; empty without a crossing.
    QString MeasureAlongTransverseLine(platform::Graphics &g, const platform::Rect &display,
                                       const platform::Rect &image, int point);
    void DrawWidthMeasures(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    void DrawWidthMeasure(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image,
                          QPointF a, QPointF b, QPointF c, QPointF d, const QString &side, double length,
                          QPointF labelAt, QPointF labels);
    void DrawMdMeasure(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    void DrawListings(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    void DrawGuide(platform::Graphics &g, QPointF a, QPointF b);
    void DrawReference(platform::Graphics &g, QPointF a, QPointF b);
    void DrawSolid(platform::Graphics &g, QPointF a, QPointF b);

    // --- text places (anno_pelvis_analysis_draw.cpp); display points ---
    // A text of the figure waits for its place until every stroke is drawn, so that it keeps
    // off them all: one value, a listing's four texts, which move as one, or the MD box.
    struct PendingText {
        std::vector<std::pair<QString, QPointF>> parts; // each text and where it would stand
        QPointF labels;                                 // the point it labels
        platform::Rect *rect = nullptr;                 // takes the first text's drawn box
        int recordPoint = -1;                           // the label point that takes its position
        bool mdBox = false;
    };
    void QueueText(const QString &text, QPointF at, QPointF labels, platform::Rect *rect, int recordPoint = -1);
    // Each queued text where it finds room, beginning at its own place: off the handles, the
    // strokes and the texts placed before it, inside the image where it fits; then drawn in
    // the order queued. The MD box stays at P24 unless PlaceMdBox has just set that.
    void PlaceAndDrawTexts(platform::Graphics &g, const platform::Rect &display, const platform::Rect &image);
    std::vector<QLineF> strokes; // solid
    std::vector<QLineF> guides;  // dotted
    std::vector<PendingText> pendingTexts;
    bool mdBoxDue = false;

    // --- values ---
    // A point in the space lengths are taken in: millimetres with a spacing, image pixels else.
    QPointF Mm(QPointF image) const;
    // A length of that space as shown: millimetres, or pixels rounded to whole ones.
    double Shown(double length) const;
    double HeightOf(int c, int d) const;
    double WidthOf(int c, int d) const;
    // The same for any image points c (measured) and d (reference).
    double HeightBetween(QPointF c, QPointF d) const;
    double WidthBetween(QPointF c, QPointF d) const;
    // The baseline end on whose level P23 is held (B) and the other (A).
    void MdEnds(int *b, int *a) const;
    QPointF ImageOf(int i) const { return QPointF(Points[size_t(i)]); }
    QPointF ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const;

    platform::Rect leftHeightLabelRect;
    platform::Rect rightHeightLabelRect;
    platform::Rect offsetLabelRect;
    platform::Rect firstTransverseLabelRect;
    platform::Rect secondTransverseLabelRect;
    platform::Rect leftWidthLabelRect;
    platform::Rect rightWidthLabelRect;
    platform::Rect mdBoxRect;
    // The label points a paint lays out in screen pixels (the transverse labels while placing,
    // the listing anchors, the MD box newly placed), image pixels: they enter the record only
    // after an edit (TakeLayout), so that a record read stays as read at any zoom or cell size.
    void LayOut(int point, QPointF screen, const platform::Rect &display, const platform::Rect &image);
    std::vector<std::pair<int, QPoint>> laidOut;
    platform::Rect leftListingRect;
    platform::Rect rightListingRect;
    int tickHalfLength = 45;
    float guideLineWidth = 0.6f;
    float halfLineWidth = 0.5f;
};
