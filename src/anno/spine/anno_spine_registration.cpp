// Self
#include "anno/spine/anno_spine_registration.h"

// Local
#include "anno/core/anno_type_registry.h"
#include "anno/core/anno_style_accessors.h"
#include "anno/spine/anno_cephalometer.h"
#include "anno/spine/anno_cervical_spine_curve.h"
#include "anno/spine/anno_circumscale.h"
#include "anno/spine/anno_cobb_angle_ex.h"
#include "anno/spine/anno_georges_line.h"
#include "anno/spine/anno_georges_line_with_label.h"
#include "anno/spine/anno_nucca.h"
#include "anno/spine/anno_pelvic_parameters.h"
#include "anno/spine/anno_sagittal_spine_alignment_analysis.h"
#include "anno/spine/anno_spine_analysis.h"
#include "anno/spine/anno_spine_label.h"
#include "anno/spine/anno_spondylolisthesis.h"
#include "anno/spine/anno_vertebral_line.h"

namespace {

// A class whose clone is a new object of the class and then its own CopyFrom.
template<class T> void registerWithCopy(int type)
{
    // The type constant is just the registry key, while T decides which class both lambdas build.
    // Nothing here compares the two, so each call has to pair them correctly. The lambdas capture
    // nothing, because T is fixed when the template is instantiated.
    CAnnoTypeRegistry::Register(
        type, AnnoListKind::Annotation, [] { return std::make_unique<T>(); },
        [](const CAnno &from) -> std::unique_ptr<CAnno> {
            // The copy starts from T's default constructor, so a field that CopyFrom does not
            // carry over keeps its default.
            auto copy = std::make_unique<T>();
            // The cast picks T's own CopyFrom when the source really is a T. For another class
            // only the CAnno part is taken, and T's own fields stay at their defaults. The
            // qualified CAnno::CopyFrom is needed because a CopyFrom declared in T hides the base
            // one.
            if (const auto *same = dynamic_cast<const T *>(&from))
                copy->CopyFrom(*same);
            else
                copy->CAnno::CopyFrom(from);
            return copy;
        });
}

} // namespace

// Works in two stages: first each type gets its constructor and clone function, then some types
// get accessors through which a property is read and written as a qint64.
void RegisterSpineAnnotations()
{
    // Written out instead of using registerWithCopy because this constructor takes a line count,
    // which the template's argument-free make_unique cannot pass.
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
    // The tool's count is used when positive, so 3 gives three lines. Zero or a negative count
    // falls back to 2, the same number the plain constructor above uses.
    CAnnoTypeRegistry::RegisterToolConstructor(CAnno::AnnoCobbAngleEx, [](int lines) {
        return std::make_unique<CAnnoCobbAngleEx>(lines > 0 ? lines : 2);
    });
    registerWithCopy<CAnnoSpineLabel>(CAnno::AnnoSpineLabel);
    registerWithCopy<CAnnoSpineAnalysis>(CAnno::AnnoSpineAnalysis);
    registerWithCopy<CAnnoGeorgesLineWithLabel>(CAnno::AnnoGeorgesLineWithLabel);
    registerWithCopy<CAnnoGeorgesLine>(CAnno::AnnoGeorgesLine);
    registerWithCopy<CAnnoCervicalSpineCurve>(CAnno::AnnoCervicalSpineCurve);
    registerWithCopy<CAnnoLumbarSpineCurve>(CAnno::AnnoLumbarSpineCurve);
    registerWithCopy<CAnnoSpondylolisthesis>(CAnno::AnnoSpondylolisthesis);
    registerWithCopy<CAnnoSagittalSpineAlignmentAnalysis>(CAnno::AnnoSagittalSpineAlignmentAnalysis);
    // The first entry spells out the pair type and the remaining ones convert to it, which also
    // brings the differently typed lambdas under one Constructor type. Each constructor is used
    // twice, for creating and, through BaseClone, for cloning, so both yield the same class.
    for (const auto &[type, create] : {std::pair<int, CAnnoTypeRegistry::Constructor> {
                                           CAnno::AnnoVertebralLine, [] { return std::make_unique<CAnnoVertebralLine>(); }},
                                       {CAnno::AnnoPelvicParameters, [] { return std::make_unique<CAnnoPelvicParameters>(); }},
                                       {CAnno::AnnoCephalometer, [] { return std::make_unique<CAnnoCephalometer>(); }},
                                       {CAnno::AnnoRelatoscope, [] { return std::make_unique<CAnnoRelatoscope>(); }},
                                       {CAnno::AnnoVertexSquare, [] { return std::make_unique<CAnnoVertexSquare>(); }}})
        CAnnoTypeRegistry::Register(type, AnnoListKind::Annotation, create, CAnnoTypeRegistry::BaseClone(create));
    registerWithCopy<CAnnoCircumscale>(CAnno::AnnoCircumscale);
    // What the annotation property dialog changes of these classes.
    for (const int type : {int(CAnno::AnnoCervicalSpineCurve), int(CAnno::AnnoLumbarSpineCurve)})
        RegisterStyleAccessor<CAnnoCervicalSpineCurve>(
            type, 1700, [](CAnnoCervicalSpineCurve &a) -> qint64 { return a.GetRadiusMm(); },
            [](CAnnoCervicalSpineCurve &a, qint64 v) { a.SetRadiusMm(int(v)); },
            [](CAnnoCervicalSpineCurve &a) { return double(a.GetChordLength()); });
    // SetGradeCount drops what lies outside 2 to 10, so writing 12 through this accessor leaves
    // the old count in place rather than storing 10.
    RegisterStyleAccessor<CAnnoSpondylolisthesis>(
        CAnno::AnnoSpondylolisthesis, 1600, [](CAnnoSpondylolisthesis &a) -> qint64 { return a.GetGradeCount(); },
        [](CAnnoSpondylolisthesis &a, qint64 v) { a.SetGradeCount(int(v)); });
    // The flag travels as 0 or 1, and a nonzero value written back switches it on. This type has
    // three accessors, told apart by their second argument.
    RegisterStyleAccessor<CAnnoSpineAnalysis>(
        CAnno::AnnoSpineAnalysis, 2000, [](CAnnoSpineAnalysis &a) -> qint64 { return a.GetShowCenterLine() ? 1 : 0; },
        [](CAnnoSpineAnalysis &a, qint64 v) { a.SetShowCenterLine(v != 0); });
    RegisterStyleAccessor<CAnnoSpineAnalysis>(
        CAnno::AnnoSpineAnalysis, 2100, [](CAnnoSpineAnalysis &a) -> qint64 { return a.GetCenterLineThickness(); },
        [](CAnnoSpineAnalysis &a, qint64 v) { a.SetCenterLineThickness(int(v)); });
    RegisterStyleAccessor<CAnnoSpineAnalysis>(
        CAnno::AnnoSpineAnalysis, 2200, [](CAnnoSpineAnalysis &a) -> qint64 { return a.GetShowExtendedLine() ? 1 : 0; },
        [](CAnnoSpineAnalysis &a, qint64 v) { a.SetShowExtendedLine(v != 0); });
}
