// The analyses and plans of the annotation families in one cell, as a clinician piles them up
// on a 2048 x 2048 radiograph shown in a 1600 x 1000 cell: 20 segmental spine analyses, 20
// sagittal alignments, 10 plateau levelling osteotomies, 10 tuberosity advancements, 20
// podiatry analyses and 50 ellipse fragments (130 in all), each family alone, and 200
// distances to compare with, all in one run so that the ratios mean something on a busy
// machine. A repaint of the cell does not render the image again (a paint after a hover or a
// selection). Aim: the 130 within twice the 200 distances, and each family within three times
// a distance per annotation. The hover rows hit-test one mouse move over 200 of one kind.
// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
#include <QImage>
#include <QPainter>
// std
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>
// Local
#include "offscreen_benchmarks.h"
#include "../view_cell/twelve_bit_image.h"
#include "app/image_layouts.h"
#include "model/instance_attribute_info.h"
#include "anno/basic/anno_basic_registration.h"
#include "anno/general/anno_general_registration.h"
#include "anno/limb/anno_limb_registration.h"
#include "anno/spine/anno_spine_registration.h"
#include "annotation_records.h"
#include "mixed_cell.h"
#include "platform/qpainter_graphics.h"
#include "platform/recording_graphics.h"
#include "view/cell/ui_instance_base.h"

