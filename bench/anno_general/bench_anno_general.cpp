// The bone fragments and the stifle plans as a clinician plans with them: a repaint of a
// 1600 x 1000 cell holding five fragments of 400 x 400 pixels, each moved and turned, or a
// rotating saw and a moved advancement, all cut from the painted picture at every paint,
// should stay inside half a 60 Hz frame (8 ms); the lasso's first tracer call, made inside a
// paint while the button is held, inside 1 ms. At any zoom a cut reads only what the cell
// shows: a fragment at zoom 1 to 20 and a turning saw at zoom 16 should repaint within twice
// the time of the same cell without them, adding less than 20 MiB at the peak.
// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
// std
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
// glibc
#include <malloc.h>
// Under callgrind each lasso call of a row's first run is counted apart
// (scripts/lasso-move-instructions.sh reads the dumps): the counters are zeroed before the call
// and dumped after it, the dump named after the row and the call.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZAVRIX_CALLS_COUNTED 1
#endif
// Local
#include "offscreen_benchmarks.h"
#include "anno/core/anno_container.h"
#include "anno/general/anno_fragment_free.h"
#include "anno/general/anno_fragment_shapes.h"
#include "anno/general/fragment_tracer.h"
#include "anno/general/anno_tibial_plateau_leveling_osteotomy.h"
#include "anno/general/anno_tibial_tuberosity_advancement.h"
#include "platform/qpainter_graphics.h"
#include "../process_memory.h"

namespace {

using benchmemory::resetPeak;
using benchmemory::statusMiB;

// The rendered image the cell shows before its annotations.
QImage picture()
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int v = (x * 3 + y * 5) % 256;
            row[x] = qRgb(v, v, v);
        }
    }
    return image;
}

void RepaintFiveTurnedFragments(benchmark::State &state)
{
    const platform::Rect display(0, 0, 1600, 1000), image(0, 0, 1600, 1000);
    CAnnoContainer container;
    container.SetDisplayRect(display);
    container.SetImageRect(image);
    for (int i = 0; i < 5; ++i) {
        auto e = std::make_unique<CAnnoFragmentEllipse>();
        e->SetLine(0xFFFFFF, 2);
        const int x = 20 + i * 300, y = 100 + (i % 2) * 400;
        e->FromString(QStringLiteral("251|1|45123.5|admin|4|60|Segoe UI|16777215|2|16777215|%1|"
                                     "%2|%3|%4|%3|%2|%5|%4|%5|"
                                     "%6|%3|%7|%3|%6|%5|%7|%5|-1|-1|"
                                     "%2|%3|%4|%3|%2|%5|%4|%5|")
                          .arg(15 + 12 * i)
                          .arg(x)
                          .arg(y)
                          .arg(x + 400)
                          .arg(y + 400)
                          .arg(x + 60)
                          .arg(x + 460));
        container.AddAnnotation(std::move(e));
    }
    if (container.GetAnnotationCount() != 5) {
        state.SkipWithError("the fragments did not load");
        return;
    }
    const QImage rendered = picture();
    QImage frame(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        frame = rendered.copy();
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, display, image);
    }
    const auto *first = dynamic_cast<const CAnnoFragment *>(container.GetAnnotation(0));
    if (!first || first->GetCutPicture().size() != QSize(400, 400))
        state.SkipWithError("no 400 x 400 picture was cut");
}
BENCHMARK(RepaintFiveTurnedFragments)->Unit(benchmark::kMillisecond);

// A plateau levelling osteotomy turning its fragment in a saw of 300 pixels' radius, and a
// tuberosity advancement with its fragment moved (fitted over 90 half-degree trials), both cut
// anew from the painted picture at every paint.
void RepaintRotatingSawAndMovedAdvancement(benchmark::State &state)
{
    const platform::Rect display(0, 0, 1600, 1000), image(0, 0, 1600, 1000);
    CAnnoContainer container;
    container.SetDisplayRect(display);
    container.SetImageRect(image);
    auto plan = std::make_unique<CAnnoTibialPlateauLevelingOsteotomy>();
    plan->FromString(QStringLiteral("200|1|45123.5|admin|8|60|Segoe UI|16777215|2|16777215|1|0|1|1|5.0|-120.0|1|0|"
                                    "16777215|16777215|500|700|1100|805|800|200|800|950|1100|752|800|752|600|850|"
                                    "900|500|"));
    auto advancement = std::make_unique<CAnnoTibialTuberosityAdvancement>();
    advancement->FromString(QStringLiteral("201|0|45123.5|admin|13|60|Segoe UI|16777215|2|16777215|1|0|0|1|"
                                           "100|400|200|400|150|450|300|400|400|400|350|450|100|150|400|259|"
                                           "700|450|700|150|700|50|30|150|600|250|"));
    auto *p = dynamic_cast<CAnnoTibialPlateauLevelingOsteotomy *>(container.AddAnnotation(std::move(plan)));
    auto *a = dynamic_cast<CAnnoTibialTuberosityAdvancement *>(container.AddAnnotation(std::move(advancement)));
    if (!p || !a || !p->IsComplete() || !a->IsComplete()) {
        state.SkipWithError("the plans did not load complete");
        return;
    }
    const QImage rendered = picture();
    QImage frame(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        frame = rendered.copy();
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, display, image);
    }
    if (p->GetFragmentPicture().width() != 600 || a->GetFragmentPicture().isNull())
        state.SkipWithError("the fragments were not cut");
}
BENCHMARK(RepaintRotatingSawAndMovedAdvancement)->Unit(benchmark::kMillisecond);

