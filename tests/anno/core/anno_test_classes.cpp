// Self
#include "anno_test_classes.h"

// Local
#include "anno/core/anno_record.h"
#include "anno/core/anno_type_registry.h"
#include "platform/numbers.h"

namespace annotest {

// One counter serves the whole process, derived classes included. A test has to compare it with a
// value taken beforehand or set it first.
int TestAnno::destroyed = 0;

TestAnno::TestAnno(int type, int required)
    : CAnnoEx(type)
{
    // The member is inherited, so it cannot stand in the initializer list and is assigned once the
    // base is built.
    RequiredPoints = required;
}

TestAnno::~TestAnno()
{
    ++destroyed;
}

// Two objects are compared through these lists element by element, so the order and the names must
// be the same for both. Having one text per field lets a failed comparison show which field
// differs.
QStringList TestAnno::fields() const
{
    QString points;
    for (const QPoint &p : Points)
        points += QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    // Joins the indices with commas, so {0, 1, 2} becomes "0,1,2" and an empty list leaves nothing
    // after the equals sign.
    const auto list = [](const std::vector<int> &v) {
        QStringList items;
        for (int i : v)
            items << QString::number(i);
        return items.join(u',');
    };
    // The region enters only as its colour and whether it is empty, so two different non-empty
    // shapes of one colour compare equal.
    return {
        QStringLiteral("ListIndex=%1").arg(ListIndex),
        QStringLiteral("FlipState=%1").arg(FlipState),
        QStringLiteral("RotateState=%1").arg(RotateState),
        QStringLiteral("Creating=%1").arg(Creating),
        QStringLiteral("Selected=%1").arg(Selected),
        QStringLiteral("CarriedFlag=%1").arg(CarriedFlag),
        QStringLiteral("Anchor=%1,%2,%3,%4").arg(AnchorSize).arg(AnchorColor).arg(AnchorTransparency).arg(AnchorShape),
        QStringLiteral("SelectedPoint=%1").arg(SelectedPoint),
        QStringLiteral("Scale=%1").arg(double(Scale)),
        QStringLiteral("Font=%1,%2,%3").arg(FontName).arg(FontSize).arg(FontColor),
        QStringLiteral("Thickness=%1").arg(Thickness),
        QStringLiteral("DashStyle=%1").arg(DashStyle),
        QStringLiteral("Colors=%1,%2,%3").arg(LineColor).arg(ExtraColor).arg(SecondColor),
        QStringLiteral("Type=%1").arg(Type),
        QStringLiteral("Mode=%1").arg(Mode),
        QStringLiteral("Points=") + points,
        QStringLiteral("RequiredPoints=%1").arg(RequiredPoints),
        QStringLiteral("Spacing=%1,%2").arg(double(SpacingX)).arg(double(SpacingY)),
        QStringLiteral("Creator=") + Creator,
        // The record keeps six decimals of the time: compare what it can keep.
        QStringLiteral("CreationTime=") + platform::formatFixed(CreationTime, 6),
        QStringLiteral("OrientationAngle=%1").arg(double(OrientationAngle)),
        QStringLiteral("ShutterTransparency=%1").arg(ShutterTransparency),
        QStringLiteral("LengthUnit=%1").arg(LengthUnit),
        QStringLiteral("Tolerance=%1").arg(Tolerance),
        QStringLiteral("State=%1").arg(State),
        QStringLiteral("Faded=%1").arg(Faded),
        QStringLiteral("Rendering=%1,%2,%3")
            .arg(int(SmoothingMode))
            .arg(int(TextRenderingHint))
            .arg(int(TextAlignment)),
        QStringLiteral("RefPoint=%1,%2").arg(RefPoint.x()).arg(RefPoint.y()),
        QStringLiteral("AnchorPoint=%1,%2,%3,%4")
            .arg(AnchorPoint.x())
            .arg(AnchorPoint.y())
            .arg(AnchorPointF.x())
            .arg(AnchorPointF.y()),
        QStringLiteral("LastTrackPoint=%1,%2").arg(LastTrackPoint.x()).arg(LastTrackPoint.y()),
        QStringLiteral("IndexList=") + list(IndexList),
        QStringLiteral("IndexList2=") + list(IndexList2),
        QStringLiteral("Strings=") + Strings.join(u'|'),
        QStringLiteral("Region=%1,%2").arg(m_crRegion).arg(m_rgn.isEmpty()),
        QStringLiteral("Ended=%1").arg(m_bEnded),
    };
}

bool TestCobbAngleEx::AddImagePoint(int x, int y)
{
    TestAnno::AddImagePoint(x, y);
    // With five required points, the second point brings the count to 2 and the midpoint makes it
    // 3. The next two complete the figure at 5, and the seventh stored point triggers a midpoint
    // again.
    if (GetPointCount() % RequiredPoints == 2) {
        // A remainder of 2 means at least two points are stored, so both accesses are in range.
        const QPoint a = Points[Points.size() - 2], b = Points.back();
        // The base version is called by name, so the derived point is stored without passing
        // through this check. Integer division drops the half: (0, 0) and (10, 5) give (5, 2).
        TestAnno::AddImagePoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    }
    return true;
}

QString TestText::ToString() const
{
    // The text comes last because the reader finds it by skipping what precedes it. Adding or
    // moving a part here means changing the skip count in FromString.
    return FormatHeader() + FormatStamp() + FormatStyle() + FormatPoints() + annorecord::field(text);
}

bool TestText::FromString(const QString &record)
{
    // The base part must be parsed first, since the number of points read decides where the text
    // begins.
    if (!ParseRecord(record))
        return false;
    annorecord::Reader reader(record);
    QString read;
    // Ten fields precede the coordinates and each point takes two, so a record with one point
    // skips 12.
    if (!reader.skip(10 + 2 * GetPointCount()) || !reader.readText(&read))
        return false;
    // The member is assigned only after a successful read, so a failure leaves the earlier text in
    // place.
    text = read;
    return true;
}

QStringList TestText::fields() const
{
    // Appending keeps the base fields at the same positions as in a plain annotation.
    return TestAnno::fields() << QStringLiteral("Text=") + text;
}

void registerTestClasses()
{
    const auto plain = [](int type, AnnoListKind kind) {
        // The type is captured by value because the registry keeps the constructor after this
        // lambda has returned.
        const CAnnoTypeRegistry::Constructor create = [type] { return std::make_unique<TestAnno>(type); };
        CAnnoTypeRegistry::Register(type, kind, create, CAnnoTypeRegistry::BaseClone(create));
    };
    plain(CAnno::AnnoDist, AnnoListKind::Annotation);
    plain(CAnno::AnnoLine, AnnoListKind::Annotation);
    plain(CAnno::AnnoCalibrationLine, AnnoListKind::Annotation);
    plain(CAnno::AnnoCalibrationCircle, AnnoListKind::Annotation);
    for (int shutter :
         {CAnno::AnnoShutterRect, CAnno::AnnoShutterEllipse, CAnno::AnnoShutterPolygon, CAnno::AnnoShutterFreeDraw})
        plain(shutter, AnnoListKind::Shutter);
    // No clone function is passed for this type, unlike for the others registered here.
    CAnnoTypeRegistry::Register(CAnno::AnnoCobbAngle, AnnoListKind::Annotation,
                                [] { return std::make_unique<TestAnno>(CAnno::AnnoCobbAngle, 5); });
    const CAnnoTypeRegistry::Constructor cobb = [] { return std::make_unique<TestCobbAngleEx>(); };
    CAnnoTypeRegistry::Register(CAnno::AnnoCobbAngleEx, AnnoListKind::Annotation, cobb,
                                CAnnoTypeRegistry::BaseClone(cobb));
    // The text is not part of what CopyFrom takes from a CAnno, so this class needs its own clone
    // function to carry it over.
    CAnnoTypeRegistry::Register(
        CAnno::AnnoText, AnnoListKind::Annotation, [] { return std::make_unique<TestText>(); },
        [](const CAnno &from) -> std::unique_ptr<CAnno> {
            auto copy = std::make_unique<TestText>();
            copy->CopyFrom(from);
            // The cast relies on objects of type AnnoText being TestText, which holds for those
            // built by the constructor registered just above.
            copy->text = static_cast<const TestText &>(from).text;
            return copy;
        });
}

} // namespace annotest
