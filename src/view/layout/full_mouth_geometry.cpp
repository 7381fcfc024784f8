/*
 * Turns a template number and a box into slot rectangles. FitBox cuts an area to the shape of the
 * hanging; TemplateRects then takes the cell sides from CellSizeFor and the gap from gapFor, puts
 * them in a Builder and lets dentalChart or sixAroundCentre place the cells. A rectangle's place
 * in the returned vector is its slot, so the order in the lists matters as much as the positions,
 * and their lengths must agree with SlotCount. Nothing is kept between calls.
 */
#include "view/layout/full_mouth_geometry.h"

// std
#include <algorithm>
#include <array>
#include <cstdlib>

namespace fullmouth {

namespace {

// The gap also marks the chart templates: CellSizeFor picks its width formula by testing it for
// zero.
int gapFor(int fullMouthTemplate)
{
    return fullMouthTemplate == 2 || fullMouthTemplate == 4 ? 4 : 0;
}

// Cells by their left/top corner: upright (P) cells are w x h, lying (L) ones h x w.
struct Builder {
    int w;
    int h;
    int g;

    platform::Rect P(int left, int top) const { return platform::Rect(left, top, left + w, top + h); }
    platform::Rect L(int left, int top) const { return platform::Rect(left, top, left + h, top + w); }
    // A cell of the same kind as `kind` right or left of x, at x's top.
    platform::Rect rightOf(const platform::Rect &x, bool upright) const
    {
        const int left = x.left + x.width() + g;
        return upright ? P(left, x.top) : L(left, x.top);
    }
    platform::Rect leftOf(const platform::Rect &x, bool upright) const
    {
        // The new cell's own width is taken off, w upright or h lying, whereas rightOf adds the
        // width of x; x may therefore be of the other kind.
        const int left = x.left - ((upright ? w : h) + g);
        return upright ? P(left, x.top) : L(left, x.top);
    }
};

std::vector<platform::Rect> sixAroundCentre(const Builder &b, const platform::Rect &box, int fullMouthTemplate)
{
    const QPoint c = box.center();
    const int g = b.g;
    // Three cells and two gaps are centred on c.x. With w 100, g 0 and a centre x of 500, A starts
    // at 350, B at 450 and C at 550, and the two rows meet at c.y.
    const platform::Rect A = b.P(int(c.x() - (b.w * 1.5 + g)), c.y() - b.h + g / 2);
    const platform::Rect B = b.rightOf(A, true);
    const platform::Rect C = b.rightOf(B, true);
    const platform::Rect D = b.P(A.left, A.top + b.h + g);
    const platform::Rect E = b.rightOf(D, true);
    const platform::Rect F = b.rightOf(E, true);

    const int L = box.left, T = box.top, R = box.right, Bm = box.bottom;
    const platform::Rect TL = b.L(L, T);
    const platform::Rect TR = b.L(R - b.h, T);
    const platform::Rect BL = b.L(L, Bm - b.w);
    const platform::Rect BR = b.L(R - b.h, Bm - b.w);
    const platform::Rect ML = b.L(L, c.y() - b.w / 2 + g / 2);
    const platform::Rect MR = b.L(R - b.h, c.y() - b.w / 2 + g / 2);

    // The same cells serve all three templates, but each has its own slot order: slot 1 is the
    // upper middle cell in templates 1 and 5 and the upper right one in template 3.
    switch (fullMouthTemplate) {
    case 1:
        return {B, C, A, D, E, F, TL, BR, TR, BL, ML, MR};
    case 3: {
        const platform::Rect MRleft = b.leftOf(MR, false);
        return {C,  B,  A,  D, E,  F,  b.leftOf(TR, false), TR, MR, MRleft, b.rightOf(TL, false), TL,
                b.leftOf(BR, false), BR, b.rightOf(BL, false), BL, b.rightOf(ML, false), ML};
    }
    case 5:
        return {B,
                A,
                C,
                E,
                D,
                F,
                b.L(c.x() - (g / 2 + b.h), T),
                b.rightOf(TL, false),
                TL,
                b.L(c.x() + g / 2, Bm - b.w),
                b.leftOf(BR, false),
                BR,
                b.L(c.x() + g / 2, T),
                b.leftOf(TR, false),
                TR,
                b.L(c.x() - (g / 2 + b.h), Bm - b.w),
                b.rightOf(BL, false),
                BL,
                b.rightOf(ML, false),
                ML,
                b.leftOf(MR, false),
                MR};
    default:
        return {};
    }
}

std::vector<platform::Rect> dentalChart(const Builder &b, const platform::Rect &box, bool cameras)
{
    const QPoint c = box.center();
    const int g = b.g, w = b.w, h = b.h;
    const int T = box.top, Bm = box.bottom;
    // Index 0 stays unused so that the indices are the slot numbers 1 to 16; the copy into out
    // skips it.
    std::array<platform::Rect, 17> S {};
    S[1] = b.P(c.x() - (w + g), T + g);
    S[2] = b.leftOf(S[1], true);
    S[3] = b.L(S[2].left - (h + g), S[2].bottom - w);
    // The middle pair stands half a long side further out than S[3]. With a centre x of 960, w
    // 185, h 262 and g 4, the left edges run S[1] 771, S[2] 582, S[3] 316, S[4] 185.
    S[4] = b.L(S[3].left - h / 2, c.y() - (w - g));
    S[5] = b.L(S[4].left, S[4].bottom + g);
    S[6] = b.L(S[3].left, Bm - (h + g));
    S[7] = b.P(S[3].left + h + g, S[6].top);
    S[8] = b.rightOf(S[7], true);
    // S[7] and S[8] come out exactly below S[2] and S[1], because S[3] was placed h + g left of
    // S[2].
    S[9] = b.rightOf(S[1], true);
    S[10] = b.rightOf(S[9], true);
    S[11] = b.L(S[10].right + g, S[10].bottom - w);
    S[12] = b.L(S[11].left + h / 2, S[4].top);
    S[13] = b.L(S[12].left, S[12].bottom + g);
    S[14] = b.L(S[12].left - h / 2, Bm - (h + g));
    S[15] = b.leftOf(S[14], true);
    S[16] = b.leftOf(S[15], true);
    std::vector<platform::Rect> out(S.begin() + 1, S.end());
    if (!cameras)
        return out;
    // Two camera columns share the space between the middle pairs, less seven gaps. With
    // S[4].right 447, S[12].left 1469 and g 4, cw is (1022 - 28) / 2 = 497.
    const int cw = (std::abs(S[4].right - S[12].left) - 7 * g) / 2;
    const int ch = (std::abs(S[1].bottom - S[8].top) - 7 * g) / 2;
    // K1 and K2 end at the right edge of S[1], K3 and K4 start at the left edge of S[9]; the rows
    // follow S[4] and S[5], so the gap g runs through both directions.
    const platform::Rect K1(S[1].right - cw, S[4].bottom - ch, S[1].right, S[4].bottom);
    const platform::Rect K2(K1.left, S[5].top, K1.left + cw, S[5].top + ch);
    const platform::Rect K3(S[9].left, K1.top, S[9].left + cw, K1.top + ch);
    const platform::Rect K4(K3.left, K2.top, K3.left + cw, K2.top + ch);
    out.insert(out.end(), {K1, K2, K3, K4});
    return out;
}

} // namespace

int SlotCount(int fullMouthTemplate)
{
    switch (fullMouthTemplate) {
    case 1:
        return 12;
    case 2:
        return 16;
    case 3:
        return 18;
    case 4:
        return 20;
    case 5:
        return 22;
    default:
        return 0;
    }
}

platform::Rect FitBox(const platform::Rect &area)
{
    platform::Rect box = area;
    box.deflate(5, 5);
    const int width = box.width();
    const int height = box.height();
    const int fitted = int(width * 0.5625);
    if (fitted < height) {
        // Halving drops an odd pixel. A 1000 x 1000 area becomes 990 x 990, fitted is 556, d is
        // 217 and the height left is 556; an odd difference would leave one pixel more.
        const int d = (height - fitted) / 2;
        box.top += d;
        box.bottom -= d;
    } else {
        const int d = (width - int(height * 1920.0 / 1080.0)) / 2;
        box.left += d;
        box.right -= d;
    }
    return box;
}

CellSize CellSizeFor(const platform::Rect &box, int fullMouthTemplate)
{
    const bool chart = gapFor(fullMouthTemplate) != 0;
    const int a = chart ? (box.width() - 70) / 10 : (box.width() - 60) / 8;
    const int b = (box.height() - 30) / 4;
    // A 1920 x 1080 box gives a = 1860 / 8 = 232, or 1850 / 10 = 185 for a chart, and b = 1050 / 4
    // = 262.
    return {std::min(a, b), std::max(a, b)};
}

std::vector<platform::Rect> TemplateRects(const platform::Rect &box, int fullMouthTemplate)
{
    if (SlotCount(fullMouthTemplate) == 0)
        return {};
    const CellSize size = CellSizeFor(box, fullMouthTemplate);
    // A box too small for any cell hangs nothing rather than cells of no or negative size.
    if (size.w < 1 || size.h < 1)
        return {};
    const Builder b {size.w, size.h, gapFor(fullMouthTemplate)};
    if (fullMouthTemplate == 2 || fullMouthTemplate == 4)
        return dentalChart(b, box, fullMouthTemplate == 4);
    return sixAroundCentre(b, box, fullMouthTemplate);
}

} // namespace fullmouth