// --- cuts at any zoom ---------------------------------------------------------------------

// A 512 x 512 image shown in a 1600 x 1000 cell at a zoom about its middle, as the cell shows
// it: the display rectangle is the cell's area at every zoom and the image rectangle the part
// of the image it shows (fitted by height at zoom 1). The cell paints that part scaled into
// its area, then the container.
struct ZoomedCell {
    const QImage picture = grey(QSize(512, 512));
    const platform::Rect display {0, 0, 1600, 1000};
    platform::Rect image;
    QImage frame {1600, 1000, QImage::Format_RGB32};
    CAnnoContainer container;

    explicit ZoomedCell(int zoom)
    {
        const int w = 819 / zoom, h = 512 / zoom;
        image = platform::Rect(256 - w / 2, 256 - h / 2, 256 - w / 2 + w, 256 - h / 2 + h);
        container.SetDisplayRect(display);
        container.SetImageRect(image);
    }
    void paint()
    {
        frame.fill(Qt::black);
        QPainter painter(&frame);
        // Image rows count upward: the part's top row on screen is its upper bound.
        painter.drawImage(QRectF(display.toQRect()), picture,
                          QRectF(image.left, 512 - image.bottom, image.width(), image.height()));
        platform::QPainterGraphics graphics(painter);
        container.Draw(graphics, display, image);
    }
    static QImage grey(QSize size)
    {
        QImage out(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const int v = (x * 3 + y * 5) % 256;
                row[x] = qRgb(v, v, v);
            }
        }
        return out;
    }
};

// Paints the cell; reports the growth of resident memory at the peak of the first paints.
void paintCell(benchmark::State &state, ZoomedCell &cell)
{
    malloc_trim(0);
    const double before = statusMiB("VmRSS:");
    resetPeak();
    for (int i = 0; i < 3; ++i)
        cell.paint();
    state.counters["peak_added_MiB"] = statusMiB("VmHWM:") - before;
    for (auto _ : state) {
        cell.paint();
        benchmark::DoNotOptimize(cell.frame.constBits());
    }
}

// A 300-pixel ellipse fragment about the image's middle, moved by 40 pixels and turned by 15
// degrees, at the zoom of the first argument; the second argument 0 paints the same cell
// without it.
void RepaintEllipseFragmentAtZoom(benchmark::State &state)
{
    ZoomedCell cell(int(state.range(0)));
    if (state.range(1) != 0) {
        auto e = std::make_unique<CAnnoFragmentEllipse>();
        e->SetLine(0xFFFFFF, 2);
        e->FromString(QStringLiteral("251|1|45123.5|admin|4|60|Segoe UI|16777215|2|16777215|15.0|"
                                     "106|106|406|106|106|406|406|406|"
                                     "146|106|446|106|146|406|446|406|-1|-1|"
                                     "106|106|406|106|106|406|406|406|"));
        cell.container.AddAnnotation(std::move(e));
        if (cell.container.GetAnnotationCount() != 1) {
            state.SkipWithError("the fragment did not load");
            return;
        }
    }
    paintCell(state, cell);
}
BENCHMARK(RepaintEllipseFragmentAtZoom)
    ->ArgsProduct({{1, 4, 16, 20}, {0, 1}})
    ->ArgNames({"zoom", "fragment"})
    ->Unit(benchmark::kMillisecond);

