/*
 * Checks the rectangle and colour arithmetic against results worked out by hand, with no painting
 * involved. The rectangle tests first read edges and convert to and from Qt, then combine pairs,
 * and at last edit one object in place, so that each later expectation there rests on the calls
 * before it. The colour test takes every table row both ways, from packed value to QColor and
 * back.
 */
#include "platform/color_ref.h"
#include "platform/rect.h"

// GoogleTest
#include <gtest/gtest.h>

namespace {

using platform::Rect;

TEST(Rect, EdgesFollowRightAndBottomExclusive)
{
    const Rect r(10, 20, 30, 60);
    EXPECT_EQ(r.width(), 20);
    EXPECT_EQ(r.height(), 40);
    EXPECT_EQ(r.center(), QPoint(20, 40));
    struct Case
    {
        QPoint p;
        bool inside;
    };
    // The first two points are the corner pixels still inside; 30 and 60 are the right and bottom
    // edges themselves, so they are out.
    const Case points[] = {
        {{10, 20}, true}, {{29, 59}, true}, {{30, 20}, false}, {{10, 60}, false}, {{9, 30}, false},
    };
    for (const Case &c : points) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(r.contains(c.p), c.inside);
    }

    // Qt counts the last row and column inside: a 20 x 40 rectangle ends at 29, 59.
    const QRect q = r.toQRect();
    EXPECT_EQ(q.right(), 29);
    EXPECT_EQ(q.bottom(), 59);
    EXPECT_EQ(Rect::fromQRect(q), r);
    EXPECT_EQ(Rect(QPoint(1, 2), QSize(3, 4)), Rect(1, 2, 4, 6));
}

TEST(Rect, IntersectUniteAndNormalize)
{
    struct Case
    {
        const char *name;
        Rect a, b, intersection, unionRect;
    };
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}},
        {"touching edges do not intersect", {0, 0, 10, 10}, {10, 0, 20, 10}, {}, {0, 0, 20, 10}},
        {"disjoint", {0, 0, 5, 5}, {8, 8, 9, 9}, {}, {0, 0, 9, 9}},
        {"empty operand is ignored by union", {0, 0, 0, 0}, {3, 3, 6, 6}, {}, {3, 3, 6, 6}},
        {"inverted is empty", {10, 10, 0, 0}, {2, 2, 4, 4}, {}, {2, 2, 4, 4}},
        {"contained", {0, 0, 100, 100}, {10, 10, 20, 20}, {10, 10, 20, 20}, {0, 0, 100, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Asked in both orders, since the overlap must not depend on which rectangle is the
        // receiver.
        EXPECT_EQ(c.a.intersected(c.b), c.intersection);
        EXPECT_EQ(c.b.intersected(c.a), c.intersection);
        EXPECT_EQ(c.a.united(c.b), c.unionRect);
        EXPECT_EQ(c.a.intersects(c.b), !c.intersection.isEmpty());
    }

    Rect r(10, 10, 0, 0);
    EXPECT_TRUE(r.isEmpty());
    r.normalize();
    EXPECT_EQ(r, Rect(0, 0, 10, 10));
    // Each side moves outwards, so the size grows by 4 and 6; deflating by the same amounts takes
    // that back before the shift.
    r.inflate(2, 3);
    EXPECT_EQ(r, Rect(-2, -3, 12, 13));
    r.deflate(2, 3);
    r.offset(5, -5);
    EXPECT_EQ(r, Rect(5, -5, 15, 5));
    r.moveTo(0, 0);
    EXPECT_EQ(r, Rect(0, 0, 10, 10));
}

TEST(ColorRef, RedInTheLowByte)
{
    struct Case
    {
        platform::ColorRef ref;
        QColor color;
    };
    const Case cases[] = {
        {0x0000FF, QColor(255, 0, 0)}, {0x00FF00, QColor(0, 255, 0)}, {0xFF0000, QColor(0, 0, 255)},
        {0x123456, QColor(0x56, 0x34, 0x12)}, {0, QColor(0, 0, 0)}, {0xFFFFFF, QColor(255, 255, 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(platform::colorFromRef(c.ref), c.color);
        EXPECT_EQ(platform::refFromColor(c.color), c.ref);
    }
    // The stored "-1" keeps the current colour.
    EXPECT_EQ(platform::colorFromRef(platform::ColorRef(-1), Qt::magenta), QColor(Qt::magenta));
    // The alpha of 40 is dropped, and an invalid QColor packs as black.
    EXPECT_EQ(platform::refFromColor(QColor(10, 20, 30, 40)), platform::refFromRgb(10, 20, 30));
    EXPECT_EQ(platform::refFromColor(QColor()), 0u);
}

} // namespace
