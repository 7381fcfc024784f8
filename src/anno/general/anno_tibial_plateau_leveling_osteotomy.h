#pragma once

// std
#include <optional>
// Qt
#include <QImage>
// Local
#include "anno/core/anno_command.h"
#include "anno/core/anno_ex.h"
#include "anno/general/painted_cut.h"

// The plan of a tibial plateau levelling osteotomy on a lateral radiograph: the plateau line
// (points 0, 1) and the tibial axis (2, 3; or the centre of a circle through three clicks), the
// tibial plateau angle (TPA) between the plateau and the perpendicular to the axis, a circular
// saw blade of a standard radius centred where the two lines cross (point 5; point 4 on its
// edge), the TPA label (6) and the saw-size label (7); with the circle shape the three circle
// clicks are points 8 to 10. In rotation mode the proximal fragment inside the saw is shown
// turned about the saw centre, "Pre TPA" and "Post TPA" beside it.
//
// Angles and the saw size are measured on the points scaled by the pixel spacing; the figure
// is drawn in image space. Without a crossing of plateau and axis the plan is incomplete.
class CAnnoTibialPlateauLevelingOsteotomy : public CAnnoEx {
public:
    // Move targets besides point indices.
    static constexpr int kWhole = -2;
    static constexpr int kSawGroup = -3;
    static constexpr int kTpaLabel = -4;
    static constexpr int kSawLabel = -5;
    static constexpr int kGuideCircle = -6;
    static constexpr int kDragRotationHandle = 20;

    CAnnoTibialPlateauLevelingOsteotomy();
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }
    ~CAnnoTibialPlateauLevelingOsteotomy() override;

    bool IsLockedToCenter() const { return LockedToCenter != 0; }
    void LockToCenter();
    void UnlockFromCenter() { LockedToCenter = 0; }
    bool IsSawSizeLocked() const { return SawSizeLocked != 0; }
    void LockSawSize() { SawSizeLocked = 1; }
    void UnlockSawSize() { SawSizeLocked = 0; }
    bool IsSawBladeShown() const { return SawShown != 0; }
    void ShowSawBlade() { SawShown = 1; }
    void HideSawBlade() { SawShown = 0; }
    bool IsSawBladeRotating() const { return Rotating != 0; }
    void StartSawBladeRotation() { Rotating = 1; }
    void StopSawBladeRotation();
    bool IsDraggingRotationHandle() const
    {
        return Rotating && State == StateHandle && DragMode == kDragRotationHandle;
    }
    bool IsDraggingRotationArrow() const
    {
        return Rotating && State == StateHandle && (DragMode == 21 || DragMode == 22);
    }
    void SetFlipFlag(int flag);
    int GetFlipFlag() const { return FlipFlag; }
    platform::ColorRef GetTibialPlateauColor() const { return PlateauColor; }
    void SetTibialPlateauColor(platform::ColorRef color) { PlateauColor = color; }
    platform::ColorRef GetTibialAxisColor() const { return AxisColor; }
    void SetTibialAxisColor(platform::ColorRef color) { AxisColor = color; }
    void SetUseCircleShape(int use) { CircleShape = use; }
    bool UsesCircleShape() const { return CircleShape != 0; }
    double GetPostTpa() const { return PostTpa; }
    void SetPostTpa(double degrees) { PostTpa = degrees; }
    double GetDirection() const { return Direction; }
    const QImage &GetFragmentPicture() const { return Fragment.image(); }

    // --- geometry (image points) ---
    // Where plateau and axis cross, truncated; none for parallel lines or too few points.
    std::optional<QPoint> GetPlateauAxisIntersection() const;
    // The TPA, degrees, on the spacing-scaled points.
    double GetTPA() const;
    // The fragment's turn: post - TPA with the flip flag set, TPA - post when clear (scaled by
    // the direction over 120).
    double GetFragmentAngle() const;
    // The saw-edge point for the pointer: the standard radius nearest to the pointer's
    // calibrated distance from the saw centre, that many millimetres towards the pointer; the
    // pointer itself without a pixel spacing.
    QPoint SnapToSawBladeSize(QPoint mouse) const;
    // The saw centre back on the crossing of plateau and axis, points 4 and 7 with it.
    void RecentreOnIntersection();
    // "18 mm", "1.8 cm", "0.7 in" by the length unit, "90 pt" without a spacing.
    QString FormatSawSize(QPoint a, QPoint b);
    platform::Rect GetSawCircleRect(const platform::Rect &display, const platform::Rect &image) const;
    const platform::Rect &GetTpaLabelBox() const { return TpaLabelBox; }
    const platform::Rect &GetSawLabelBox() const { return SawLabelBox; }
    const platform::Rect &GetRotationHandleBox() const { return RotationHandleBox; }
    const platform::Rect &GetSawHandleBox() const { return SawHandleBox; }

    // --- the framework ---
    void ApplyToolSettings(const AnnoToolSettings &settings) override;
    QPoint RemoveLastPoint() override;
    int GetPointCount() const override;
    QPoint *GetPoint(int i) override;
    int GetRequiredPointCount() const override { return CircleShape ? 11 : 8; }
    bool AllPointsInRect(platform::Rect r) const override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool ResetTrackPoint() override;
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
    bool PaintsOverPixels() const override { return SawShown && Rotating; }
    bool IsComplete() const override;
    QString FormatExtra() const override;
    bool IsIndexListed(int) const override { return false; }
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;
    void CopyFrom(const CAnnoTibialPlateauLevelingOsteotomy &other);

