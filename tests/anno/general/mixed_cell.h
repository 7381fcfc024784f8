#pragma once

// The analyses and plans of the annotation families in one cell, as a clinician piles them up
// on a 2048 x 2048 radiograph shown in a 1600 x 1000 cell: 20 segmental spine analyses, 20
// sagittal alignments, 10 plateau levelling osteotomies, 10 tuberosity advancements, 20
// podiatry analyses and 50 ellipse fragments (130 in all), each family alone, and 200
// distances to compare with. The annotation family benchmarks paint it, and the tests that a
// repaint of it shows what it kept.
// Qt
#include <QPoint>
// std
#include <memory>
#include <utility>
#include <vector>
// Local
#include "anno/basic/anno_dist.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_type_registry.h"
#include "anno/spine/anno_sagittal_spine_alignment_analysis.h"
#include "anno/spine/anno_spine_analysis.h"
#include "platform/recording_graphics.h"
#include "view/cell/ui_instance_base.h"

namespace mixedcell {

inline constexpr int kImageSize = 2048;
inline const platform::Rect kWhole(0, 0, kImageSize, kImageSize);

enum Family { Distances, SpineAnalyses, SagittalAlignments, Osteotomies, Advancements, Podiatry, Fragments, All };
inline const char *const kNames[] = {"distances", "spine analyses",    "sagittal alignments", "TPLO plans",
                                     "TTA plans", "podiatry",          "ellipse fragments",   "all 130"};

// Places one annotation with a tool of the container, as the cell's mouse does: image points,
// the display showing the whole image at zoom 1 (image (x, y) at (x, height - y)), a paint
// after each move so that the placing previews put their label points.
class Placer {
public:
    explicit Placer(int tool)
    {
        m_container.GetViewData().DisplayRect = kWhole;
        m_container.GetViewData().ImageRect = kWhole;
        m_container.SetImageSizeInt(kImageSize, kImageSize);
        m_container.SetCreator(QStringLiteral("admin"));
        m_container.SetPixelSpacing(0.2f, 0.2f);
        m_container.SetTool(tool);
    }
    void click(QPoint p)
    {
        move(p);
        m_container.OnLButtonDown(at(p));
        m_container.OnLButtonUp(at(p));
    }
    void doubleClick(QPoint p) { m_container.OnLButtonDblClk(at(p)); }
    std::unique_ptr<CAnno> take()
    {
        const CAnno *placed = m_container.GetAnnotation(0);
        return placed ? CAnnoTypeRegistry::CloneOf(*placed) : nullptr;
    }

private:
    CellAnnotationHost::Mouse at(QPoint p) const
    {
        return {0, annogeometry::ImageToScreenPoint(p.x(), p.y(), kWhole, kWhole), kWhole, kWhole, nullptr};
    }
    void move(QPoint p)
    {
        m_container.OnMouseMove(at(p));
        platform::RecordingGraphics g;
        m_container.Draw(g, kWhole, kWhole);
    }
    CAnnoContainer m_container;
};

// The 30 landmarks of a foot, in click order (the podiatry tool's example).
inline std::vector<QPoint> footClicks()
{
    std::vector<QPoint> p;
    const auto axis = [&p](QPoint m1, QPoint m2) {
        p.insert(p.end(), {m1 - QPoint(20, 0), m1 + QPoint(20, 0), m2 - QPoint(20, 0), m2 + QPoint(20, 0)});
    };
    axis({300, 800}, {295, 720});
    axis({290, 680}, {265, 580});
    p.insert(p.end(), {{240, 525}, {255, 560}, {290, 545}});
    axis({265, 500}, {300, 300});
    p.insert(p.end(), {{280, 280}, {325, 290}});
    axis({320, 250}, {310, 150});
    p.push_back({330, 200});
    axis({400, 520}, {400, 300});
    p.insert(p.end(), {{430, 560}, {480, 300}, {470, 180}, {300, 120}});
    return p;
}

// One annotation of each kind, complete, at the image's lower left.
inline std::unique_ptr<CAnno> prototype(Family family)
{
    switch (family) {
    case Distances: {
        auto a = std::make_unique<CAnnoDist>();
        a->CopyPoints({{40, 40}, {120, 70}, {80, 80}, {130, 80}, {80, 68}, {130, 68}});
        a->SetLine(0x00FFFF, 2);
        return a;
    }
    case SpineAnalyses: {
        // Three vertebrae by their corners, named from T12.
        Placer placer(44);
        const std::vector<QPoint> corners = {{100, 300}, {160, 300}, {100, 260}, {160, 260}, {100, 250}, {160, 244},
                                             {100, 206}, {160, 196}, {100, 186}, {160, 180}, {100, 140}, {160, 128}};
        for (QPoint p : corners)
            placer.click(p);
        placer.doubleClick(corners.back());
        std::unique_ptr<CAnno> a = placer.take();
        if (auto *spine = dynamic_cast<CAnnoSpineAnalysis *>(a.get()))
            spine->SetFirstSpine(19);
        return a;
    }
    case SagittalAlignments: {
        auto a = std::make_unique<CAnnoSagittalSpineAlignmentAnalysis>();
        a->SetFont(QStringLiteral("Segoe UI"), 90, 0xFFFFFF);
        a->SetLine(0xFFFFFF, 2);
        a->SetPixelSpacing(0.5f, 0.5f);
        a->CopyPoints({{370, 70},  {330, 110}, {290, 70},  {390, 50},  {350, 90},  {310, 50},  {276, 157}, {324, 143},
                       {318, 301}, {366, 287}, {402, 589}, {450, 575}, {437, 709}, {485, 695}, {176, 400}});
        a->SetState(CAnno::StateIdle);
        a->SetShowSpineShape(1);
        return a;
    }
    case Osteotomies: {
        std::unique_ptr<CAnno> a = CAnnoTypeRegistry::Create(CAnno::AnnoTibialPlateauLevelingOsteotomy, AnnoListKind::Annotation);
        a->FromString(QStringLiteral("200|1|45123.5|admin|8|60|Segoe UI|16777215|2|16777215|1|0|1|1|5.0|-120.0|1|0|"
                                     "16777215|16777215|500|700|1100|805|800|200|800|950|1100|752|800|752|600|850|"
                                     "900|500|"));
        return a;
    }
    case Advancements: {
        std::unique_ptr<CAnno> a = CAnnoTypeRegistry::Create(CAnno::AnnoTibialTuberosityAdvancement, AnnoListKind::Annotation);
        a->FromString(QStringLiteral("201|0|45123.5|admin|13|60|Segoe UI|16777215|2|16777215|1|0|0|1|"
                                     "100|400|200|400|150|450|300|400|400|400|350|450|100|150|400|259|"
                                     "700|450|700|150|700|50|30|150|600|250|"));
        return a;
    }
    case Podiatry: {
        Placer placer(67);
        for (QPoint p : footClicks())
            placer.click(p);
        return placer.take();
    }
    case Fragments: {
        // A 300 x 300 ellipse moved 60 pixels and turned 15 degrees.
        std::unique_ptr<CAnno> a = CAnnoTypeRegistry::Create(CAnno::AnnoFragmentEllipse, AnnoListKind::Annotation);
        a->FromString(QStringLiteral("251|1|45123.5|admin|4|60|Segoe UI|16777215|2|16777215|15|"
                                     "20|100|320|100|20|400|320|400|80|100|380|100|80|400|380|400|-1|-1|"
                                     "20|100|320|100|20|400|320|400|"));
        return a;
    }
    case All:
        break;
    }
    return nullptr;
}

// The prototype again, every point moved by d (image pixels).
inline std::unique_ptr<CAnno> copyAt(const CAnno &prototype, QPoint d)
{
    std::unique_ptr<CAnno> a = CAnnoTypeRegistry::CloneOf(prototype);
    for (int i = 0; i < a->GetPointCount(); ++i) {
        QPoint *p = a->GetPoint(i);
        if (p->x() != -1 || p->y() != -1)
            *p += d;
    }
    a->SetState(CAnno::StateIdle);
    return a;
}

// count copies of a family spread over the image (rows of `columns`).
inline void addFamily(CAnnoContainer &c, Family family, int count)
{
    const std::unique_ptr<CAnno> first = prototype(family);
    if (!first)
        return;
    const int columns = family == Fragments ? 10 : family == Distances ? 20 : 5;
    const QPoint step = family == Osteotomies || family == Advancements ? QPoint(90, 90)
                      : family == Fragments                              ? QPoint(160, 300)
                      : family == Distances                              ? QPoint(95, 190)
                                                                         : QPoint(380, 450);
    for (int k = 0; k < count; ++k) {
        const QPoint d = family == Osteotomies || family == Advancements
            ? step * k
            : QPoint(step.x() * (k % columns), step.y() * (k / columns));
        c.AddAnnotation(copyAt(*first, d));
    }
}

// What a row of the paint benchmark puts in the cell.
inline void fill(CAnnoContainer &c, Family family)
{
    static const std::pair<Family, int> kCell[] = {{SpineAnalyses, 20}, {SagittalAlignments, 20}, {Osteotomies, 10},
                                                   {Advancements, 10},  {Podiatry, 20},           {Fragments, 50}};
    c.SetPixelSpacing(0.2f, 0.2f);
    if (family == Distances) {
        addFamily(c, Distances, 200);
        return;
    }
    for (const auto &[f, count] : kCell) {
        if (family == All || family == f)
            addFamily(c, f, count);
    }
}

} // namespace mixedcell
