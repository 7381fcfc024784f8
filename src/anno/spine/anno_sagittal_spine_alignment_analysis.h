#pragma once

// std
#include <array>
#include <optional>
#include <vector>
// Local
#include "anno/core/anno_result_panel_utils.h"
#include "anno/core/image_box.h"
#include "anno/spine/sagittal_geometry.h"

// The sagittal spine alignment analysis (type 604): on a lateral image of spine and pelvis the
// user marks the two femoral heads (three points each) and the S1, L1 and T1 superior and the
// C2 inferior endplates (two points each). The analysis draws the head circles, the hip axis,
// the lumbar (S1 to L1), thoracic (L1 to T1) and cervical (T1 to C2) curves in their section
// colours or, with the spine shape shown, an outline per vertebra C3 to L5 that the user can
// edit while the shape is kept.
//
// Points (image frame): 0-2 and 3-5 the heads, 6-7 S1, 8-9 L1, 10-11 T1, 12-13 C2, 14 the
// centre of the result panel, added with the 14th click where the panel then stands. The
// panel lists the 22 parameters there are (sagittal::ComputeMeasurements); pointing at a row
// draws in yellow how its parameter is measured. Curves and boxes are built in the
// image frame (sagittal_geometry.h) at every draw and only drawn on the screen; the boxes the
// user edits are a copy kept until an endplate point moves or the shape is reset. Once the
// user has dragged a corner or a box of it, the copy goes with the record and with a clone.
//
// Hit codes: handles 0-13 (2), with the shape shown and kept a box corner (2) or a box (1);
// the result panel -9 (the row under the mouse hovered), the heads -3 and -4, the endplates
// -5 to -8, a curve -2 while the shape is hidden. Record:
// the common one (mode 2) with "flip|show|keep|rotate|"; version 0 lacks keep and rotate,
// version 1 rotate. The outlines the user edited, while kept, follow the points
// (sagittal_outline_record.h).
class CAnnoSagittalSpineAlignmentAnalysis : public CAnnoResultPanelUtils {
public:
    static constexpr int kPointCount = 15;
    // Curve and outline colours, ARGB.
    static constexpr unsigned kCervicalColor = 0xFF00BFFF, kThoracicColor = 0xFF8B008B, kLumbarColor = 0xFF9ACD32;

    CAnnoSagittalSpineAlignmentAnalysis();
    ~CAnnoSagittalSpineAlignmentAnalysis() override;

    // The copy for cloning: the CAnno part, the two flags and the outlines the user edited;
    // what is built is built again.
    void CopyFrom(const CAnnoSagittalSpineAlignmentAnalysis &other);
    void SetShowSpineShape(int show);
    int GetShowSpineShape() const { return ShowSpineShape; }
    int GetKeepSpineShape() const { return KeepSpineShape; }
    void ToggleKeepSpineShape();

    // The points in the image frame, as floats.
    std::vector<QPointF> ImagePoints() const;
    std::optional<QRectF> GetFirstHeadRect() const;
    std::optional<QRectF> GetSecondHeadRect() const;
    std::optional<QPointF> GetHipAxis() const;
    std::optional<QPointF> GetC2Centre() const;
    // The boxes as last built, and the user's copy (none while not edited).
    const sagittal::Boxes &ComputedBoxes() const { return Computed; }
    const std::optional<sagittal::Boxes> &EditedBoxes() const { return Edited; }
    // The boxes in use: the edited copy when there is one.
    const sagittal::Boxes &Boxes() const { return Edited ? *Edited : Computed; }
    const sagittal::Curves &CurvesBuilt() const { return Curves; }
    // Where the result panel stands on its own: 100 pixels beyond P6 away from P7, at the
    // middle of the display's height (screen).
    QPointF AutomaticPanelCentre(const platform::Rect &display, const platform::Rect &image) const;
    // Where a panel of a text of that size starts on its own once S1 is being placed: from the
    // place above, moved, outward first, until its box leaves every point, endplate, head, curve
    // and vertebra outline free, on the shown image where it finds room there, else on the
    // display (screen centre).
    QPointF AutomaticPanelPlace(const platform::Rect &display, const platform::Rect &image, QSizeF text) const;
    // The font size of the vertebra labels: 80 percent of the annotation's, times the zoom.
    static int VertebraLabelFontSize(int fontSize, double zoom);

