// Self
#include "anno/limb/anno_limb_registration.h"

// Local
#include "anno/core/anno_type_registry.h"
#include "anno/core/anno_style_accessors.h"
#include "anno/limb/anno_acetabular_angle.h"
#include "anno/limb/anno_center_edge_angle.h"
#include "anno/limb/anno_double_line_axis_angle.h"
#include "anno/limb/anno_femoral_symmetry.h"
#include "anno/limb/anno_foot_angles.h"
#include "anno/limb/anno_iliac_angle.h"
#include "anno/limb/anno_leg_length_discrepancy.h"
#include "anno/limb/anno_limb_deformity_analysis.h"
#include "anno/limb/anno_pelvis_analysis.h"
#include "anno/limb/anno_perpendicular_line_axis_angle.h"
#include "anno/limb/anno_podiatry_analysis.h"
#include "anno/limb/anno_tangential_angle.h"
#include "anno/limb/anno_tibial_sesamoid_position.h"
#include "anno/limb/anno_type_high_tibial_osteotomy.h"

namespace {

// Types whose clone copies the axis-angle fields too.
template<class T> void registerAxisAngle(int type)
{
    // The source type is tested at run time, since the registry hands the clone function a plain
    // CAnno. The qualified call below compiles only for classes derived from CAnnoAxisAngle, and
    // it takes that base's copy even where T has a CopyFrom of its own.
    CAnnoTypeRegistry::Register(
        type, AnnoListKind::Annotation, [] { return std::make_unique<T>(); },
        [](const CAnno &from) -> std::unique_ptr<CAnno> {
            // T's own constructor runs first, so a field the copy does not touch keeps the value a
            // new T has.
            auto copy = std::make_unique<T>();
            if (const auto *axes = dynamic_cast<const CAnnoAxisAngle *>(&from))
                copy->CAnnoAxisAngle::CopyFrom(*axes);
            else
                copy->CAnno::CopyFrom(from);
            return copy;
        });
}

// Types whose clone copies the common part only; the view geometry comes with the next push.
template<class T> void registerPlain(int type)
{
    // One lambda serves both the constructor and the clone, so the two cannot build different
    // classes. A class with fields of its own that a clone must keep belongs in registerOwnCopy
    // instead.
    const CAnnoTypeRegistry::Constructor create = [] { return std::make_unique<T>(); };
    CAnnoTypeRegistry::Register(type, AnnoListKind::Annotation, create, CAnnoTypeRegistry::BaseClone(create));
}

// Types whose clone carries the class's own copy (its label and placing state).
template<class T> void registerOwnCopy(int type)
{
    // The unqualified CopyFrom picks the one T declares. If T declares none, an inherited CopyFrom
    // is found and the clone quietly carries less.
    CAnnoTypeRegistry::Register(
        type, AnnoListKind::Annotation, [] { return std::make_unique<T>(); },
        [](const CAnno &from) -> std::unique_ptr<CAnno> {
            auto copy = std::make_unique<T>();
            if (const auto *same = dynamic_cast<const T *>(&from))
                copy->CopyFrom(*same);
            else
                copy->CAnno::CopyFrom(from);
            return copy;
        });
}

} // namespace

