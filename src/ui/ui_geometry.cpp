/*
 * Works out where captions, buttons, boxes, notices and tooltips stand, and which part of a frame
 * a point hits, from the numbers passed in; nothing is kept between calls. One result can serve as
 * input to the next call: the left edge from LayoutCaptionButtons bounds the title in
 * FlatCaptionTextRect. NoticeBoxPlace builds on NoticeBoxPos, which adds the slide from
 * NoticeSlide. Integer divisions drop their remainder, so regrouping a formula can shift a result
 * by pixels.
 */
#include "ui/ui_geometry.h"

// std
#include <algorithm>
// Local
#include "ui/window_codes.h"

using platform::Rect;

int CaptionHeightForText(int boldTextHeight)
{
    const int base = 22;
    return boldTextHeight > base ? base + 2 * (boldTextHeight - base) : base;
}

Rect CaptionBarRect(const Rect &client, int marginX, int marginY, int captionHeight)
{
    // The bottom counts from client.top, not from the margin: captionHeight 22 with marginY 3
    // leaves a bar 19 high.
    return Rect(client.left + marginX, client.top + marginY, client.right - marginX, client.top + captionHeight);
}

QPoint CaptionCloseButtonPos(const Rect &client, const Rect &caption, QSize button, int marginX, int marginY)
{
    const int h = caption.height();
    return QPoint(client.right - button.width() - marginX, h / 2 + marginY - button.height() / 2);
}

int FlatCaptionHeight(int cyCaption)
{
    return cyCaption > 20 ? cyCaption + 1 : 22;
}

CaptionButtonLayout LayoutCaptionButtons(const Rect &caption, int buttonSize, bool minimizeBox, bool maximizeBox,
                                         bool zoomed)
{
    CaptionButtonLayout layout;
    const int height = caption.height();
    const int b = std::min(buttonSize, height - 2);
    const int y = std::max(0, (height - b) / 2);
    int x = caption.right;
    // From the right, close first, which has no condition. A skipped button leaves x alone: with
    // right 200, b 20 and no maximise box, close is 180 to 200, minimise 160 to 180, and left is
    // 160.
    for (int i = 2; i >= 0; --i) {
        if ((i == 1 && !maximizeBox) || (i == 0 && !minimizeBox))
            continue;
        layout.rects[i] = Rect(x - b, caption.top + y, x, caption.top + y + b);
        x -= b;
    }
    layout.maximizeCommand = zoomed ? SC_RESTORE : SC_MAXIMIZE;
    layout.left = x;
    return layout;
}

Rect FlatCaptionTextRect(const Rect &caption, int buttonsLeft)
{
    Rect r = caption;
    r.right = buttonsLeft - 2;
    r.left += caption.height() / 3;
    return r;
}

int HitTestFrame(const FrameHitTest &f, QPoint p)
{
    if (!f.captionShown)
        return f.window.contains(p) ? HTCLIENT : HTNOWHERE;
    const Rect &w = f.window;
    if (!w.contains(p))
        return HTNOWHERE;
    const int e = f.border;
    // The band is tested before the sizing zones and wins where they overlap. With border 4,
    // corner 16 and a 22-pixel caption, the point 10, 10 from the top left is caption, while 2, 10
    // sizes the corner.
    const Rect caption(w.left + e, w.top + e, w.right - e, w.top + e + f.captionHeight);
    if (caption.contains(p)) {
        if (f.captionOnly)
            return HTCAPTION;
        for (const Rect &button : f.buttons)
            if (button.contains(p))
                return HTCLIENT;
        return HTCAPTION;
    }
    if (!f.resizable)
        return HTCLIENT;

    const int cx = f.corner.width();
    const int cy = f.corner.height();
    struct Zone {
        Rect rect;
        int code;
    };
    // Tested in this order; the first that holds the point answers.
    const Zone zones[] = {
        {Rect(w.left, w.top, w.left + cx, w.top + cy), HTTOPLEFT},
        {Rect(w.left + cx, w.top, w.right - cx, w.top + e), HTTOP},
        {Rect(w.right - cx, w.top, w.right, w.top + cy), HTTOPRIGHT},
        {Rect(w.right - e, w.top + cy, w.right, w.bottom - cy), HTRIGHT},
        {Rect(w.right - cx, w.bottom - cy, w.right, w.bottom), HTBOTTOMRIGHT},
        {Rect(w.left + cx, w.bottom - e, w.right - cx, w.bottom), HTBOTTOM},
        {Rect(w.left, w.bottom - cy, w.left + cx, w.bottom), HTBOTTOMLEFT},
        {Rect(w.left, w.top + cy, w.left + e, w.bottom - cy), HTLEFT},
    };
    for (const Zone &zone : zones) {
        if (zone.rect.contains(p))
            return f.zoomed ? HTNOWHERE : zone.code;
    }
    return HTCLIENT;
}

int MessageLineCount(const QString &text)
{
    return 1 + int(text.count(QLatin1Char('\n')));
}

// The factor drops past 200, so the width does too: a text of 200 gives 300, one of 201 gives 241.
QSize MessageBoxSize(int textWidth, int lineHeight, int lineCount, int buttonCount, int captionHeight)
{
    // Single-precision products, truncated, as the boxes have always been sized.
    int width = textWidth <= 200 ? int(float(textWidth) * 1.5f) : int(float(textWidth) * 1.2f);
    // Three buttons of the 80-pixel minimum need 300 pixels to stay inside the box.
    width = std::max(width, buttonCount >= 3 ? 300 : 200);
    const int textHeight = lineHeight * lineCount;
    const int height = std::max(3 * captionHeight + 2 * textHeight, 135);
    return QSize(width, height);
}

