#pragma once

// Local
#include "anno/limb/anno_axis_angle.h"
#include "anno/limb/anno_single_line_axis_angle.h"

// The five single foot angles beside the podiatry analysis. The hallux valgus (801), hallux
// valgus interphalangeus (802) and intermetatarsal (803) angles are two-axis axis angles under
// their own type; the intermetatarsal angle keeps its placing label two text widths beyond the
// arc even where the axes meet off their drawn ends. The distal (804) and proximal (805)
// metatarsal articular angles are single-line axis angles that show the angle itself rather
// than its deviation from a right angle.

class CAnnoHalluxValgusAngle : public CAnnoAxisAngle {
public:
    CAnnoHalluxValgusAngle();
    ~CAnnoHalluxValgusAngle() override;
};

class CAnnoHalluxValgusInterphalangeusAngle : public CAnnoAxisAngle {
public:
    CAnnoHalluxValgusInterphalangeusAngle();
    ~CAnnoHalluxValgusInterphalangeusAngle() override;
};

class CAnnoInterMetatarsalAngle : public CAnnoAxisAngle {
public:
    CAnnoInterMetatarsalAngle();
    ~CAnnoInterMetatarsalAngle() override;
    // As the base's, without the move of a placed label to the middle of the axes' ends.
    platform::Rect DrawAngleLabel(platform::Graphics &graphics, QPointF a0, QPointF a1, QPointF b0, QPointF b1,
                                  QPointF labelPos) override;
};

class CAnnoDistalMetatarsalArticularAngle : public CAnnoSingleLineAxisAngle {
public:
    CAnnoDistalMetatarsalArticularAngle();
    ~CAnnoDistalMetatarsalArticularAngle() override;
};

class CAnnoProximalMetatarsalArticularAngle : public CAnnoSingleLineAxisAngle {
public:
    CAnnoProximalMetatarsalArticularAngle();
    ~CAnnoProximalMetatarsalArticularAngle() override;
};