private:
    int StoredCount() const { return int(Points.size()); }
    QPointF Scaled(QPoint p) const;
    QPoint Screen(QPoint image, const platform::Rect &display, const platform::Rect &rect) const;
    bool CirclePlaced(int i) const { return CircleImage[i] != QPoint(-1, -1); }
    int PlacedCircleClicks() const;
    // The centre of the circle through three screen points, image; none for collinear ones.
    std::optional<QPoint> CircleCentre(QPoint s0, QPoint s1, QPoint s2, const platform::Rect &display,
                                       const platform::Rect &image);
    QPoint PerpendicularPoint(QPoint a, QPoint b, double d) const;
    void DrawPreview(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void DrawFinished(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    // The reference line and the TPA arc: the anchor of the label.
    QPoint DrawTpaArc(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                      QPoint x, bool line);
    QPoint ReferencePoint(const platform::Rect &display, const platform::Rect &image, QPoint intersection) const;
    void DrawSawBlade(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                      const platform::Rect &saw);
    void DrawSawHandles(platform::Graphics &graphics, QPointF centre, QPointF sawPoint);
    // The picture under the saw's box as far as it lies in the display rectangle.
    void CaptureFragmentBitmap(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &saw);
    void DrawRotatedFragment(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                             const platform::Rect &saw);
    void DrawGuideCircle(platform::Graphics &graphics, const QRectF &box);
    int FillAlpha() const;
    double PostTpaInRange() const { return PostTpa < -360 || PostTpa > 360 ? 0 : PostTpa; }

    QPoint MousePoint;
    QPoint SnappedSawPoint;
    platform::Rect TpaLabelBox;
    platform::Rect SawLabelBox;
    platform::Rect SawHandleBox;
    int LockedToCenter = 1;
    int SawSizeLocked = 0;
    int SawShown = 1;
    int Rotating = 0;
    platform::Rect CaptureRect;
    // What the saw cut of the picture painted under it, kept from paint to paint.
    PaintedCut Fragment;
    double PostTpa = 0;
    double Direction = -120;
    QRectF InflatedSaw;
    double SawPointAngle = 0;
    int DragMode = 0;
    int FlipFlag = 1;
    platform::Rect RotationHandleBox;
    int CircleShape = 0;
    platform::ColorRef PlateauColor = 0xFFFFFF;
    platform::ColorRef AxisColor = 0xFFFFFF;
    QPoint CircleScreen[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
    QPoint CircleImage[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
    int FillTransparency = 90;
};
