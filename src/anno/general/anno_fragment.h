#pragma once

// std
#include <optional>
#include <vector>
// Qt
#include <QImage>
#include <QPainterPath>
#include <QPolygon>
#include <QPolygonF>
// Local
#include "anno/core/anno_ex.h"
#include "anno/general/painted_cut.h"

// A bone fragment: a region of the picture as painted is cut out at every paint and its copy
// is shown moved and turned over the image, the place it came from shaded. Only geometry is
// kept; the picture comes from the surface each time (platform::Graphics::readBack), so a
// zoom, pan or window change shows in the copy at the next paint.
//
// Three outlines in image coordinates: SourceOutline where the cut is taken (it stays where it
// was drawn), BaseOutline moved with the copy but not turned, ShownOutline BaseOutline turned
// about Centre by Angle (positive turns clockwise on screen), rebuilt at every paint.
class CAnnoFragment : public CAnnoEx {
public:
    // Selected-point codes besides the outline's indices.
    static constexpr int kBody = -2;
    static constexpr int kCentreHandle = -998;
    static constexpr int kRotationHandle = -1000;
    // The handle stands this far above the copy's bounds.
    static constexpr float kHandleRise = 30;

    explicit CAnnoFragment(int type);
    ~CAnnoFragment() override;

    virtual bool IsCutActive() const { return CutActive; }
    virtual void SetCutActive() { CutActive = true; }
    virtual void ClearCutActive();
    virtual void SetAngle(float angle);
    float GetAngle() const { return Angle; }
    // The rotation handle is being dragged.
    virtual bool IsRotating() const { return State == StateHandle && SelectedPoint == kRotationHandle; }
    void CopySourceOutline(const std::vector<QPointF> &outline);
    void FreeSourceOutline() { SourceOutline.clear(); }
    // Null past the end.
    const QPointF *GetSourcePoint(int i) const;
    // (x + d, y - d) for every source point; the count.
    int OffsetSourceOutline(int d);
    // The outlined fragments move BaseOutline and Centre the same way; the line keeps none.
    virtual int OffsetBaseOutline(int d) { return 0; }
    // The copy back over its source, unturned; its centre is found again at the next paint.
    virtual void ResetPosition();
    // The cut follows the copy: the source takes the base's points.
    virtual void MovePosition();
    void DeleteCutBitmap() { Cut.clear(); }
    // The dashed frame about the copy, the rotation handle above it and the angle label.
    virtual void DrawRotationFrame(platform::Graphics &graphics, const platform::Rect &display,
                                   const platform::Rect &image);

    // The angle label: 0 ... 180 whatever the turn, "%4.1f" and a degree sign.
    static QString FormatAngleLabel(float angle);

    const std::vector<QPointF> &GetSourceOutline() const { return SourceOutline; }
    const std::vector<QPointF> &GetBaseOutline() const { return BaseOutline; }
    const std::vector<QPointF> &GetShownOutline() const { return ShownOutline; }
    // The centre the copy turns about as shown (ShownCentre).
    QPointF GetCentre() const { return ShownCentre(); }
    QRectF GetBounds() const { return Bounds; }
    const platform::Rect &GetRotateHandle() const { return RotateHandle; }
    const QImage &GetCutPicture() const { return Cut.image(); }
    const platform::Rect &GetCutBox() const { return CutBox; }

