// Self
#include "anno/spine/spine_geometry.h"

// std
#include <cmath>
// Local
#include "anno/core/anno_geometry.h"

namespace geo = annogeometry;

namespace spinegeo {

namespace {

// Steps through numbered vertebra and disc levels, names them, and derives edges, angles and gaps
// from vertebrae given by four corners. The label and count functions walk the spine by calling
// NextVertebraLevel or NextDiscLevel repeatedly, and a walk stays consistent only while the C8 and
// L6 flags stay the same. On the corner side, ClassifyCorners gives four loose points their roles,
// RepairCrossedCorners can exchange the left two, and Edge hands pairs of them to SegmentAngle and
// GapJoins. Nothing is kept between calls.
constexpr const char *kDiscNames[kLastDiscLevel + 1] = {
    "C1-C2", "C2-C3", "C3-C4",   "C4-C5",   "C5-C6",   "C6-C7",   "C7-T1", "C7-C8", "C8-T1", "T1-T2", "T2-T3",
    "T3-T4", "T4-T5", "T5-T6",   "T6-T7",   "T7-T8",   "T8-T9",   "T9-T10", "T10-T11", "T11-T12", "T12-L1",
    "L1-L2", "L2-L3", "L3-L4",   "L4-L5",   "L5-S1",   "L5-L6",   "L6-S1", "S1-S2", "S2-S3", "S3-S4", "S4-S5",
};

// Disc levels that exist only with, or only without, the eighth cervical and sixth lumbar
// vertebra.
constexpr int kDiscC7T1 = 6, kDiscC7C8 = 7, kDiscC8T1 = 8;
constexpr int kDiscL5S1 = 25, kDiscL5L6 = 26, kDiscL6S1 = 27;

// Twice the signed area of the triangle o, a, b. The sign tells on which side of the line o-a the
// point b lies, and 0 means on it.
double cross(QPointF o, QPointF a, QPointF b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

QPointF truncated(QPointF p)
{
    return QPointF(geo::truncToInt(p.x()), geo::truncToInt(p.y()));
}

} // namespace

QString VertebraName(int level)
{
    if (level >= 0 && level <= 7)
        return QStringLiteral("C%1").arg(level + 1);
    if (level >= 8 && level <= 19)
        return QStringLiteral("T%1").arg(level - 7);
    if (level >= 20 && level <= 25)
        return QStringLiteral("L%1").arg(level - 19);
    if (level >= 26 && level <= kLastVertebraLevel)
        return QStringLiteral("S%1").arg(level - 25);
    return QString();
}

QString DiscName(int level)
{
    // The steps return 32 after the last disc, so this range check is what keeps such a level from
    // reading past the table.
    return level >= 0 && level <= kLastDiscLevel ? QString::fromLatin1(kDiscNames[level]) : QString();
}

int NextVertebraLevel(int level, bool includeC8, bool includeL6)
{
    if (level < 0 || level > kLastVertebraLevel)
        return -1;
    int n = level + 1;
    // From C7 (6) the plain step would be C8 (7), so it goes to T1 (8); likewise L5 (24) goes to
    // S1 (26) below.
    if (!includeC8 && level == 6)
        n = 8;
    if (!includeL6 && n == 25)
        n = 26;
    return n;
}

int NextDiscLevel(int level, bool includeC8, bool includeL6)
{
    if (level < 0 || level > kLastDiscLevel)
        return -1;
    int n = level + 1;
    if (includeC8) {
        if (n == kDiscC7T1)
            n = kDiscC7C8;
    } else {
        // The two tests chain, so their order matters: from "C7-T1" (6) n is 7, becomes 8 here and
        // 9 ("T1-T2") in the next test. The L6 tests below chain the same way, 26 to 27 to 28.
        if (n == kDiscC7C8)
            n = kDiscC8T1;
        if (n == kDiscC8T1)
            n = kDiscC8T1 + 1;
    }
    if (includeL6) {
        if (n == kDiscL5S1)
            n = kDiscL5L6;
    } else {
        if (n == kDiscL5L6)
            n = kDiscL6S1;
        if (n == kDiscL6S1)
            n = kDiscL6S1 + 1;
    }
    return n;
}

int LevelCount(int first, bool discs, bool includeC8, bool includeL6)
{
    const int last = discs ? kLastDiscLevel : kLastVertebraLevel;
    int count = 0;
    // Each step from a level in the table goes up, so the loop ends one past the last level. From
    // vertebra 0 with both flags off it counts 29 of the 31 levels.
    for (int n = first; n >= 0 && n <= last;
         n = discs ? NextDiscLevel(n, includeC8, includeL6) : NextVertebraLevel(n, includeC8, includeL6))
        ++count;
    return count;
}

Corners ClassifyCorners(const std::array<QPointF, 4> &c, bool screen)
{
    int a = 0;
    for (int i = 1; i < 4; ++i) {
        if (c[size_t(i)].x() < c[size_t(a)].x())
            a = i;
    }
    int b = -1;
    for (int i = 0; i < 4; ++i) {
        // With "<=" a later corner wins a tie, while the search for a keeps the earlier one.
        // Excluding a keeps the two indices distinct, so exactly two corners are left for rest.
        if (i != a && (b < 0 || c[size_t(i)].x() <= c[size_t(b)].x()))
            b = i;
    }
    const auto upper = [screen](QPointF p, QPointF q) { return screen ? p.y() < q.y() : p.y() > q.y(); };
    Corners out;
    const QPointF A = c[size_t(a)], B = c[size_t(b)];
    // At equal heights A becomes the upper corner; for the right pair below, a tie makes rest[1]
    // the upper one.
    if (upper(A, B) || (A.y() == B.y()))
        out.lu = A, out.ll = B;
    else
        out.lu = B, out.ll = A;
    QPointF rest[2];
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (i != a && i != b)
            rest[k++] = c[size_t(i)];
    }
    if (upper(rest[0], rest[1]))
        out.ru = rest[0], out.rl = rest[1];
    else
        out.ru = rest[1], out.rl = rest[0];
    return out;
}

Corners RepairCrossedCorners(Corners c)
{
    // The truncated copies serve the crossing test only; the corners returned keep their
    // fractions.
    const QPointF LU = truncated(c.lu), LL = truncated(c.ll), RU = truncated(c.ru), RL = truncated(c.rl);
    const QPointF u = RL - LL, v = LU - RU;
    const double denominator = u.x() * v.y() - u.y() * v.x();
    if (std::fabs(denominator) < 1e-9)
        return c;
    const QPointF w = RU - LL;
    // Solves LL + t u = RU + s v for t by crossing both sides with v. For LU (0,0), LL (0,10), RU
    // (10,10), RL (10,0) the denominator is -200, t is 0.5 and E is (5,5), on the edge LU-RU, so
    // the left corners are exchanged.
    const double t = (w.x() * v.y() - w.y() * v.x()) / denominator;
    const QPointF E = truncated(LL + t * u);
    // The crossing lies on the edges of these triangles when the figure is a bow tie.
    if (InTriangle(E, LU, LL, RU) || InTriangle(E, LL, RU, RL) || InTriangle(E, LU, LL, RL))
        std::swap(c.lu, c.ll);
    return c;
}

std::pair<QPointF, QPointF> Edge(const Corners &c, int selector)
{
    switch (selector) {
    case 0:
        return {c.lu, c.ll};
    case 2:
        return {c.ru, c.rl};
    case 3:
        return {c.ll, c.rl};
    default:
        return {c.lu, c.ru};
    }
}

int AngleEdgeOfFirst(int flipState)
{
    // For each flip state AngleEdgeOfSecond holds the opposite edge (1 with 3, 0 with 2), so the
    // two tables must change together.
    static constexpr int kEdges[4] = {1, 3, 2, 0};
    return flipState >= 0 && flipState < 4 ? kEdges[flipState] : 1;
}

int AngleEdgeOfSecond(int flipState)
{
    static constexpr int kEdges[4] = {3, 1, 0, 2};
    return flipState >= 0 && flipState < 4 ? kEdges[flipState] : 3;
}

int GapEdgeOfFirst(int rotateState)
{
    static constexpr int kEdges[4] = {3, 1, 0, 2};
    // Two neighbouring rotate states share an entry: 4 and 5 both give index 2, the left side here
    // and the right side for the second vertebra. The odd state's mirroring is left to GapJoins.
    return rotateState >= 0 && rotateState < 8 ? kEdges[rotateState / 2] : 3;
}

int GapEdgeOfSecond(int rotateState)
{
    static constexpr int kEdges[4] = {1, 3, 2, 0};
    return rotateState >= 0 && rotateState < 8 ? kEdges[rotateState / 2] : 1;
}

double SegmentAngle(const Corners &first, const Corners &second, int flipState, float spacingX, float spacingY)
{
    const auto a = Edge(first, AngleEdgeOfFirst(flipState));
    const auto b = Edge(second, AngleEdgeOfSecond(flipState));
    // The points are scaled before the angle is taken, because unequal spacings change the
    // direction of a slanted edge.
    const auto m = [&](QPointF p) { return geo::ToMeasureSpaceF(p, spacingX, spacingY); };
    return geo::AcuteAngle(geo::CalcCobbAngle(m(a.first), m(a.second), m(b.first), m(b.second)));
}

Gap GapJoins(const Corners &first, const Corners &second, int rotateState)
{
    const auto a = Edge(first, GapEdgeOfFirst(rotateState));
    const auto b = Edge(second, GapEdgeOfSecond(rotateState));
    // Edge lists opposite edges in matching order, upper before lower and left before right, so
    // joining first to first and second to second keeps the joins from crossing. Upright, the left
    // join runs from ll of the first to lu of the second.
    Gap gap {{a.first, b.first}, {a.second, b.second}};
    if (rotateState % 2 == 1)
        std::swap(gap.left, gap.right);
    return gap;
}

bool InTriangle(QPointF p, QPointF a, QPointF b, QPointF c)
{
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    // A point inside sees all three edges turn the same way, whichever way the triangle is wound;
    // only mixed signs put it outside, and zeros count for neither.
    return !(negative && positive);
}

std::vector<std::optional<int>> GeorgesVertebraLevels(int first, int lines, bool includeC8, bool includeL6)
{
    std::vector<std::optional<int>> out(size_t(std::max(0, lines)));
    if (first < 0 || first > kLastVertebraLevel)
        return out;
    // Starts one level early so that the first step lands on the first level and obeys the flags:
    // a first level of 7 (C8) without C8 steps from 6 to 8, and the labels begin at T1.
    int current = first - 1;
    for (auto &level : out) {
        // Past the table the step function returns -1, which the next line would take as a start
        // at level 0, so the walk must stop here. With first 29 and four lines the entries are 29,
        // 30, 31 and none.
        if (current > kLastVertebraLevel)
            break;
        current = current == -1 ? 0 : NextVertebraLevel(current, includeC8, includeL6);
        level = current;
    }
    return out;
}

std::vector<std::optional<int>> GeorgesDiscLevels(int first, int gaps, bool includeC8, bool includeL6)
{
    std::vector<std::optional<int>> out(size_t(std::max(0, gaps)));
    const int c = first - (kLastVertebraLevel + 1);
    if (c < 0 || c > kLastDiscLevel)
        return out;
    // The choice counts its positions in lists that leave out the discs of C8 and L6 (and
    // of the gaps between the lists); the first step puts the count back on the table.
    int correction = 0;
    if ((c - 1 >= 8 && c - 1 <= 24) || c == 27)
        correction = 1;
    else if (c - 1 > 26)
        correction = 2;
    int current = c - 1;
    bool firstStep = true;
    for (auto &level : out) {
        if (current > kLastDiscLevel)
            break;
        // The correction applies to the first step alone, since from then on current is a table
        // index. With both flags off, first 40 gives c 9 and current 8; the step gives 9, the
        // correction makes it 10 ("T2-T3"), and the next gap gets 11.
        current = current == -1 ? 0 : NextDiscLevel(current, includeC8, includeL6) + (firstStep ? correction : 0);
        firstStep = false;
        level = current;
    }
    return out;
}

} // namespace spinegeo