std::vector<Rect> MessageBoxButtonRects(QSize client, int n, int captionHeight)
{
    std::vector<Rect> rects;
    if (n <= 0)
        return rects;
    const int gap = 5;
    const int h = captionHeight;
    // The share is a third whatever n is: three buttons in a width of 400 get (280 + 15) / 3 = 98,
    // in 300 they get 75, raised to 80.
    const int w = std::max(80, (int(float(client.width()) * 0.7f) + gap * n) / 3);
    int left = client.width() - gap - n * w - (n - 1) * gap;
    const int top = client.height() - captionHeight - captionHeight / 2;
    for (int i = 0; i < n; ++i) {
        rects.emplace_back(left, top, left + w, top + h);
        left += w + gap;
    }
    return rects;
}

int StepLineEnd(const Rect &area, int step, int count)
{
    if (count <= 0)
        return area.left;
    if (step + 1 >= count)
        return area.right;
    // The last step takes up the remainder: a width of 100 in 3 steps ends at 33, 66 and 100.
    return area.left + (step + 1) * (area.width() / count);
}

QSize NoticeBoxSize(double measuredTextWidth, float fontSize)
{
    return QSize(int(measuredTextWidth * 2 + 2), int(fontSize / 12.0f * 42.0f));
}

int NoticeSlide(QSize box, int step, int steps)
{
    // A box 42 high in 10 steps moves 4 a step, from 40 down to 0; one lower than steps does not
    // slide.
    return steps > 0 ? (box.height() / steps) * (steps - step) : 0;
}

QPoint NoticeBoxPos(const Rect &owner, QSize box, int step, int steps)
{
    const int x = owner.left + owner.width() / 2 - box.width() / 2;
    const int y = owner.top + owner.height() / 2 - box.height() / 2;
    return QPoint(x, y + NoticeSlide(box, step, steps));
}

QPoint NoticeBoxPlace(const Rect &owner, QSize box, const std::vector<QRect> &keepOff)
{
    const QPoint centre = NoticeBoxPos(owner, box, 1, 1);
    if (keepOff.empty() || box.isEmpty())
        return centre;
    // Overlapping rects of keepOff are added up separately, so a spot under two of them weighs
    // double.
    const auto covered = [&](QPoint at) {
        const QRect place(at, box);
        qint64 area = 0;
        for (const QRect &kept : keepOff) {
            const QRect both = place.intersected(kept);
            if (!both.isEmpty())
                area += qint64(both.width()) * both.height();
        }
        return area;
    };
    // Centred across the owner first, outwards from the middle, below first (the notice slides
    // up into its place); then at its left and its right.
    const int step = std::max(1, box.height() / 2);
    // 0 when the box is taller than the owner, which leaves the middle row only. An owner of 400
    // and a box of 42 give rows 0, 21 and so on to 168, then 179, the edge.
    const int reach = std::max(0, (owner.height() - box.height()) / 2);
    std::vector<int> columns = {centre.x()};
    for (const int x : {owner.left, owner.right - box.width()})
        if (box.width() < owner.width() && std::find(columns.begin(), columns.end(), x) == columns.end())
            columns.push_back(x);
    QPoint best = centre;
    qint64 least = covered(centre);
    std::vector<int> outs;
    for (int out = 0; out < reach; out += step)
        outs.push_back(out);
    outs.push_back(reach);
    for (const int x : columns) {
        for (const int out : outs) {
            for (const int dy : {out, -out}) {
                if (least == 0)
                    return best;
                const QPoint at(x, centre.y() + dy);
                const qint64 area = covered(at);
                // Strictly less, so that of equal places the one tried first stays.
                if (area < least) {
                    least = area;
                    best = at;
                }
                if (out == 0)
                    break;
            }
        }
    }
    return best;
}

int NoticeAlpha(int step, int steps)
{
    if (steps <= 0)
        return 240;
    // Integer steps can end short of 240: 7 steps add 34 each and reach 238.
    return std::min(240, (240 / steps) * step);
}

// A child cuts its columns down to its own height, so two children stacked in the same columns
// would cut each other away; columns without a child stay whole.
QRegion WindowRegionOf(const Rect &client, const std::vector<Rect> &children)
{
    QRegion region(client.toQRect());
    for (const Rect &child : children) {
        if (child.isEmpty())
            continue;
        const int left = std::max(child.left, client.left);
        const int right = std::min(child.right, client.right);
        if (right <= left)
            continue;
        if (child.top > client.top)
            region -= QRegion(Rect(left, client.top, right, child.top).toQRect());
        if (child.bottom < client.bottom)
            region -= QRegion(Rect(left, child.bottom, right, client.bottom).toQRect());
    }
    return region;
}

ToolTipPlacement PlaceToolTip(QPoint start, QSize size, QPoint cursor, int cursorHeight, const Rect &work,
                              bool explicitLocation, std::optional<int> ribbonTop)
{
    ToolTipPlacement out;
    out.pos = start;
    out.moved = explicitLocation;
    const int cx = size.width();
    const int cy = size.height();
    // Room is needed both under the cursor and at the start place. With bottom 1040, cursor y
    // 1010, cursor height 20 and a tip 30 high, 1060 is too low and y becomes 979.
    if (std::max(cursor.y() + cy + cursorHeight, out.pos.y() + cy + 2) > work.bottom) {
        out.pos.setY(explicitLocation && ribbonTop ? *ribbonTop - cy : cursor.y() - cy - 1);
        out.moved = true;
    }
    if (out.pos.x() + cx + 2 > work.right) {
        // Must follow the vertical step, which may set moved: a moved tip goes left of the cursor,
        // an unmoved one just inside the edge (right 1920 and width 100 give 1819).
        out.pos.setX(out.moved ? cursor.x() - cx - 1 : work.right - cx - 1);
        out.moved = true;
    }
    return out;
}
