// The mapping between image and screen gives the same pixels on every processor. This file is
// built twice: into test_anno_core, and into test_anno_core_fused beside a copy of the mapping
// compiled for processors that fuse a multiply and an add into one instruction (x86-64 with FMA
// here, as every aarch64 does), where a fused a*b+c, rounded once, can land one last bit below
// a whole pixel that the product and the sum, each rounded, reach; truncated, the point moves by
// a pixel and a value printed from it changes.
#include "anno/core/anno_geometry.h"

// GoogleTest
#include <gtest/gtest.h>

using namespace annogeometry;
using platform::Rect;

// A 1200 x 800 image shown whole in display rectangles of a few sizes. Each point lies, by exact
// arithmetic, on a whole pixel of the other side; expected values worked out by hand.
TEST(AnnoGeometry, APointOnAPixelsEdgeMapsToThatPixelOnEveryProcessor)
{
#if defined(ZAVRIX_GEOMETRY_FUSED) && defined(__x86_64__)
    if (!__builtin_cpu_supports("fma"))
        GTEST_SKIP() << "the mapping is compiled for fused multiply-adds, which this processor lacks";
#endif
    const Rect I(0, 0, 1200, 800);
    const struct {
        const char *name;
        bool toImage; // a screen point to the image, or an image point to the screen
        Rect D;
        QPoint from, to;
    } rows[] = {
        // y: 800 - 195 * 800 / 300
        {"at 3/8 size, screen row 195", true, {0, 0, 450, 300}, {150, 195}, {400, 280}},
        // y: 800 - 234 * 800 / 360
        {"at 9/20 size, screen row 234", true, {0, 0, 540, 360}, {270, 234}, {600, 280}},
        // y: 320 - 640 * 320 / 800
        {"at 2/5 size, image row 640", false, {0, 0, 480, 320}, {600, 640}, {240, 64}},
        // y: 480 - 430 * 480 / 800
        {"at 3/5 size, image row 430", false, {0, 0, 720, 480}, {300, 430}, {180, 222}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QPoint mapped = r.toImage ? ScreenToImagePoint(r.from.x(), r.from.y(), r.D, I)
                                        : ImageToScreenPoint(r.from.x(), r.from.y(), r.D, I);
        EXPECT_EQ(mapped, r.to) << "mapped to " << mapped.x() << "," << mapped.y();
    }
}
