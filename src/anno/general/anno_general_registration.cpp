// Self
#include "anno/general/anno_general_registration.h"

// Local
#include "anno/core/anno_type_registry.h"
#include "anno/core/anno_style_accessors.h"
#include "anno/general/anno_cardio_thoracic_ratio.h"
#include "anno/general/anno_circle.h"
#include "anno/general/anno_clock_face.h"
#include "anno/general/anno_conjunctive_line.h"
#include "anno/general/anno_cross_angle.h"
#include "anno/general/anno_distraction_index.h"
#include "anno/general/anno_extended_line.h"
#include "anno/general/anno_fragment_free.h"
#include "anno/general/anno_fragment_line.h"
#include "anno/general/anno_fragment_shapes.h"
#include "anno/general/anno_free_cross_angle.h"
#include "anno/general/anno_horizontal_level.h"
#include "anno/general/anno_middle_angle.h"
#include "anno/general/anno_norberg_angle.h"
#include "anno/general/anno_orthogonal_angle.h"
#include "anno/general/anno_percent_coverage.h"
#include "anno/general/anno_points_ratio.h"
#include "anno/general/anno_tibial_plateau_leveling_osteotomy.h"
#include "anno/general/anno_tibial_tuberosity_advancement.h"
#include "anno/general/anno_vertebral_heart_score.h"
#include "anno/general/anno_vertical_discrepancy.h"

namespace {

// T made by make(); its clone copies through Base::CopyFrom when the source is a Base, else
// the CAnno part alone.
template<class T, class Base = T> void registerWithCopy(int type, std::function<std::unique_ptr<T>()> make)
{
    // Both lambdas hold their own copy of make, so they stay callable after this function has
    // returned and its parameter is gone.
    CAnnoTypeRegistry::Register(
        type, AnnoListKind::Annotation, [make]() -> std::unique_ptr<CAnno> { return make(); },
        [make](const CAnno &from) -> std::unique_ptr<CAnno> {
            // The clone starts from the same make as a new object, so whatever the constructor
            // sets is in place before the copy runs; a cloned 401, for example, is first built
            // with variant 1.
            std::unique_ptr<T> copy = make();
            // The cast goes by the source's real class, and classes derived from Base pass too.
            // Both calls name their class because a CopyFrom declared in a derived class hides the
            // one in CAnno, and the qualified name picks the wanted one.
            if (const auto *same = dynamic_cast<const Base *>(&from))
                copy->Base::CopyFrom(*same);
            else
                copy->CAnno::CopyFrom(from);
            return copy;
        });
}

// Gives a default-constructible class a maker that can be passed by name. The calls below still
// spell out T, because it cannot be deduced from a function or lambda that has yet to be converted
// to std::function.
template<class T> std::unique_ptr<T> plain()
{
    return std::make_unique<T>();
}

} // namespace