    // The family's commands: cut state, position, and whether the copy is being turned.
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;
    // The point list, then the outlines and the centre, by (d, -d): a paste over an equal
    // fragment lands beside it whole.
    int OffsetPoints(int d) override;
    // The outlines and the centre within the bound of the point list too.
    QString CheckRecord() const override;
    // What its paint reads: the outlines, the turn and the cut's state; it paints over the
    // picture it cuts.
    bool AppendPaintKey(QByteArray &key) const override;
    bool PaintsOverPixels() const override { return true; }

protected:
    // The picture under the polygon's box (screen, whole pixels) as painted so far, as far as
    // it lies in the display rectangle, into Cut; CutBox the box. Nothing for a polygon
    // without area.
    void CutOutPolygon(platform::Graphics &graphics, const platform::Rect &display, const QPolygon &screen);
    // The same for any box: the ellipse cuts its own.
    void CutOutBox(platform::Graphics &graphics, const platform::Rect &display, const QRect &box);
    // The source shaded with black at half alpha.
    void DarkenSource(platform::Graphics &graphics, const QPolygon &screen);
    // The centre (found on the first picture while the record keeps none), ShownOutline,
    // Bounds, then the picture turned about the centre into Bounds, clipped to the shown
    // outline.
    void DrawCutFragment(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                         const QPolygonF &baseScreen);
    // The cut picture drawn into Bounds (its shown part into that part of Bounds) under the
    // present transform, showing only what lies inside `clip` (surface coordinates, as
    // Graphics::setClip keeps it).
    void DrawCutPictureWithin(platform::Graphics &graphics, const QPainterPath &clip);
    // Steps 2 to 4 and 6 of DrawCutFragment: what the copy's outlines and bounds are now.
    void UpdateOutlines(const platform::Rect &display, const platform::Rect &image, const QPolygonF &baseScreen);
    // The outline in the line colour, closed unless the fragment is still being placed.
    void DrawOutline(platform::Graphics &graphics, const QPolygonF &screen);
    // A pen of the line colour (fade rule) as wide as the thickness.
    platform::Pen OutlinePen() const;
    QPointF ToScreen(QPointF image, const platform::Rect &display, const platform::Rect &rect) const;
    QPointF ToImage(QPointF screen, const platform::Rect &display, const platform::Rect &rect) const;
    QPolygonF ToScreen(const std::vector<QPointF> &image, const platform::Rect &display,
                       const platform::Rect &rect) const;
    static QPolygon Truncated(const QPolygonF &points);
    static QPoint Whole(QPointF p);
    // The centre the copy turns about as shown: the record's, else the one a paint found in
    // the middle of the outline; (-1, -1) before either.
    QPointF ShownCentre() const { return HasRecordedCentre() ? Centre : FoundCentre.value_or(QPointF(-1, -1)); }
    bool HasCentre() const { return ShownCentre() != QPointF(-1, -1); }
    bool HasRecordedCentre() const { return Centre != QPointF(-1, -1); }
    // A centre found by a paint enters the record.
    void TakeLayout() override;
    // The Centre and rotation handle tests of the common hit-test order: kCentreHandle or
    // kRotationHandle, else 0.
    int HitCentreHandle(QPoint screen, const platform::Rect &display, const platform::Rect &image);
    bool HitRotationHandle(QPoint screen);
    // The fragment fields of a clone: base and source outlines, Angle, Centre.
    void CopyFragmentFrom(const CAnnoFragment &other);

    std::vector<QPointF> SourceOutline;
    bool CutActive = true;
    PaintedCut Cut;
    platform::Rect CutBox;
    float Angle = 0;
    QRectF Bounds;
    // The centre as the record keeps it: unset until the user moves, turns or reshapes the
    // copy about the centre it shows, or places one.
    QPointF Centre {-1, -1};
    // The centre the first paint found in the middle of the outline while the record keeps
    // none: the view's, kept (and turned and flipped with the outline) until the outline is
    // reset or read anew.
    std::optional<QPointF> FoundCentre;
    platform::Rect RotateHandle;
    // The knob stands below the bounds where above them it would leave what the view shows.
    bool HandleBelow = false;
    // The angle of the line from the centre to the unturned knob, as GetLineAngle measures it.
    float KnobDirection() const { return HandleBelow ? 90.0f : 270.0f; }
    std::vector<QPointF> BaseOutline;
    std::vector<QPointF> ShownOutline;
    float AngleOffset = 0;
    // The copy as drawn: the cut picture with the outline's coverage as its alpha. It is kept
    // while the picture and the outline on it stay; the coverage while the outline stays.
    QImage ShownPicture;
    QImage OutlineCoverage;
    QPainterPath CoverageOutline;
};

// The ellipse, polygon, free-draw and lasso fragments: an outline whose every point goes into
// the point list, BaseOutline and SourceOutline together; they share the flips and turns, the
// move of the copy, the rotation and centre drags, the hit-test order and the record.
class CAnnoOutlinedFragment : public CAnnoFragment {
public:
    explicit CAnnoOutlinedFragment(int type);

    int OffsetBaseOutline(int d) override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    // The copy moves by whole image pixels; the source stays.
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QPoint RemoveLastPoint() override;
    QString ToString() const override;
    bool FromString(const QString &record) override;
    void CopyFrom(const CAnnoOutlinedFragment &other);

protected:
    // An image point appended to all three lists (nothing for one equal to the last point).
    bool AppendOutlinePoint(QPointF image);
    // Outline handles (ellipse corners, polygon vertices): the index hit, else -1.
    virtual int HitOutlineHandle(QPoint screen, const platform::Rect &display, const platform::Rect &image)
    {
        return -1;
    }
    // The copy's body: inside the shown outline (the ellipse samples its rim instead).
    virtual bool HitBody(QPoint screen, const platform::Rect &display, const platform::Rect &image);
    // A corner or vertex dragged to the image point m (ellipse and polygon).
    virtual void DragOutlinePoint(int index, QPointF m) { }
    // The paint of an outlined fragment after the preview: cut, shade, copy, frame, outline
    // (closed polygon for the polygon fragment) and the dragged handle.
    bool DrawOutlined(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                      bool polygonPen);
    // The dragged handle of state 2.
    void DrawDraggedHandle(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
};