    // The femoral head through three screen points (CAnnoEx::DrawCircleThroughPoints).
    QRectF DrawHeadCircle(platform::Graphics &graphics, QPointF p1, QPointF p2, QPointF p3);
    void DrawLumbarCurve(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void DrawThoracicCurve(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void DrawCervicalCurve(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void DrawVertebraBoxes(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);

    // --- the parameters ---
    // The 24 values of the last draw (sagittal::ComputeMeasurements); none below 7 points.
    const sagittal::Values &GetValues() const { return Values; }
    void ClearMeasurements() { sagittal::ClearMeasurements(Values); }
    // The values of the points as they stand, the pointer standing in for an endplate's second
    // point while placing.
    void ComputeMeasurements(const platform::Rect &display, const platform::Rect &image);
    // The rows of the values there are, in value order, into the string list; the value index of
    // each row in RowValueIndices.
    QStringList BuildResultRows();
    const std::vector<int> &RowValueIndices() const { return RowValues; }
    // Lays the panel out about centre (screen; the automatic place when it has none): one
    // rectangle per row, widened 3 pixels toward the spine, and the rounded box with the rows
    // unless the view hides result panels. The panel's rectangle.
    platform::Rect GetPanelRect(platform::Graphics &graphics, const platform::Rect &display,
                                const platform::Rect &image, std::optional<QPointF> centre);
    platform::Rect GetPanelRect(platform::Graphics &) override { return PanelRect; }
    // The highlight: yellow, the thickness 1.55 times below 3, else 1.25 times (at least 1).
    int Highlight() override;
    int SetHighlightLineStyle() { return Highlight(); }
    // The row under the mouse (-1: none) and the bit of the parameter last highlighted.
    int GetHoveredRow() const { return HoveredRow; }
    unsigned GetHighlightBit() const { return HighlightBit; }
    // What value k measures, drawn in the current line style; the leader's anchor (screen),
    // none when the figure cannot be drawn (fewer than 15 points, a box or circle missing).
    std::optional<QPointF> DrawParameter(platform::Graphics &graphics, int value, const platform::Rect &display,
                                         const platform::Rect &image);
    std::optional<QPointF> DrawCervicalLordosis(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawC2C7Plumbline(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawC2Slope(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawC2PelvicAngle(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawC2T1PelvicAngle(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawThoracoLumbarAlignment(platform::Graphics &g, const platform::Rect &d,
                                                      const platform::Rect &i);
    std::optional<QPointF> DrawThoracicKyphosis(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawT9SpinoPelvicInclination(platform::Graphics &g, const platform::Rect &d,
                                                        const platform::Rect &i);
    std::optional<QPointF> DrawT1SpinoPelvicInclination(platform::Graphics &g, const platform::Rect &d,
                                                        const platform::Rect &i);
    std::optional<QPointF> DrawT1Slope(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawSacralSlope(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawLumbarLordosis(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawL1L4Angle(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawL4S1Angle(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawPelvicTilt(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawPelvicIncidence(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawT1PelvicAngle(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawSagittalVerticalAxis(platform::Graphics &g, const platform::Rect &d,
                                                    const platform::Rect &i);
    std::optional<QPointF> DrawC3T1Length(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawT1L1Length(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawL1S1Length(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);
    std::optional<QPointF> DrawTotalLength(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i);

    int GetRequiredPointCount() const override { return kPointCount; }
    int RunCommand(AnnoCommand command, const AnnoCommandArgs &args) override;
    QPoint RemoveLastPoint() override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    // Refuses the third (sixth) point when its head's three points give no circle of a radius up
    // to 20000 pixels.
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    bool AppendPaintKey(QByteArray &key) const override;
    void AppendRecordPaintKey(QByteArray &key) const override;
    // False, nothing changed, for a version above 2, a record without exactly 15 points, with
    // states out of range or with anything after the points but a sound outline.
    bool FromString(const QString &record) override;
    bool IsComplete() const override;
    QString FormatExtra() const override;

    int SelectedCorner() const { return SelectedCornerIndex; }
    // Whether the user has dragged a corner or a box of the outlines since they were last built.
    bool IsOutlineEdited() const { return OutlineEdited; }
    int SelectedBox() const { return SelectedBoxIndex; }

private:
    void DrawCurve(platform::Graphics &graphics, const std::vector<QPointF> &curve, unsigned color,
                   const platform::Rect &display, const platform::Rect &image);
    bool DrawPreview(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    void DrawComplete(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);
    // The panel's end of the pass: the values, the rows and the panel about centre.
    void LayOutPanel(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                     std::optional<QPointF> centre);
    // The hovered row's parameter, emphasised, and the leader to its row.
    void DrawHoveredParameter(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image);

    // The highlight figures; all points in the image frame, mapped to the screen as drawn.
    struct Frame {
        const platform::Rect &display, &image;
        QPointF s(QPointF p) const;
    };
    // Two reference lines a-a2 and b-b2 drawn on beyond a2 and b2 by e1 and e2, a dotted
    // perpendicular of length r near the end of each and the arc where the two meet (at the
    // corner instead of the second perpendicular where arcToCorner is given).
    struct CobbLines {
        QPointF a, a2;
        double e1;
        QPointF b, b2;
        double e2, r;
        std::optional<QPointF> arcToCorner;
    };
    std::optional<QPointF> CobbHighlight(platform::Graphics &g, const Frame &f, const CobbLines &c);
    std::optional<QPointF> SlopeHighlight(platform::Graphics &g, const Frame &f, QPointF a, QPointF b,
                                          bool onScreen, bool flag);
    std::optional<QPointF> HipAngleHighlight(platform::Graphics &g, const Frame &f, QPointF a, QPointF b);
    std::optional<QPointF> VerticalHighlight(platform::Graphics &g, const Frame &f, QPointF b);
    std::optional<QPointF> PlumbHighlight(platform::Graphics &g, const Frame &f, QPointF c, QPointF t);
    std::optional<QPointF> LengthHighlight(platform::Graphics &g, const Frame &f, QPointF from, int first, int last,
                                           QPointF to, int returned, const std::vector<QPointF> &curve);
    QPointF P(int i) const { return QPointF(Points[size_t(i)]); }
    // The point d (truncated) beyond b on the line a-b.
    QPointF Extend(QPointF a, QPointF b, double d);

    int ShowSpineShape = 0;
    int KeepSpineShape = 1;
    sagittal::Curves Curves;
    annogeometry::ImageBox CurvesBox; // of every point of Curves: hover tests it at every mouse move
    // The circle through a head's three points on the screen, as hover tests it at every mouse
    // move: found again only when the points or the view change.
    struct HeadCircle {
        std::array<QPoint, 3> points; // image points
        platform::Rect display, image;
        bool found = false;
        platform::Rect box;
    };
    std::array<std::optional<HeadCircle>, 2> HeadCircles;
    bool InHeadCircle(int head, QPoint screen, const platform::Rect &display, const platform::Rect &image);
    void SetCurves(sagittal::Curves curves);
    sagittal::Boxes Computed;
    std::optional<sagittal::Boxes> Edited;
    bool OutlineEdited = false; // Edited differs from the boxes built by the user's hand
    void ForgetEdits();
    int SelectedCornerIndex = -1; // 4 x box + corner
    int SelectedBoxIndex = -1;
    sagittal::Values Values;
    std::vector<int> RowValues; // the value index of each row
    int HoveredRow = -1;
    unsigned HighlightBit = 0;
};