// To add a class, choose by what its clones must keep: registerWithCopy when it has fields of its
// own and a CopyFrom for them, base when the CAnno part is enough. RegisterToolConstructor comes
// on top when a tool hands the constructor a number.
void RegisterGeneralAnnotations()
{
    registerWithCopy<CAnnoCircle>(CAnno::AnnoCircle, plain<CAnnoCircle>);
    registerWithCopy<CAnnoExtendedLine>(CAnno::AnnoExtendedLine, plain<CAnnoExtendedLine>);
    // A stored 401 is the horizontal variant until its record says otherwise.
    registerWithCopy<CAnnoOrthogonalAngle>(CAnno::AnnoOrthogonalAngle,
                                           [] { return std::make_unique<CAnnoOrthogonalAngle>(1); });
    // Zero stays 0 and every other number becomes 1, so a tool passing 7 or -1 gets the same
    // variant as a stored record.
    CAnnoTypeRegistry::RegisterToolConstructor(CAnno::AnnoOrthogonalAngle, [](int variant) {
        return std::make_unique<CAnnoOrthogonalAngle>(variant == 0 ? 0 : 1);
    });
    // The clone is still built as the vertical class, since make decides that; only the copying
    // goes through CAnnoOrthogonalAngle.
    registerWithCopy<CAnnoVerticalOrthogonalAngle, CAnnoOrthogonalAngle>(CAnno::AnnoVerticalOrthogonalAngle,
                                                                         plain<CAnnoVerticalOrthogonalAngle>);
    registerWithCopy<CAnnoMiddleAngle>(CAnno::AnnoMiddleAngle, plain<CAnnoMiddleAngle>);
    registerWithCopy<CAnnoVerticalDiscrepancy>(CAnno::AnnoVerticalDiscrepancy, plain<CAnnoVerticalDiscrepancy>);
    registerWithCopy<CAnnoHorizontalLevel>(CAnno::AnnoHorizontalLevel, plain<CAnnoHorizontalLevel>);
    // CopyFrom sees the source only as a CAnnoHorizontalLevel here, so a field added to
    // CAnnoVerticalLevel itself needs a CopyFrom of its own and the second template argument
    // dropped.
    registerWithCopy<CAnnoVerticalLevel, CAnnoHorizontalLevel>(CAnno::AnnoVerticalLevel, plain<CAnnoVerticalLevel>);
    // A stored 403 is read as two lines until its record gives the count.
    registerWithCopy<CAnnoCrossAngle>(CAnno::AnnoCrossAngle, [] { return std::make_unique<CAnnoCrossAngle>(2); });
    // A count of zero or less falls back to 2, and a positive one is passed on as it is: 3 gives
    // three lines, 0 gives two.
    CAnnoTypeRegistry::RegisterToolConstructor(CAnno::AnnoCrossAngle, [](int lines) {
        return std::make_unique<CAnnoCrossAngle>(lines > 0 ? lines : 2);
    });
    // The points alone do not tell lines from angles, so a clone needs the element kinds as well:
    // nine points may be two lines and one angle, 2 + 2 + 5.
    registerWithCopy<CAnnoFreeCrossAngle>(CAnno::AnnoFreeCrossAngle, plain<CAnnoFreeCrossAngle>);
    registerWithCopy<CAnnoConjunctiveLine>(CAnno::AnnoConjunctiveLine, plain<CAnnoConjunctiveLine>);
    registerWithCopy<CAnnoClockFace>(CAnno::AnnoClockFace, plain<CAnnoClockFace>);
    // The hip and heart scores and the ratios: the CAnno part is all most of them keep.
    const auto base = [](int type, CAnnoTypeRegistry::Constructor make) {
        // The same make serves new objects and clones. A class registered this way that gains a
        // field of its own has to move to registerWithCopy, or its clones will hold the
        // constructor's value instead of the source's.
        CAnnoTypeRegistry::Register(type, AnnoListKind::Annotation, make, CAnnoTypeRegistry::BaseClone(make));
    };
    base(CAnno::AnnoNorbergAngle, [] { return std::make_unique<CAnnoNorbergAngle>(); });
    base(CAnno::AnnoPercentCoverage, [] { return std::make_unique<CAnnoPercentCoverage>(); });
    base(CAnno::AnnoDistractionIndex, [] { return std::make_unique<CAnnoDistractionIndex>(); });
    base(CAnno::Anno3PointsRatio, [] { return std::make_unique<CAnno3PointsRatio>(); });
    base(CAnno::Anno4PointsRatio, [] { return std::make_unique<CAnno4PointsRatio>(); });
    // This class and the next leave the base route, so their clones go through CopyFrom as looked
    // up in the class itself.
    registerWithCopy<CAnnoVertebralHeartScore>(CAnno::AnnoVertebralHeartScore, plain<CAnnoVertebralHeartScore>);
    registerWithCopy<CAnnoCardioThoracicRatio>(CAnno::AnnoCardioThoracicRatio, plain<CAnnoCardioThoracicRatio>);
    // The bone fragments: a clone keeps the outlines, the turn and the centre, and cuts its own
    // picture at its first paint.
    registerWithCopy<CAnnoFragmentLine>(CAnno::AnnoFragmentLine, plain<CAnnoFragmentLine>);
    // The four outlined shapes share one Base, so any of them is accepted as a source for the
    // shared outline data, while the clone's class remains the one its maker builds.
    registerWithCopy<CAnnoFragmentEllipse, CAnnoOutlinedFragment>(CAnno::AnnoFragmentEllipse,
                                                                  plain<CAnnoFragmentEllipse>);
    registerWithCopy<CAnnoFragmentPolygon, CAnnoOutlinedFragment>(CAnno::AnnoFragmentPolygon,
                                                                  plain<CAnnoFragmentPolygon>);
    registerWithCopy<CAnnoFragmentFreeDraw, CAnnoOutlinedFragment>(CAnno::AnnoFragmentFreeDraw,
                                                                   plain<CAnnoFragmentFreeDraw>);
    registerWithCopy<CAnnoFragmentLasso, CAnnoOutlinedFragment>(CAnno::AnnoFragmentLasso, plain<CAnnoFragmentLasso>);
    // The stifle surgery plans.
    registerWithCopy<CAnnoTibialPlateauLevelingOsteotomy>(CAnno::AnnoTibialPlateauLevelingOsteotomy,
                                                          plain<CAnnoTibialPlateauLevelingOsteotomy>);
    registerWithCopy<CAnnoTibialTuberosityAdvancement>(CAnno::AnnoTibialTuberosityAdvancement,
                                                       plain<CAnnoTibialTuberosityAdvancement>);
    // What the annotation property dialog changes of these classes.
    RegisterStyleAccessor<CAnnoCircle>(
        CAnno::AnnoCircle, 1500, [](CAnnoCircle &a) -> qint64 { return qint64(a.GetSpacingInMM()); },
        [](CAnnoCircle &a, qint64 v) { a.SetSpacingInMM(float(v)); });
    // Accessors exchange every value as qint64, so the count is widened when read and narrowed to
    // int before it is set.
    RegisterStyleAccessor<CAnnoVertebralHeartScore>(
        CAnno::AnnoVertebralHeartScore, 1800,
        [](CAnnoVertebralHeartScore &a) -> qint64 { return a.GetVertebraCount(); },
        [](CAnnoVertebralHeartScore &a, qint64 v) { a.SetVertebraCount(int(v)); });
    // Colours travel through the same qint64 channel and are turned back into a ColorRef on
    // setting.
    RegisterStyleAccessor<CAnnoTibialPlateauLevelingOsteotomy>(
        CAnno::AnnoTibialPlateauLevelingOsteotomy, 1410,
        [](CAnnoTibialPlateauLevelingOsteotomy &a) -> qint64 { return qint64(a.GetTibialPlateauColor()); },
        [](CAnnoTibialPlateauLevelingOsteotomy &a, qint64 v) { a.SetTibialPlateauColor(platform::ColorRef(v)); });
    // This is a second accessor for the same type, told apart from the one above by its number
    // alone; the two numbers must stay different.
    RegisterStyleAccessor<CAnnoTibialPlateauLevelingOsteotomy>(
        CAnno::AnnoTibialPlateauLevelingOsteotomy, 1420,
        [](CAnnoTibialPlateauLevelingOsteotomy &a) -> qint64 { return qint64(a.GetTibialAxisColor()); },
        [](CAnnoTibialPlateauLevelingOsteotomy &a, qint64 v) { a.SetTibialAxisColor(platform::ColorRef(v)); });
}