namespace {

using namespace mixedcell;

// The measured steps apart from the set-up's, so that a profile of the benchmark can count
// them alone (callgrind --toggle-collect).
[[gnu::noinline]] void measuredRepaint(CUIInstanceBase &cell, QImage &frame)
{
    cell.Paint(frame);
}
[[gnu::noinline]] void measuredMove(CAnnoContainer &c, QPoint at, const platform::Rect &display)
{
    c.OnMouseMove({0, at, display, kWhole, nullptr});
}

// A cell of 1600 x 1000 showing the radiograph with a family's annotations (as many as the
// 130-annotation cell holds of it; 200 distances), or with nothing (-1), after the paints that
// make the pictures kept between paints.
class FilledCell {
public:
    explicit FilledCell(int row) : m_image(twelveBitImage(kImageSize)), m_frame(1600, 1000, QImage::Format_RGB32)
    {
        m_image->GetAttributeInfo()->objectKind = 1;
        m_container = dynamic_cast<CAnnoContainer *>(m_image->GetAnnoContainer());
        if (!m_container)
            return;
        if (row >= 0)
            fill(*m_container, Family(row));
        m_cell.GetDisplayStatus().windowFlag = 1;
        m_cell.resize(1600, 1000);
        m_cell.RecalcLayout();
        m_cell.AttachInstance(m_image.get());
        for (int i = 0; i < 4; ++i)
            m_cell.Paint(m_frame);
    }
    ~FilledCell()
    {
        if (m_container)
            m_cell.DetachInstance();
    }
    bool ready() const { return m_container != nullptr; }
    int annotations() const { return m_container->GetAnnotationCount(); }
    void repaint()
    {
        measuredRepaint(m_cell, m_frame);
        benchmark::DoNotOptimize(m_frame.constBits());
    }

private:
    std::unique_ptr<CInstance> m_image;
    CAnnoContainer *m_container = nullptr;
    CUIInstanceBase m_cell;
    QImage m_frame;
};

// A repaint of the cell with a family's annotations, or with nothing (-1).
void RepaintCell(benchmark::State &state)
{
    const int row = int(state.range(0));
    FilledCell cell(row);
    if (!cell.ready()) {
        state.SkipWithError("no container");
        return;
    }
    for (auto _ : state)
        cell.repaint();
    state.counters["annotations"] = double(cell.annotations());
    state.SetLabel(row >= 0 ? kNames[row] : "empty cell");
}
BENCHMARK(RepaintCell)->ArgName("family")->DenseRange(-1, int(All))->Unit(benchmark::kMillisecond);

// A family's repaint per annotation against a distance's, the empty cell's repaint taken off
// both: the three cells painted in turn within each iteration, so that a machine that slows
// down for a while slows all three alike, and the ratio of their medians kept (counter
// "ratio"; aim: under 3).
void PerAnnotationAgainstDistance(benchmark::State &state)
{
    const int row = int(state.range(0));
    FilledCell empty(-1), distances(Distances), family(row);
    if (!empty.ready() || !distances.ready() || !family.ready()) {
        state.SkipWithError("no container");
        return;
    }
    std::array<std::vector<double>, 3> times;
    FilledCell *const cells[] = {&empty, &distances, &family};
    for (auto _ : state) {
        for (size_t k = 0; k < 3; ++k) {
            const auto start = std::chrono::steady_clock::now();
            cells[k]->repaint();
            times[k].push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    const auto median = [](std::vector<double> &v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    if (times[0].empty())
        return;
    const double emptyUs = median(times[0]);
    const double distanceUs = (median(times[1]) - emptyUs) / distances.annotations();
    const double familyUs = (median(times[2]) - emptyUs) / family.annotations();
    state.counters["empty_us"] = emptyUs;
    state.counters["distance_us"] = distanceUs;
    state.counters["per_annotation_us"] = familyUs;
    state.counters["ratio"] = distanceUs > 0 ? familyUs / distanceUs : 0;
    state.SetLabel(kNames[row]);
}
BENCHMARK(PerAnnotationAgainstDistance)->ArgName("family")->DenseRange(int(SpineAnalyses), int(Fragments))->Unit(benchmark::kMillisecond);

// One mouse move with the button up over 200 annotations of one kind spread over the image,
// shown whole on a 1024 x 1024 display, after a paint (which lays out labels and panels).
void HoverOver200(benchmark::State &state)
{
    const Family family = Family(state.range(0));
    const platform::Rect display(0, 0, 1024, 1024);
    CAnnoContainer c;
    c.SetPixelSpacing(0.2f, 0.2f);
    const std::unique_ptr<CAnno> first = prototype(family);
    if (!first) {
        state.SkipWithError("no prototype");
        return;
    }
    for (int k = 0; k < 200; ++k)
        c.AddAnnotation(copyAt(*first, QPoint((k * 97) % 1500, (k * 61) % 1300)));
    {
        QImage frame(1024, 1024, QImage::Format_RGB32);
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        c.Draw(graphics, display, kWhole);
    }
    int i = 0;
    for (auto _ : state) {
        // A pointer wandering over the display, mostly between the annotations.
        const QPoint at((i * 37) % 1024, (i * 53) % 1024);
        measuredMove(c, at, display);
        benchmark::DoNotOptimize(c.GetCurrentTool());
        ++i;
    }
    state.SetLabel(kNames[family]);
}
BENCHMARK(HoverOver200)->ArgName("family")->DenseRange(0, int(Fragments))->Unit(benchmark::kMicrosecond);

// A record of 20,000 points of a type whose figure holds a few, as a review file written by
// another program or a fuzzer may hold it, read as the viewer reads a file's records, then a
// mouse move over it and a paint of the cell: what one hover over the image costs.
void HoverOverARecordOfManyPoints(benchmark::State &state)
{
    constexpr int kTypes[] = {CAnno::AnnoCardioThoracicRatio, CAnno::AnnoVertebralHeartScore,
                              CAnno::AnnoPercentCoverage};
    const int type = kTypes[state.range(0)];
    const platform::Rect display(0, 0, 1000, 1000);
    CAnnoContainer c;
    c.SetPixelSpacing(0.2f, 0.2f);
    c.LoadAnnotations(annorecords::recordOf(type, annorecords::spread(20000)) + u';');
    QImage frame(1000, 1000, QImage::Format_RGB32);
    int i = 0;
    for (auto _ : state) {
        measuredMove(c, QPoint((i * 37) % 1000, (i * 53) % 1000), display);
        frame.fill(Qt::black);
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        c.Draw(graphics, display, kWhole);
        ++i;
    }
    state.counters["taken"] = c.GetAnnotationCount();
    state.SetLabel(CAnnoTypeRegistry::Find(type) ? std::to_string(type) : "unregistered");
}
BENCHMARK(HoverOverARecordOfManyPoints)->ArgName("type")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A podiatry analysis of n points in its collecting state (as a record over its bound read by
// an older viewer, or a fuzzer's input): one paint numbers every point clear of the polyline
// through them. The points lie scattered over the image, so the polyline's segments are long and
// cross one another everywhere. Aim: the time per point ("per_point", seconds) the same at
// every size.
void NumberedAnchors(benchmark::State &state)
{
    const int n = int(state.range(0));
    const platform::Rect display(0, 0, 1000, 1000);
    CAnnoContainer c;
    std::unique_ptr<CAnno> a = CAnnoTypeRegistry::Create(CAnno::AnnoPodiatryAnalysis, AnnoListKind::Annotation);
    std::vector<QPoint> points;
    points.reserve(size_t(n));
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % kImageSize);
    };
    for (int i = 0; i < n; ++i) {
        const int x = next();
        points.emplace_back(x, next());
    }
    a->CopyPoints(points);
    a->SetState(CAnno::StateCollecting);
    c.AddAnnotation(std::move(a));
    QImage frame(1000, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        frame.fill(Qt::black);
        QPainter painter(&frame);
        platform::QPainterGraphics graphics(painter);
        c.Draw(graphics, display, kWhole);
    }
    state.counters["points"] = n;
    state.counters["per_point"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate
                                                                        | benchmark::Counter::kInvert);
}
BENCHMARK(NumberedAnchors)->ArgName("points")->Arg(331)->Arg(662)->Arg(2648)->Arg(20000)->Unit(benchmark::kMillisecond);

// A record as the records table's exercise paints it (tests/anno/general/annotation_records.h):
// the type's "most" row (its most points, or 303 where its points are unbounded, spread over the
// image, a fragment's outline crossing itself everywhere) in a 160 x 120 cell showing the whole
// 160 x 120 image; the distance, the reference, as drawn (its "exact" row). Each paint follows a
// move of the figure by a pixel, back and forth, as a drag makes them: nothing kept from the
// paint before serves it. Aim: a fragment of 303 points and the pelvis analysis within a frame
// (16 ms). Under callgrind, --toggle-collect='*measuredMoveAndPaint*' counts the paints alone.
[[gnu::noinline]] void measuredMoveAndPaint(CAnnoContainer &c, int by, const platform::Rect &cell)
{
    c.GetAnnotation(0)->OffsetPoints(by);
    annorecords::paint(c, cell, cell);
}

void PaintAfterAMoveInASmallCell(benchmark::State &state)
{
    const int type = int(state.range(0));
    QString record;
    for (const annorecords::Row &row : annorecords::rowsOf(type))
        if (row.name == (type == CAnno::AnnoDist ? "exact" : "most"))
            record = row.record;
    const platform::Rect cell(0, 0, annorecords::kWidth, annorecords::kHeight);
    CAnnoContainer c;
    c.SetDisplayRect(cell);
    c.SetImageRect(cell);
    c.SetImageSizeInt(annorecords::kWidth, annorecords::kHeight);
    c.LoadAnnotations(record + u';');
    if (c.GetAnnotationCount() != 1) {
        state.SkipWithError("the record did not load");
        return;
    }
    // The fonts and the first layout are set up before.
    annorecords::paint(c, cell, cell);
    int by = 1;
    for (auto _ : state) {
        measuredMoveAndPaint(c, by, cell);
        by = -by;
    }
    state.counters["points"] = double(c.GetAnnotation(0)->GetPointCount());
    state.SetLabel(type == CAnno::AnnoFragmentLasso ? "Lasso Fragment" : c.GetAnnotation(0)->GetOwnTypeName().toStdString());
}
BENCHMARK(PaintAfterAMoveInASmallCell)
    ->ArgName("type")
    ->Arg(CAnno::AnnoDist)
    ->Arg(CAnno::AnnoFragmentPolygon)
    ->Arg(CAnno::AnnoFragmentFreeDraw)
    ->Arg(CAnno::AnnoFragmentLasso)
    ->Arg(CAnno::AnnoPelvisAnalysis)
    ->Unit(benchmark::kMillisecond);

// The measured step of the distance rows apart, for callgrind --toggle-collect.
[[gnu::noinline]] void measuredZoomedRepaint(CUIInstanceBase &cell, QImage &frame, double zoom)
{
    if (zoom > 0)
        cell.SetZoom(zoom);
    cell.Paint(frame);
}

// n distances over the radiograph in a 1600 x 1000 cell that shows what a CT's cell shows
// besides: its corner texts, orientation markers and scale bar. A repaint at rest (nothing
// changed: what was kept is drawn), or after a zoom step of the wheel's 10 % (in and out in
// turn: every label is placed anew). The row of 0 is the cell alone; a distance's cost is the
// row's less that, over n. With one of them selected (the middle one), whose value takes its room
// before the others' at every paint.
void DistancesAtRestAndAtAZoomStep(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool zooming = state.range(1) != 0;
    const bool selected = state.range(2) != 0;
    std::unique_ptr<CInstance> image = twelveBitImage(kImageSize);
    _INSTANCE_ATTRIBUTE_INFO_ *record = image->GetAttributeInfo();
    record->objectKind = 1;
    record->pixelSpacing[0] = record->pixelSpacing[1] = 0.2;
    const double axial[6] = {1, 0, 0, 0, 1, 0};
    std::copy(axial, axial + 6, record->imageOrientation);
    const auto text = [](std::uint32_t tag, const QString &value) { return IMAGE_TEXT {tag, QString(), value}; };
    record->displayTexts(0) = {text(0x00100010, QStringLiteral("DOE JANE")), text(0x00101010, QStringLiteral("Age 063Y")),
                               text(0x00100040, QStringLiteral("Sex F")), text(0x00100020, QStringLiteral("ID 0042137")),
                               text(0x00080023, QStringLiteral("CD 2024-03-01")), text(0x00080033, QStringLiteral("CT 11:30:08")),
                               text(0x00185100, QStringLiteral("PP FFS"))};
    record->displayTexts(1) = {text(0x00201041, QStringLiteral("SL -77.20")), text(0x00180050, QStringLiteral("ST 5.00")),
                               text(0x00180088, QStringLiteral("SP 5.00")), text(0x00181120, QStringLiteral("GT 0.00")),
                               text(0x00180094, QStringLiteral("PR 100.00")), text(0x00181150, QStringLiteral("ET 1000")),
                               text(0x00180060, QStringLiteral("KVP 120.00")), text(0x00181152, QStringLiteral("MAS 240"))};
    record->displayTexts(2) = {text(0x00080080, QStringLiteral("General Hospital")),
                               text(0x00081090, QStringLiteral("Scanner 64")), text(0x00200011, QStringLiteral("Srs 2")),
                               text(0x00200013, QStringLiteral("Img 1"))};
    record->displayTexts(3) = {text(pseudo_tag::WindowCenter, QString::number(pseudo_tag::WindowCenter)),
                               text(pseudo_tag::WindowWidth, QString::number(pseudo_tag::WindowWidth)),
                               text(pseudo_tag::DisplayZoom, QString::number(pseudo_tag::DisplayZoom))};
    auto *container = dynamic_cast<CAnnoContainer *>(image->GetAnnoContainer());
    if (!container) {
        state.SkipWithError("no container");
        return;
    }
    container->SetPixelSpacing(0.2f, 0.2f);
    // A square grid over the image, as dense as n asks.
    const std::unique_ptr<CAnno> first = prototype(Distances);
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(n)))));
    const int step = (kImageSize - 200) / columns;
    for (int k = 0; k < n; ++k)
        container->AddAnnotation(copyAt(*first, QPoint(step * (k % columns), step * (k / columns))));
    if (selected && n > 0)
        container->GetAnnotation(n / 2)->SetSelected(true);
    CUIInstanceBase cell;
    cell.GetDisplayStatus().windowFlag = 1;
    cell.resize(1600, 1000);
    cell.RecalcLayout();
    cell.AttachInstance(image.get());
    QImage frame(1600, 1000, QImage::Format_RGB32);
    const double fit = cell.GetDisplayStatus().zoomFactor;
    for (int i = 0; i < 4; ++i)
        cell.Paint(frame);
    int i = 0;
    for (auto _ : state) {
        measuredZoomedRepaint(cell, frame, zooming ? fit * (i % 2 ? 1.0 : 1.1) : 0);
        benchmark::DoNotOptimize(frame.constBits());
        ++i;
    }
    state.counters["distances"] = n;
    cell.DetachInstance();
}
BENCHMARK(DistancesAtRestAndAtAZoomStep)
    ->ArgNames({"distances", "zoom_step", "selected"})
    ->ArgsProduct({{0, 1, 10, 100, 1000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, [] {
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
        RegisterSpineAnnotations();
        RegisterLimbAnnotations();
        RegisterGeneralAnnotations();
    });
}