// A plateau levelling plan whose saw of about 110 image pixels turns its fragment, at zoom 16
// (second argument 0: the same cell without it).
void RepaintRotatingPlanAtZoom16(benchmark::State &state)
{
    ZoomedCell cell(16);
    if (state.range(0) != 0) {
        auto plan = std::make_unique<CAnnoTibialPlateauLevelingOsteotomy>();
        plan->FromString(QStringLiteral("200|1|45123.5|admin|8|60|Segoe UI|16777215|2|16777215|1|0|1|1|5.0|-120.0|1|"
                                        "0|16777215|16777215|160|300|360|330|250|100|250|380|250|207|250|316|200|"
                                        "240|300|200|"));
        auto *p = dynamic_cast<CAnnoTibialPlateauLevelingOsteotomy *>(cell.container.AddAnnotation(std::move(plan)));
        if (!p || !p->IsComplete()) {
            state.SkipWithError("the plan did not load complete");
            return;
        }
    }
    paintCell(state, cell);
}
BENCHMARK(RepaintRotatingPlanAtZoom16)->Arg(0)->Arg(1)->ArgName("plan")->Unit(benchmark::kMillisecond);

void FirstTracerCall(benchmark::State &state)
{
    // A display buffer of 1600 x 1000 with a slanted edge, the pointer 20 pixels beside it.
    std::vector<uint8_t> grey(1600 * 1000);
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 1600; ++c)
            grey[size_t(r * 1600 + c)] = uint8_t(c < 700 + r / 4 ? 60 : 180);
    const fragmenttracer::GreyView view(grey.data(), 1600, 1000, 1600);
    size_t points = 0;
    for (auto _ : state) {
        CAnnoFragmentLasso lasso;
        lasso.TraceEdge(QPoint(845, 500), view, 1600, 1000);
        points += size_t(lasso.GetPointCount());
    }
    if (points == 0)
        state.SkipWithError("the tracer found no edge");
}
BENCHMARK(FirstTracerCall)->Unit(benchmark::kMicrosecond);

// Counts the instructions of each call of a row's first run under callgrind, a dump a call.
class CallCounter {
public:
    explicit CallCounter(std::string row)
        : m_row(std::move(row))
    {
#ifdef ZAVRIX_CALLS_COUNTED
        static std::set<std::string> counted;
        m_on = RUNNING_ON_VALGRIND && counted.insert(m_row).second;
#endif
    }
    // Runs the call, counted apart as `what` the first time round.
    template<class Call> void operator()(const std::string &what, Call call)
    {
#ifdef ZAVRIX_CALLS_COUNTED
        if (m_on) {
            CALLGRIND_ZERO_STATS;
            call();
            const std::string name = m_row + " " + what;
            CALLGRIND_DUMP_STATS_AT(name.c_str());
            return;
        }
#endif
        call();
    }
    // The first run is over: later ones are not counted.
    void done()
    {
        m_on = false;
    }

private:
    std::string m_row;
    bool m_on = false;
};

void LassoRoundABoneInABurst(benchmark::State &state)
{
    // A display buffer of 1600 x 1000 with a bright disc of radius 300 on a textured ground; the
    // pointer goes once round it 20 px outside in 12 moves, of which the program reads the
    // ones given (X11 folds the rest): a few far jumps make the tracer go round the most edge
    // per call. The whole drag, from the press to the close at the release, whose steps should
    // each cost no more than a move.
    constexpr int kW = 1600, kH = 1000, kCx = 800, kCr = 500, kRadius = 300;
    std::vector<uint8_t> grey(size_t(kW) * kH);
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c)
            grey[size_t(r * kW + c)]
                = uint8_t((std::hypot(c - kCx, r - kCr) <= kRadius ? 170 : 70) + (c * 7 + r * 13) % 11);
    const fragmenttracer::GreyView view(grey.data(), kW, kH, kW);
    QImage buffer(grey.data(), kW, kH, kW, QImage::Format_Grayscale8);
    const auto pointerAt = [&](int move) {
        const double t = 2 * M_PI * move / 12;
        return QPoint(int(std::lround(kCx + (kRadius + 20) * std::cos(t))),
                      kH - int(std::lround(kCr - (kRadius + 20) * std::sin(t))));
    };
    const std::vector<int> arrived
        = state.range(0) ? std::vector<int> {5, 12} : std::vector<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    size_t points = 0;
    // The longest the interface thread waits on a move and on a step of the release, and the
    // release's time in all.
    double worstMove = 0, worstStep = 0, release = 0;
    const auto took = [](auto call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    CallCounter count("LassoRoundABoneInABurst/folded:" + std::to_string(state.range(0)));
    for (auto _ : state) {
        CAnnoFragmentLasso lasso;
        count("press", [&] { lasso.TraceEdge(pointerAt(0), view, kW, kH); });
        for (const int move : arrived)
            count("move " + std::to_string(move), [&] {
                worstMove = std::max(worstMove, took([&] { lasso.TraceEdge(pointerAt(move), view, kW, kH); }));
            });
        // The release in the steps the cell takes between events, each counted apart.
        const platform::Rect whole(0, 0, kW, kH);
        bool more = lasso.BeginRelease({}, &buffer, kW, kH, whole, whole);
        for (int step = 1; more; ++step)
            count("release step " + std::to_string(step), [&] {
                const double ms = took([&] { more = lasso.ReleaseStep(); });
                worstStep = std::max(worstStep, ms);
                release += ms;
            });
        count.done();
        points += size_t(lasso.GetPointCount());
    }
    state.counters["worst_move_ms"] = worstMove;
    state.counters["worst_release_step_ms"] = worstStep;
    state.counters["release_ms"] = release / double(std::max<qint64>(state.iterations(), 1));
    if (points / size_t(state.iterations()) < 1500)
        state.SkipWithError("the trace did not go round the disc");
}
BENCHMARK(LassoRoundABoneInABurst)->Arg(0)->Arg(1)->ArgName("folded")->Unit(benchmark::kMillisecond);

