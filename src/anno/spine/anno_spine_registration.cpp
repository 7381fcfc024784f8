// Self
#include "anno/spine/anno_spine_registration.h"

// Local
#include "anno/core/anno_type_registry.h"
#include "anno/spine/anno_cobb_angle_ex.h"

void RegisterSpineAnnotations()
{
    CAnnoTypeRegistry::Register(
        CAnno::AnnoCobbAngleEx, AnnoListKind::Annotation, [] { return std::make_unique<CAnnoCobbAngleEx>(2); },
        [](const CAnno &from) -> std::unique_ptr<CAnno> {
            auto copy = std::make_unique<CAnnoCobbAngleEx>(2);
            if (const auto *cobb = dynamic_cast<const CAnnoCobbAngleEx *>(&from))
                copy->CopyFrom(*cobb);
            else
                copy->CAnno::CopyFrom(from);
            return copy;
        });
    CAnnoTypeRegistry::RegisterToolConstructor(CAnno::AnnoCobbAngleEx, [](int lines) {
        return std::make_unique<CAnnoCobbAngleEx>(lines > 0 ? lines : 2);
    });
}
