// Local
#include "anno/basic/anno_curve_line.h"
#include "anno/basic/anno_extended_dist.h"
#include "anno/basic/anno_grid_line.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_type_registry.h"
#include "line_test_support.h"
#include "view/cell/anno_property_data.h"
// GoogleTest
#include <gtest/gtest.h>

using namespace linetest;

namespace {

// A container over the 600 x 400 display at zoom 1, driven by the mouse.
struct Desk {
    CAnnoContainer c;
    // Both rectangles are set before any event, and at() sends the same two with each event, so
    // container and mouse agree on the scale.
    Desk()
    {
        c.SetDisplayRect(display());
        c.SetImageRect(imageAt(1));
    }
    CellAnnotationHost::Mouse at(QPoint p) const
    {
        CellAnnotationHost::Mouse m;
        m.point = p;
        m.imageArea = display();
        m.imageRect = imageAt(1);
        return m;
    }
    // Press and release at one place with no move between, unlike drag.
    void click(QPoint p)
    {
        c.OnLButtonDown(at(p));
        c.OnLButtonUp(at(p));
    }
    // Presses at the first position, moves through the whole path including that first position
    // again, and releases at the last. The path must not be empty, as its first element is read
    // unchecked.
    void drag(std::initializer_list<QPoint> path)
    {
        c.OnLButtonDown(at(*path.begin()));
        for (const QPoint p : path)
            c.OnMouseMove(at(p));
        c.OnLButtonUp(at(*(path.end() - 1)));
    }
    // The newest annotation, still owned by the container, or null when there is none.
    const CAnno *last() const { return c.GetAnnotationCount() ? c.GetAnnotation(c.GetAnnotationCount() - 1) : nullptr; }
};

} // namespace

TEST(AnnoLineTools, EveryToolCreatesItsClass)
{
    struct Row {
        int tool, type;
        // Tools 15, 18 and 19 finish with one click, the others here with two.
        std::vector<QPoint> clicks;
    } rows[] = {
        {14, 11, {{100, 100}, {300, 100}}},  {15, 300, {{120, 80}}}, {16, 301, {{100, 100}, {200, 150}}},
        {17, 350, {{100, 100}, {200, 150}}}, {18, 351, {{120, 80}}}, {19, 352, {{120, 80}}},
        {23, 356, {{100, 100}, {260, 190}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.tool);
        // A new container for each row, so the count of 1 below belongs to this tool alone.
        Desk d;
        d.c.SetTool(r.tool);
        for (const QPoint p : r.clicks)
            d.click(p);
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        EXPECT_EQ(d.last()->GetType(), r.type);
        EXPECT_TRUE(d.last()->IsComplete());
        // Each comes back from its record and is cloned with its fields.
        std::unique_ptr<CAnno> read = CAnnoTypeRegistry::Create(r.type, AnnoListKind::Annotation);
        // The record is compared as text, so a field lost or altered in reading shows up as a
        // difference.
        ASSERT_TRUE(read && read->FromString(d.last()->ToString()));
        EXPECT_EQ(read->ToString(), d.last()->ToString());
        std::unique_ptr<CAnno> clone = CAnnoTypeRegistry::CloneOf(*d.last());
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->ToString(), d.last()->ToString());
    }
}

TEST(AnnoLineTools, NewExtendedDistanceAndGridsTakeTheToolStyle)
{
    Desk d;
    d.c.SetTool(14);
    d.click({100, 100});
    d.click({300, 100});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    // The 90 comes from the tool style; a grid built directly, without a container, has 1 as its
    // transparency.
    EXPECT_TRUE(d.last()->ToString().contains("|0|0.000000|90|1|1|"));

    _ANNO_PROPERTY_DATA_ &p = d.c.DefaultProperties();
    p.SpacingInMM = 10;
    p.Orientation = 30;
    p.DashStyle = 1;
    // Style and spacing are set before the tool, because choosing tool 22 creates the grid there
    // and then.
    d.c.SetPixelSpacing(0.2f, 0.2f);
    d.c.SetTool(22);
    ASSERT_EQ(d.c.GetAnnotationCount(), 2);
    const auto *grid = dynamic_cast<const CAnnoGridLine *>(d.last());
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->IsWholeImage());
    EXPECT_FLOAT_EQ(grid->GetSpacingInMM(), 10);
    // Dash style 1, 30 degrees, transparency 90, 10 mm, and 1 for the whole image.
    EXPECT_TRUE(grid->ToString().contains("|1|30.000000|90|10.000000|1|"));
    // The tool again replaces the whole-image grid.
    d.c.SetTool(0);
    d.c.SetTool(22);
    EXPECT_EQ(d.c.GetAnnotationCount(), 2);
}

