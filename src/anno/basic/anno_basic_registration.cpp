// Self
#include "anno/basic/anno_basic_registration.h"

// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_calibration_circle.h"
#include "anno/basic/anno_calibration_line.h"
#include "anno/basic/anno_cobb_angle.h"
#include "anno/basic/anno_dist.h"
#include "anno/basic/anno_ellipse.h"
#include "anno/basic/anno_rect.h"
#include "anno/core/anno_type_registry.h"

namespace {

// Fills the type registry with a constructor and a clone function for each basic annotation type.
// The plain types share the registry's BaseClone, built on their own constructor, while the
// calibrations get a clone function that also carries their extra data. A new type whose class has
// state beyond CAnno needs a clone of the second kind, or its copies lose that state.
template<class T> void registerPlain(int type)
{
    const CAnnoTypeRegistry::Constructor create = [] { return std::make_unique<T>(); };
    CAnnoTypeRegistry::Register(type, AnnoListKind::Annotation, create, CAnnoTypeRegistry::BaseClone(create));
}

// A calibration's copy carries its float points and the length the user gave (CAnnoCalibration::CopyFrom).
template<class T> void registerCalibration(int type)
{
    CAnnoTypeRegistry::Register(
        type, AnnoListKind::Annotation, [] { return std::make_unique<T>(); },
        [](const CAnno &from) -> std::unique_ptr<CAnno> {
            auto copy = std::make_unique<T>();
            // The registry hands over a plain CAnno, so the cast decides how much can be copied.
            // The fallback names CAnno::CopyFrom explicitly because the calibration's own CopyFrom
            // takes a calibration.
            if (const auto *calibration = dynamic_cast<const CAnnoCalibration *>(&from))
                copy->CopyFrom(*calibration);
            else
                copy->CAnno::CopyFrom(from);
            return copy;
        });
}

} // namespace

void RegisterBasicAnnotations()
{
    registerPlain<CAnnoRect>(CAnno::AnnoRect);
    registerPlain<CAnnoEllipse>(CAnno::AnnoEllipse);
    registerPlain<CAnnoDist>(CAnno::AnnoDist);
    registerPlain<CAnnoAngle>(CAnno::AnnoAngle);
    registerPlain<CAnnoCobbAngle>(CAnno::AnnoCobbAngle);
    registerCalibration<CAnnoCalibrationLine>(CAnno::AnnoCalibrationLine);
    registerCalibration<CAnnoCalibrationCircle>(CAnno::AnnoCalibrationCircle);
}