// --- one pointer move of the lasso -----------------------------------------------------------

// A bright disc of radius 300 (a bone) on a picture of 1600 x 1000 or 2000 x 2000, on flat or
// noisy ground (grey levels scattered by up to 40 over the disc and the ground alike).
struct LassoPicture {
    int w = 0;
    int h = 0;
    QPoint centre;
    std::vector<uint8_t> grey;
    static constexpr int kRadius = 300;

    LassoPicture(int size, bool noisy)
        : w(size == 0 ? 1600 : 2000)
        , h(size == 0 ? 1000 : 2000)
        , centre(w / 2, h / 2)
        , grey(size_t(w) * size_t(h))
    {
        quint32 seed = 12345;
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                int v = std::hypot(c - centre.x(), r - centre.y()) <= kRadius ? 170 : 70;
                if (noisy) {
                    seed = seed * 1664525u + 1013904223u;
                    v += int(seed >> 24) % 41 - 20;
                }
                grey[size_t(r) * size_t(w) + size_t(c)] = uint8_t(v);
            }
        }
    }
    // The image point (y up from the bottom edge) `reach` px from the centre at `degrees`,
    // anticlockwise on screen.
    QPoint at(double degrees, double reach) const
    {
        const double t = degrees * M_PI / 180;
        return QPoint(int(std::lround(centre.x() + reach * std::cos(t))),
                      h - int(std::lround(centre.y() - reach * std::sin(t))));
    }
};

// The moves of a drag after its press, one tracer call each, as the paints of the viewer make
// them: the pointer goes a quarter round the disc 20, 60 or 120 px outside its edge (first
// argument), or from 20 px outside goes straight away from it across the ground, 10 px a move
// (-1). Reports the mean and the worst move's time; the instructions of each move are counted
// under callgrind. A move should cost about the same wherever the pointer is.
void LassoMove(benchmark::State &state)
{
    const int offset = int(state.range(0));
    const LassoPicture picture(int(state.range(1)), state.range(2) != 0);
    const fragmenttracer::GreyView view(picture.grey.data(), picture.w, picture.h, picture.w);
    std::vector<QPoint> moves;
    constexpr int kMoves = 36;
    for (int i = 1; i <= kMoves; ++i) {
        if (offset > 0)
            moves.push_back(picture.at(90.0 * i / kMoves, LassoPicture::kRadius + offset));
        else
            moves.push_back(picture.at(0, LassoPicture::kRadius + 20 + 10 * i));
    }
    const QPoint press = picture.at(0, LassoPicture::kRadius + (offset > 0 ? offset : 20));
    double worst = 0, sum = 0;
    size_t count = 0, points = 0;
    CallCounter counter("LassoMove/outside:" + std::to_string(offset) + "/picture:" + std::to_string(state.range(1))
                        + "/noisy:" + std::to_string(state.range(2)));
    for (auto _ : state) {
        state.PauseTiming();
        CAnnoFragmentLasso lasso;
        lasso.TraceEdge(press, view, picture.w, picture.h);
        state.ResumeTiming();
        for (size_t i = 0; i < moves.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            counter("move " + std::to_string(i + 1), [&] { lasso.TraceEdge(moves[i], view, picture.w, picture.h); });
            const double took
                = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, took);
            sum += took;
            ++count;
        }
        counter.done();
        points += size_t(lasso.GetPointCount());
    }
    state.counters["mean_move_us"] = sum / double(std::max<size_t>(count, 1));
    state.counters["worst_move_us"] = worst;
    state.counters["points"] = double(points) / double(std::max<qint64>(state.iterations(), 1));
}
BENCHMARK(LassoMove)
    ->ArgsProduct({{20, 60, 120, -1}, {0, 1}, {0, 1}})
    ->ArgNames({"outside", "picture", "noisy"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
