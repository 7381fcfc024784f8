#pragma once

// std
#include <vector>
// Qt
#include <QLineF>
#include <QPointF>
// Local
#include "anno/core/anno_ex.h"
#include "anno/core/anno_record.h"

// The base of the two calibrations, the line (CAnnoCalibrationLine, type 0x7FFFFFF5) along an
// object of known length and the circle (CAnnoCalibrationCircle, type 0x7FFFFFF6) on a round
// object of known diameter. The viewer frame asks the user for the real length and sets the
// image's pixel spacing to real length / measured pixel length; an image holds one calibration.
//
// Points. Beside the whole-number points every placed point is kept at sub-pixel precision in
// a float list (image frame), which drawing, hit tests and measurement read. Every operation on
// the points carries the float list along: flips and turns change both, and a change made to
// the whole-number points alone (a move, an offset, a rescale) moves the float point of the
// same index by as much.
//
// Style: the property record's anchors, font name and length unit; then font size 100 tenths,
// black text, thickness 2 and cyan lines, whatever the record says. Labels shorter than 10 (in
// mm with a pixel spacing, else in pixels) are not drawn.
class CAnnoCalibration : public CAnnoEx {
public:
    explicit CAnnoCalibration(int type);
    PointCountRange RecordPointCounts() const override { return {GetRequiredPointCount(), GetRequiredPointCount()}; }

    void ApplyProperty(const _ANNO_PROPERTY_DATA_ &property) override;
    QPoint RemoveLastPoint() override;
    bool FlipPoints(bool vertical, int width, int height) override;
    bool RotatePoints(bool direction, int width, int height) override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool AddImagePoint(int x, int y) override;
    void CopyPoints(const std::vector<QPoint> &points) override;
    void ClearPoints() override;
    // The base's checks, and every float point within the records' bound.
    QString CheckRecord() const override;
    // The label of the segment p1-p2 (image points): empty below 10, the length by the unit
    // with a pixel spacing, else "%d pt" of the whole pixels. Keeps the segment's pixel length
    // as the live measured length.
    QString FormatDistanceF(QPointF p1, QPointF p2) override;

    // The segment a-b (display points) in the dash style with its label at its middle.
    void DrawMeasuredLine(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                          QPointF a, QPointF b, int dash);
    void CopyFloatPoints(const std::vector<QPointF> &points);
    void ClearFloatPoints();
    // Entry i of the float list (image frame); null outside it.
    const QPointF *GetFloatPoint(int i) const;
    int GetFloatPointCount() const;
    // The measured segment's length in image pixels, from the points as they are (the line's
    // length, the circle's diameter); while the calibration is being placed, the length of the
    // live segment last drawn. 0 when there is nothing to measure.
    virtual double GetMeasuredPixelLength() const = 0;
    // The measured segment itself (image pixels): the line, or the circle's horizontal
    // diameter; a null line when there is nothing to measure. What a calibration scales by.
    virtual QLineF GetMeasuredSegment() const = 0;
    // Millimetres the user gave; 25.4 until then.
    void SetRealLength(float millimetres) { RealLength = millimetres; }
    float GetRealLength() const { return RealLength; }
    // The copy for cloning: the CAnno part, the float list and the length the user gave, which
    // its record keeps (a copy writes the record it copies); the live length starts afresh.
    void CopyFrom(const CAnnoCalibration &other);
    // "%f|%f|" for every float point.
    QString FormatFloatPoints() const;
    // The float points of a record after its whole-number points: as many pairs as points,
    // read as decimals; a record that ends before them gives the whole-number positions. False
    // for a pair that is not two numbers.
    static bool ReadFloatPoints(annorecord::Reader &reader, const std::vector<QPoint> &points,
                                std::vector<QPointF> *floats);
    // The points of a record read in both forms.
    void SetPointsFromRecord(const std::vector<QPoint> &points, const std::vector<QPointF> &floats);

protected:
    // Brings the float list in line with the whole-number points (see the class comment).
    void SyncFloatPoints() const;
    // The float point i (synchronised), as a display point.
    QPointF ScreenOf(int i, const platform::Rect &display, const platform::Rect &image) const;
    // Moves point i (both forms) to the display point.
    void MovePointTo(int i, QPoint screen, const platform::Rect &display, const platform::Rect &image);
    // Moves points first .. last - 1 (both forms) by d image pixels.
    void MovePoints(int first, int last, QPoint d);
    // Appends an image float point and its truncated whole-number form.
    void AppendFloat(QPointF p);
    // Removes point i in both forms.
    void RemovePoint(int i);
    // The handle under the screen point among the float points (skipping those listed), or -1.
    int HitHandle(QPoint screen, const platform::Rect &display, const platform::Rect &image,
                  std::initializer_list<int> skipped);

    mutable std::vector<QPointF> FloatPoints;
    mutable std::vector<QPoint> FloatBase; // the whole-number points the float list last matched
    double LiveLength = 0;                 // pixel length of the segment last labelled
    float RealLength = 25.4f;
};
