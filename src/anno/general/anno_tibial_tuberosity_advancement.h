#pragma once

// std
#include <optional>
// Qt
#include <QImage>
#include <QPolygonF>
// Local
#include "anno/core/anno_command.h"
#include "anno/core/anno_ex.h"
#include "anno/general/painted_cut.h"

// The plan of a tibial tuberosity advancement on a lateral radiograph: two circles of three
// clicks each (points 0 to 5), the measured line 6-7, the cut line 8-10 with its hinge 9 three
// quarters of the way down it, the angle label (11) and the cut-length label (12). The line
// perpendicular to the line of the circle centres at their midpoint is the construction line;
// the angle at point 6 between line 6-7 and the perpendicular to it is measured (on the points
// scaled by the pixel spacing). Moved, the fragment that holds point 7 is cut out of the
// painted picture and turned about the hinge by the half-degree turn that best brings line
// 6-7 onto that perpendicular.
class CAnnoTibialTuberosityAdvancement : public CAnnoEx {
public:
    // Move targets besides point indices.
    static constexpr int kWhole = -2;
    static constexpr int kFirstCircle = -3;
    static constexpr int kSecondCircle = -4;
    static constexpr int kMeasuredLine = -5;
    static constexpr int kCutLine = -6;
    static constexpr int kAngleLabel = -7;
    static constexpr int kLengthLabel = -8;

    CAnnoTibialTuberosityAdvancement();
    ~CAnnoTibialTuberosityAdvancement() override;

    bool IsMovingFragment() const { return Moved != 0; }
    void MoveFragment() { Moved = 1; }
    void RestoreFragment();
    void SetFlipFlag(int flag) { FlipFlag = flag; }
    int GetFlipFlag() const { return FlipFlag; }
    float GetFittedAngle() const { return FittedAngle; }
    QPoint GetMovedPoint7() const { return MovedPoint7; }
    const QImage &GetFragmentPicture() const { return Fragment.image(); }
    const platform::Rect &GetCaptureBox() const { return CaptureBox; }

    // The point three quarters of the way from a to b.
    static QPointF ThreeQuarterPointF(QPointF a, QPointF b);
    static QPoint ThreeQuarterPoint(QPoint a, QPoint b);

    // The construction on screen: the segment perpendicular to the line of centres at their
    // midpoint, and the foot of point 6 on its parallel through point 7 (none when line 6-7
    // runs along it). False with fewer than 7 points.
    bool ComputeTangentAndFoot(const platform::Rect &display, const platform::Rect &image, std::optional<QPointF> *foot,
                               QPointF segment[2]);
    // The measured angle, degrees, on the spacing-scaled points; 90 when line 6-7 runs along
    // the construction line. a stands for point 7 (the pointer while it is being placed).
    double MeasuredAngle(QPointF a);
    // The fragment's outline on screen: between the rows of points 8 and 9, from the cut line
    // to 30 pixels beyond point 7; its hinge is point 9.
    QPolygonF BuildFragmentPolygon(const platform::Rect &display, const platform::Rect &image);

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override;
    // What its paint reads; a turned or moved fragment paints over the picture it cuts.
    bool AppendPaintKey(QByteArray &key) const override;
    bool PaintsOverPixels() const override { return Moved != 0; }
    // Exactly its thirteen stored points: more draw no plan, and left unfinished they would be
    // numbered one by one at every paint.
    PointCountRange RecordPointCounts() const override { return {13, 13}; }
    bool IsComplete() const override;
    QString FormatExtra() const override;
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;
    void CopyFrom(const CAnnoTibialTuberosityAdvancement &other);

private:
    int StoredCount() const { return int(Points.size()); }
    QPointF ScreenF(int i, const platform::Rect &display, const platform::Rect &image) const;
    QPoint Screen(int i, const platform::Rect &display, const platform::Rect &image) const;
    // The circles' screen boxes (the pointer stands for the point being placed).
    std::optional<QRectF> CircleBox(int first, const platform::Rect &display, const platform::Rect &image);
    std::optional<QPointF> ImageCircleCentre(int first, bool scaled);
    QPointF Scaled(QPointF p) const;
    void DrawReferenceCircle(platform::Graphics &graphics, const QRectF &box);
    QPointF DrawTickedSegment(platform::Graphics &graphics, QPointF a, QPointF b, float tick);
    void DrawCutLine(platform::Graphics &graphics, QPointF a, QPointF b);
    void FitAndDrawFragment(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                            const QPolygonF &outline);
    void DrawAngle(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image, QPointF a,
                   QPoint labelAt, bool construction);
    int FillAlpha() const;

    int Moved = 0;
    // What the saw cut of the picture painted under it, kept from paint to paint.
    PaintedCut Fragment;
    platform::Rect CaptureBox;
    QPoint MovedPoint7;
    platform::Rect AngleLabelBox;
    platform::Rect LengthLabelBox;
    float FittedAngle = 0;
    QPoint MovedPoint8;
    int FlipFlag = 1;
    int FillTransparency = 90;
};
