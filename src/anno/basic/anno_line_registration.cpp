// Self
#include "anno/basic/anno_line_registration.h"

// Local
#include "anno/basic/anno_curve_line.h"
#include "anno/basic/anno_extended_dist.h"
#include "anno/basic/anno_free_line.h"
#include "anno/basic/anno_grid_line.h"
#include "anno/basic/anno_point.h"
#include "anno/core/anno_style_accessors.h"
#include "anno/core/anno_type_registry.h"

namespace {

// Enters the line, grid and curve classes in CAnnoTypeRegistry, each with a function that creates
// an object and one that copies it. registerPlain builds the copy function from the creator
// through BaseClone, while registerCopied calls the class's own CopyFrom. Style accessors for the
// extended distance and the two grids follow.
template<class T> void registerPlain(int type)
{
    const CAnnoTypeRegistry::Constructor create = [] { return std::make_unique<T>(); };
    CAnnoTypeRegistry::Register(type, AnnoListKind::Annotation, create, CAnnoTypeRegistry::BaseClone(create));
}

// The copy of a class that carries fields of its own: Base::CopyFrom when the source is one.
template<class T, class Base = T> void registerCopied(int type)
{
    CAnnoTypeRegistry::Register(
        type, AnnoListKind::Annotation, [] { return std::make_unique<T>(); },
        [](const CAnno &from) -> std::unique_ptr<CAnno> {
            // The new object's class comes from the registration, not from the source, so a source
            // of another class still yields a T, with only what CAnno::CopyFrom carries.
            auto copy = std::make_unique<T>();
            if (const auto *own = dynamic_cast<const Base *>(&from))
                copy->CopyFrom(*own);
            else
                copy->CAnno::CopyFrom(from);
            return copy;
        });
}

} // namespace

void RegisterLineAnnotations()
{
    registerPlain<CAnnoFreeLine>(CAnno::AnnoFreeLine);
    registerCopied<CAnnoCurveLine>(CAnno::AnnoCurveLine);
    registerCopied<CAnnoExtendedDist>(CAnno::AnnoExtendedDist);
    registerCopied<CAnnoPoint>(CAnno::AnnoPoint);
    registerPlain<CAnnoCenterPoint>(CAnno::AnnoCenterPoint);
    registerPlain<CAnnoLine>(CAnno::AnnoLine);
    registerPlain<CAnnoHorizontalLine>(CAnno::AnnoHorizontalLine);
    registerPlain<CAnnoVerticalLine>(CAnno::AnnoVerticalLine);
    registerCopied<CAnnoGridLine>(CAnno::AnnoGridLine);
    // CopyFrom is inherited and takes a CAnnoGridLine, so that is the class the source is tested
    // for.
    registerCopied<CAnnoRoiGridLine, CAnnoGridLine>(CAnno::AnnoRoiGridLine);
    // What the annotation property dialog changes of these classes.
    RegisterStyleAccessor<CAnnoExtendedDist>(
        CAnno::AnnoExtendedDist, 1472, [](CAnnoExtendedDist &a) -> qint64 { return a.GetEnableDashStyle(); },
        [](CAnnoExtendedDist &a, qint64 v) { a.SetEnableDashStyle(v != 0 ? 1 : 0); });
    RegisterStyleAccessor<CAnnoExtendedDist>(
        CAnno::AnnoExtendedDist, 1900, [](CAnnoExtendedDist &a) -> qint64 { return a.GetDividerCount(); },
        [](CAnnoExtendedDist &a, qint64 v) { a.SetDividerCount(int(v)); });
    // Accessors are registered per type number, so both grids need one. Values travel as integers:
    // a spacing of 12.5 mm is read as 12.
    for (const int type : {int(CAnno::AnnoGridLine), int(CAnno::AnnoRoiGridLine)})
        RegisterStyleAccessor<CAnnoGridLine>(
            type, 1500, [](CAnnoGridLine &a) -> qint64 { return qint64(a.GetSpacingInMM()); },
            [](CAnnoGridLine &a, qint64 v) { a.SetSpacingInMM(float(v)); });
}
