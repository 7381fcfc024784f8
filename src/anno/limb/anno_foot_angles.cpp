// Self
#include "anno/limb/anno_foot_angles.h"

// Local
#include "anno/limb/limb_geometry.h"

// Sets up five foot angles that differ mainly in their type code; placing and editing come from
// two base classes. The hallux and intermetatarsal angles stand on the two-axis base, the
// articular ones on the single-line base. The intermetatarsal angle also replaces the label
// drawing.
CAnnoHalluxValgusAngle::CAnnoHalluxValgusAngle()
    : CAnnoAxisAngle(2)
{
    Type = AnnoHalluxValgusAngle;
}

CAnnoHalluxValgusAngle::~CAnnoHalluxValgusAngle() = default;

CAnnoHalluxValgusInterphalangeusAngle::CAnnoHalluxValgusInterphalangeusAngle()
    : CAnnoAxisAngle(2)
{
    Type = AnnoHalluxValgusInterphalangeusAngle;
}

CAnnoHalluxValgusInterphalangeusAngle::~CAnnoHalluxValgusInterphalangeusAngle() = default;

CAnnoInterMetatarsalAngle::CAnnoInterMetatarsalAngle()
    : CAnnoAxisAngle(2)
{
    Type = AnnoInterMetatarsalAngle;
}

CAnnoInterMetatarsalAngle::~CAnnoInterMetatarsalAngle() = default;

platform::Rect CAnnoInterMetatarsalAngle::DrawAngleLabel(platform::Graphics &graphics, QPointF a0, QPointF a1,
                                                         QPointF b0, QPointF b1, QPointF labelPos)
{
    // The raw angle between the axes goes through ShownAngle, so angleFromPerpendicular still
    // decides what the label reads.
    const double shown = limbgeo::ShownAngle(MeasureAxes(a0, a1, b0, b1), angleFromPerpendicular);
    return DrawAngleFigure(graphics, a0, a1, b0, b1, a1, b1, labelPos, shown, false);
}

CAnnoDistalMetatarsalArticularAngle::CAnnoDistalMetatarsalArticularAngle()
{
    Type = AnnoDistalMetatarsalArticularAngle;
    // With the flag off, an angle of 84 degrees reads 84 and not a deviation of 6.
    angleFromPerpendicular = false;
}

CAnnoDistalMetatarsalArticularAngle::~CAnnoDistalMetatarsalArticularAngle() = default;

CAnnoProximalMetatarsalArticularAngle::CAnnoProximalMetatarsalArticularAngle()
{
    Type = AnnoProximalMetatarsalArticularAngle;
    angleFromPerpendicular = false;
}

CAnnoProximalMetatarsalArticularAngle::~CAnnoProximalMetatarsalArticularAngle() = default;