TEST(AnnoLineTools, FreeLineKeepsEveryPositionOrIsDropped)
{
    Desk d;
    d.c.SetTool(11);
    // Three pixels each way is too short for a stroke, so nothing is kept.
    d.drag({{100, 100}, {101, 101}, {103, 103}});
    EXPECT_EQ(d.c.GetAnnotationCount(), 0);
    d.drag({{100, 100}, {120, 110}, {140, 130}, {160, 120}});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    EXPECT_EQ(d.last()->GetType(), 8);
    // The path has four positions, but drag sends a press, four moves and a release. At least five
    // points means that repeated positions are kept too, where the curve tool drops them.
    EXPECT_GE(d.last()->GetPointCount(), 5);
}

TEST(AnnoLineTools, CurveEndsByRightClickOrDoubleClick)
{
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right);
        Desk d;
        d.c.SetTool(12);
        d.click({100, 200});
        d.click({100, 200}); // the same place adds nothing
        d.click({200, 100});
        d.click({300, 200});
        if (right) {
            // The right click lies on the last point and adds none, so the count below stays at 3.
            d.c.OnRButtonDown(d.at({300, 200}));
            d.c.OnRButtonUp(d.at({300, 200}));
        } else {
            // A double click arrives as press, double-click event and release. The press repeats
            // the last place and so adds no point before the curve ends.
            d.c.OnLButtonDown(d.at({300, 200}));
            d.c.OnLButtonDblClk(d.at({300, 200}));
            d.c.OnLButtonUp(d.at({300, 200}));
        }
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        const auto *curve = dynamic_cast<const CAnnoCurveLine *>(d.last());
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->GetPointCount(), 3);
        EXPECT_TRUE(curve->IsEnded());
    }
}

// What one session saves, the next reads back unchanged: every class of the folder in one list.
TEST(AnnoLineTools, EveryClassComesBackFromTheSavedList)
{
    Desk d;
    d.c.SetPixelSpacing(0.2f, 0.2f);
    d.c.DefaultProperties().SpacingInMM = 10;
    // Tool 22 has placed its grid before the next line changes to the free line.
    d.c.SetTool(22);
    d.c.SetTool(11);
    d.drag({{100, 100}, {120, 110}, {140, 130}, {160, 120}});
    d.c.SetTool(12);
    for (const QPoint p : {QPoint(100, 200), QPoint(200, 100), QPoint(300, 200)})
        d.click(p);
    // Ends the curve, so that the clicks for the next tools do not add to it.
    d.c.OnRButtonDown(d.at({300, 200}));
    d.c.OnRButtonUp(d.at({300, 200}));
    const std::pair<int, std::vector<QPoint>> tools[] = {
        {14, {{100, 100}, {300, 100}}}, {15, {{120, 80}}}, {16, {{100, 100}, {200, 150}}},
        {17, {{100, 300}, {200, 350}}}, {18, {{120, 80}}}, {19, {{120, 80}}},
        {23, {{400, 100}, {560, 190}}},
    };
    for (const auto &[tool, clicks] : tools) {
        d.c.SetTool(tool);
        for (const QPoint p : clicks)
            d.click(p);
    }
    d.c.SetTool(0);
    // The grid, the free line, the curve and one for each of the seven tools above.
    ASSERT_EQ(d.c.GetAnnotationCount(), 10);
    const QString saved = d.c.SaveAnnotations();

    CAnnoContainer next;
    next.LoadAnnotations(saved);
    ASSERT_EQ(next.GetAnnotationCount(), 10);
    std::vector<int> types;
    for (int i = 0; i < next.GetAnnotationCount(); ++i)
        types.push_back(next.GetAnnotation(i)->GetType());
    // The order in the list is the order of creation, so the types also check that loading keeps
    // it.
    EXPECT_EQ(types, (std::vector<int> {355, 8, 9, 11, 300, 301, 350, 351, 352, 356}));
    // Saving again must give the same text, which covers the fields that the types alone would not
    // show.
    EXPECT_EQ(next.SaveAnnotations(), saved);
    // Index 2 is the curve. It must come back ended, or it would still count as being drawn.
    EXPECT_TRUE(dynamic_cast<const CAnnoCurveLine *>(next.GetAnnotation(2))->IsEnded());
}
