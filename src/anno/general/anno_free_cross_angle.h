#pragma once

// std
#include <vector>
// Local
#include "anno/core/anno_ex.h"

// The free cross angle (type 409): any number of lines, two clicks each, and after each new
// line any of the four angles it makes with the line before it. Once two lines exist, the
// pointer within 60 pixels of their crossing previews the angle of the sector under it and a
// click there measures it (each sector once per pair); a click farther away starts the next
// line. A double-click ends it. Angles are taken in millimetres where the spacings differ.
//
// Points (image frame), element after element: a line holds its two clicks; an angle holds
// five points: vertex, label anchor (the middle of its arc), label centre, the ends of its two
// rays. An angle belongs to the two lines before it. Hit parts: a line point's handle, a line
// (it moves with the angles that use it re-chosen by their anchors, so each follows its
// line), an angle's label (it moves alone). Record: the common record, then the element
// count, each element's kind (1 line, 0 angle) and the points the elements use.
class CAnnoFreeCrossAngle : public CAnnoEx {
public:
    CAnnoFreeCrossAngle();
    ~CAnnoFreeCrossAngle() override;

    // One click back: an open line's point, else the last element (a line keeps its first
    // point open; an angle frees its own sector).
    QPoint RemoveLastPoint() override;
    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    // A line point, or the angle of the sector under the click; the click's own preview
    // decides which (drawn for it when no paint came before the click).
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override;
    // False, nothing changed, for a record that does not read or whose kinds do not add up to
    // the points they use.
    bool FromString(const QString &record) override;
    // As many lines as were placed, one at least.
    PointCountRange RecordPointCounts() const override { return {2, UnboundedPointCount}; }
    // No line open, and the last two points more than the tolerance apart in x or y.
    bool IsComplete() const override;
    bool IsIndexListed(int i) const override;
    // Ending drops the point of a line left open by the first click of the double-click.
    void MarkEnded() override;

    const std::vector<int> &GetKinds() const { return Kinds; }
    int GetConsumedPoints() const { return Consumed; }
    // 1: the next click places a line point; 0: it measures the candidate angle.
    int GetInputMode() const { return InputMode; }
    bool HasCandidate() const { return CandidateValid; }
    // Sectors of the last pair already measured (bits 1, 2, 4, 8).
    int GetMeasuredSectors() const { return (SectorMarks >> 4) & 0xF; }
    // The measured angle of three display points (vertex, ray ends).
    double AngleOf(QPointF vertex, QPointF r1, QPointF r2, const platform::Rect &display,
                   const platform::Rect &image) const;
    // The copy for cloning: the CAnno part and every element and placing field.
    void CopyFrom(const CAnnoFreeCrossAngle &other);

private:
    int FirstPointOf(int element) const;
    // The element indices of the last two lines among the finished elements (-1 for none).
    void LastTwoLines(int *previous, int *last) const;
    // The candidate for the pointer (display): the sector of the last pair under it.
    void UpdateCandidate(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image,
                         QPoint mouse);
    // Chooses the sectors of the angles that use the line element again, by their anchors.
    void UpdateAnglesOfLine(int element);
    // The dotted extensions and the arc of an angle (display points); returns the arc's middle.
    QPointF DrawAngleArc(platform::Graphics &graphics, QPointF vertex, QPointF r1, QPointF r2);

    int InputMode = 1;
    int Consumed = 0;
    int SelectedElement = 0;
    platform::Rect CandidateLabelRect;
    std::vector<platform::Rect> LabelRects; // one per angle element
    std::vector<int> Kinds;                 // 1 line, 0 angle, per element
    std::vector<int> AngleBits;             // the sector bit each angle took, per angle element
    bool CandidateValid = false;
    int CandidateBit = 0;
    QPoint CandidateVertex, CandidateEnd1, CandidateEnd2, CandidateAnchor;
    int SectorMarks = 0; // low four bits: the candidate's; high four: measured of the last pair
    bool PreviewDrawn = false;
    QPoint PreviewPointer;
};
