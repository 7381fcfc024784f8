#pragma once

// Local
#include "anno/core/anno_ex.h"

// The spondylolisthesis grade (type 606): a base line A-B divided into equal grades (4, "Number
// of Grade" 2 to 10), the corner P of the slipped vertebra and the foot F of its perpendicular
// on the base. The label reads the grade whose part of A-B holds F, counted from A, or "Out of
// Grade" with a dotted red line from the passed end to F (cyan when the lines are red). Ticks of
// 20 pixels mark the grade boundaries on the side away from P.
//
// Points (image frame): 0 A, 1 B, 2 P, 3 the label (added with the third click, no handle; the
// corner's handle drags it along). The grade is taken in millimetres when the spacings differ;
// the figure is drawn on the screen. Record: the common one with "grade count|".
class CAnnoSpondylolisthesis : public CAnnoEx {
public:
    CAnnoSpondylolisthesis();
    ~CAnnoSpondylolisthesis() override;

    // Takes 2 to 10; anything else changes nothing.
    void SetGradeCount(int count);
    int GetGradeCount() const { return GradeCount; }
    // The grade of a foot f on a -> b, 1 .. the grade count (distances as given).
    int GetGrade(QPointF a, QPointF b, QPointF f) const;
    platform::Rect GetLabelRect() const { return LabelRect; }
    // "Grade n" or "Out of Grade"; empty without the three landmarks.
    QString GradeText();
    void CopyFrom(const CAnnoSpondylolisthesis &other);

    bool DrawAnchors(platform::Graphics &graphics, const platform::Rect &display,
                     const platform::Rect &image) const override;
    bool AddPoint(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    bool OnDraw(platform::Graphics &graphics, const platform::Rect &display, const platform::Rect &image) override;
    bool DrawTrackingPoint(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                           const platform::Rect &image) override;
    bool DrawTrackingMove(platform::Graphics &graphics, int x, int y, const platform::Rect &display,
                          const platform::Rect &image) override;
    int HitTest(QPoint screen, const platform::Rect &display, const platform::Rect &image) override;
    QString ToString() const override { return FormatRecord(); }
    // False, nothing changed, for a record without exactly four points; a grade count outside
    // 2 .. 10 is brought into it.
    bool FromString(const QString &record) override;
    // All points, the base line beyond a stray click: a grade along a base of no length measures
    // nothing.
    bool IsComplete() const override
    {
        return GetPointCount() == GetRequiredPointCount() && IsBeyondStrayClick(GetPoint(0), GetPoint(1));
    }
    QString FormatExtra() const override;

    // Screen figure pieces: true when F lies beyond an end, with the dotted line drawn.
    bool DrawOutOfGradeLine(platform::Graphics &graphics, QPointF a, QPointF b, QPointF f);
    void DrawGradeTicks(platform::Graphics &graphics, QPointF a, QPointF b, QPointF p, QPointF f);

private:
    // The label's text for the corner at the image point p beside the first two landmarks.
    QString GradeTextAt(QPoint p);
    // Where the box of the label `text` stands for the corner p (screen), as the placing draws
    // it.
    QPointF PreviewLabelOrigin(platform::Graphics &graphics, QPointF a, QPointF b, QPointF p, const QString &text);
    void DrawFigure(platform::Graphics &graphics, QPointF a, QPointF b, QPointF p);

    platform::Rect LabelRect;
    int GradeCount = 4;
};