void RegisterLimbAnnotations()
{
    // Written out because the constructor is given an axis count here, while the helpers above
    // build T without arguments.
    CAnnoTypeRegistry::Register(
        CAnno::AnnoAxisAngle, AnnoListKind::Annotation, [] { return std::make_unique<CAnnoAxisAngle>(2); },
        [](const CAnno &from) -> std::unique_ptr<CAnno> {
            auto copy = std::make_unique<CAnnoAxisAngle>(2);
            if (const auto *axes = dynamic_cast<const CAnnoAxisAngle *>(&from))
                copy->CopyFrom(*axes);
            else
                copy->CAnno::CopyFrom(from);
            return copy;
        });
    // A second constructor for the same type, used with the tool's axis count. Only 2 to 5 are
    // accepted: 5 gives five axes, while 1 or 6 falls back to two.
    CAnnoTypeRegistry::RegisterToolConstructor(CAnno::AnnoAxisAngle, [](int axes) {
        return std::make_unique<CAnnoAxisAngle>(axes >= 2 && axes <= 5 ? axes : 2);
    });
    registerPlain<CAnnoHeadShaftAngle>(CAnno::AnnoHeadShaftAngle);
    registerPlain<CAnnoMetaphysealDiaphysealAngle>(CAnno::AnnoMetaphysealDiaphysealAngle);
    registerAxisAngle<CAnnoHalluxValgusAngle>(CAnno::AnnoHalluxValgusAngle);
    registerAxisAngle<CAnnoHalluxValgusInterphalangeusAngle>(CAnno::AnnoHalluxValgusInterphalangeusAngle);
    registerAxisAngle<CAnnoInterMetatarsalAngle>(CAnno::AnnoInterMetatarsalAngle);
    registerPlain<CAnnoDistalMetatarsalArticularAngle>(CAnno::AnnoDistalMetatarsalArticularAngle);
    registerPlain<CAnnoProximalMetatarsalArticularAngle>(CAnno::AnnoProximalMetatarsalArticularAngle);
    // The hip chain.
    registerPlain<CAnnoAcetabularAngle>(CAnno::AnnoAcetabularAngle);
    registerPlain<CAnnoIliacAngle>(CAnno::AnnoIliacAngle);
    // The class's own CopyFrom decides what the clone keeps, so a new field that must survive
    // cloning has to be added there, not here.
    registerOwnCopy<CAnnoLegLengthDiscrepancy>(CAnno::AnnoLegLengthDiscrepancy);
    registerOwnCopy<CAnnoFemoralSymmetry>(CAnno::AnnoFemoralSymmetry);
    registerPlain<CAnnoCenterEdgeAngle>(CAnno::AnnoCenterEdgeAngle);
    // The pelvis analysis and the templates.
    registerOwnCopy<CAnnoPelvisAnalysis>(CAnno::AnnoPelvisAnalysis);
    registerOwnCopy<CAnnoTibialSesamoidPosition>(CAnno::AnnoTibialSesamoidPosition);
    registerOwnCopy<CAnnoTangentialAngle>(CAnno::AnnoTangentialAngle);
    // The foot and lower-limb analyses and the osteotomy plan.
    registerAxisAngle<CAnnoPodiatryAnalysis>(CAnno::AnnoPodiatryAnalysis);
    // Its CopyFrom takes the CAnno part only, so the clone starts with empty labels and without
    // computed row values.
    registerOwnCopy<CAnnoLimbDeformityAnalysis>(CAnno::AnnoLimbDeformityAnalysis);
    registerPlain<CAnnoTypeHighTibialOsteotomy>(CAnno::AnnoTypeHighTibialOsteotomy);
    // What the annotation property dialog changes of these classes.
    RegisterStyleAccessor<CAnnoTibialSesamoidPosition>(
        CAnno::AnnoTibialSesamoidPosition, 1510,
        [](CAnnoTibialSesamoidPosition &a) -> qint64 { return a.GetRatioInPercentage(); },
        [](CAnnoTibialSesamoidPosition &a, qint64 v) { a.SetRatioInPercentage(int(v)); });
    // A second accessor on the same type, told apart from the first by its number. Values travel
    // as qint64 and are narrowed to int in the setter, so they have to fit an int.
    RegisterStyleAccessor<CAnnoTibialSesamoidPosition>(
        CAnno::AnnoTibialSesamoidPosition, 1520,
        [](CAnnoTibialSesamoidPosition &a) -> qint64 { return a.GetSpaceInPixel(); },
        [](CAnnoTibialSesamoidPosition &a, qint64 v) { a.SetSpaceInPixel(int(v)); });
}
