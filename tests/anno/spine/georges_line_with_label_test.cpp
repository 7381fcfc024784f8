// George's line with labels: four short lines along the back of the vertebrae; the gaps from
// the end of one to the start of the next are 5, 0 and 10 image pixels (3-4-5 and 6-8-10
// triangles), 2.50, 0.00 and 5.00 mm at 0.5 mm a pixel.
// std
#include <functional>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_command.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/spine/anno_georges_line_with_label.h"
#include "label_clearance.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"
#include "spine_test_support.h"
#include "view/cell/anno_property_data.h"
#include "view/cell/ui_instance_base.h"

namespace {

constexpr int kGeorgesWithLabelCode = 56; // the cell's code of tool 46

const std::vector<QPoint> kEnds = {{100, 400}, {100, 360}, {103, 356}, {103, 316},
                                   {103, 316}, {103, 276}, {109, 268}, {109, 228}};

CAnnoGeorgesLineWithLabel *georgesOf(spinetest::Cell &cell)
{
    return dynamic_cast<CAnnoGeorgesLineWithLabel *>(cell.annotations()->GetAnnotation(0));
}

// A line of the ends given, as a 512-pixel-wide image gives it.
std::unique_ptr<CAnnoGeorgesLineWithLabel> lineOf(const std::vector<QPoint> &ends, float spacing)
{
    auto line = std::make_unique<CAnnoGeorgesLineWithLabel>();
    line->SetImageWidth(512);
    line->SetPixelSpacing(spacing, spacing);
    for (const QPoint &p : ends)
        line->AddImagePoint(p.x(), p.y());
    line->SetState(CAnno::StateIdle);
    return line;
}

QStringList drawnTexts(CAnnoGeorgesLineWithLabel &line, const platform::Rect &display, const platform::Rect &image)
{
    platform::RecordingGraphics g;
    line.Draw(g, display, image);
    return g.texts();
}

} // namespace

TEST(GeorgesLineWithLabel, GapsAndDiscLabelsInACell)
{
    spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    cell.selectTool(kGeorgesWithLabelCode);
    cell.annotations()->GetPropertyData().FirstVertebra = 39; // the disc "T1-T2"
    cell.clicks(kEnds);
    cell.doubleClick(kEnds.back());
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
    CAnnoGeorgesLineWithLabel *line = georgesOf(cell);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetLineCount(), 4);
    EXPECT_TRUE(line->GetLabelsOnLeft()); // the first click lay left of column 256
    EXPECT_EQ(cell.texts(), (QStringList {"2.50 mm", "0.00 mm", "5.00 mm", "T1-T2", "T2-T3", "T3-T4"}));
}

// Lines 100 pixels in from the image's edge leave no room beside them for a gap label: every
// label still stands clear of the lines, their ends and the other labels, on the image.
TEST(GeorgesLineWithLabel, LabelsStandApartOnTheImage)
{
    struct Case {
        const char *name;
        bool mirrored; // the lines as far in from the right edge, their labels on the right
        int firstLevel;
        QStringList texts;
    };
    const std::vector<Case> cases = {
        {"discs on the left", false, 39, {"2.50 mm", "0.00 mm", "5.00 mm", "T1-T2", "T2-T3", "T3-T4"}},
        {"vertebrae on the left", false, 8, {"2.50 mm", "0.00 mm", "5.00 mm", "T1", "T2", "T3", "T4"}},
        {"discs on the right", true, 39, {"2.50 mm", "0.00 mm", "5.00 mm", "T1-T2", "T2-T3", "T3-T4"}},
        {"vertebrae on the right", true, 26, {"2.50 mm", "0.00 mm", "5.00 mm", "S1", "S2", "S3", "S4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
        ASSERT_TRUE(cell.ok());
        // The room beside the lines alone: a value keeps off the scale bar at the cell's right
        // edge as well, away from its name's row (CellPlacement tests).
        cell.cell()->GetDisplayStatus().showScaleBar = 0;
        cell.selectTool(kGeorgesWithLabelCode);
        cell.annotations()->GetPropertyData().FirstVertebra = c.firstLevel;
        std::vector<QPoint> ends = kEnds;
        if (c.mirrored)
            for (QPoint &p : ends)
                p.setX(511 - p.x());
        cell.clicks(ends);
        cell.doubleClick(ends.back());
        ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
        EXPECT_EQ(georgesOf(cell)->GetLabelsOnLeft(), !c.mirrored);
        EXPECT_EQ(cell.labelFaultsOffLines(), "");
        const CUIInstanceDisplayStatus &s = cell.cell()->GetDisplayStatus();
        platform::RecordingGraphics drawn(&platform::QtTextMeasurer::instance());
        cell.annotations()->Draw(drawn, s.imageArea, s.imageRect);
        EXPECT_EQ(drawn.texts(), c.texts);
        const QRectF picture(cell.screen({0, 511}), cell.screen({511, 0}));
        for (const QRectF &text : labelclearance::read(drawn.primitives()).texts)
            EXPECT_TRUE(picture.normalized().contains(text)) << labelclearance::describe(text).toStdString();
        // A vertebra's name level with its line's middle, a disc's on the row of its gap's value.
        const bool discs = c.firstLevel > 30;
        std::vector<QRectF> values;
        int named = 0;
        for (const platform::Primitive &p : drawn.primitives()) {
            if (p.kind != platform::Primitive::Kind::Text)
                continue;
            if (p.text.endsWith(QStringLiteral(" mm"))) {
                values.push_back(p.layout.bounds);
                continue;
            }
            const int k = named++;
            const double level = discs
                ? values.at(size_t(k)).center().y()
                : (cell.screen(ends[size_t(2 * k)]).y() + cell.screen(ends[size_t(2 * k + 1)]).y()) / 2.0;
            EXPECT_LE(std::abs(p.layout.bounds.center().y() - level), p.layout.bounds.height() / (discs ? 2 : 1))
                << p.text.toStdString();
        }
        EXPECT_EQ(named, discs ? 3 : 4);
    }
}

TEST(GeorgesLineWithLabel, GapsWithoutSpacingAreImagePixelsAtAnyZoom)
{
    const auto line = lineOf(kEnds, 0);
    const platform::Rect image(0, 0, 512, 512);
    const QStringList gaps = {"5 pt", "0 pt", "10 pt"};
    EXPECT_EQ(drawnTexts(*line, platform::Rect(0, 0, 512, 512), image), gaps);
    EXPECT_EQ(drawnTexts(*line, platform::Rect(0, 0, 1024, 1024), image), gaps);
    EXPECT_EQ(drawnTexts(*line, platform::Rect(-300, -700, 724, 324), image), gaps);
}

TEST(GeorgesLineWithLabel, VertebraLabelsStopAfterS5)
{
    const auto line = lineOf(kEnds, 0.5f);
    line->SetFirstSpine(29); // S4
    const QStringList texts = drawnTexts(*line, platform::Rect(0, 0, 512, 512), platform::Rect(0, 0, 512, 512));
    EXPECT_EQ(texts, (QStringList {"2.50 mm", "0.00 mm", "5.00 mm", "S4", "S5", ""}));
    EXPECT_FALSE(line->GetLabelBox(1).isEmpty());
    EXPECT_TRUE(line->GetLabelBox(3).isEmpty());
    // The same names through the container's command.
    EXPECT_EQ(line->RunCommand(AnnoCommand::GetFirstSpine, {}), 29);
    EXPECT_EQ(line->RunCommand(AnnoCommand::GetIncludeC8, {}), 0);
}

TEST(GeorgesLineWithLabel, OneLineHasItsLabelBesideItsMiddle)
{
    const auto line = lineOf({{100, 400}, {100, 360}}, 0.5f);
    line->SetFirstSpine(8);
    const platform::Rect r(0, 0, 512, 512);
    EXPECT_EQ(drawnTexts(*line, r, r), QStringList {"T1"});
    // No gap gave the labels an offset: the first paint takes the label off the line, to the
    // labels' side, and the record keeps it there.
    EXPECT_EQ(line->GetPoints()[3].y(), 380);
    EXPECT_LT(line->GetPoints()[3].x(), 100);
    EXPECT_EQ(labelclearance::faultsOffItsStrokes(*line, r, r).join('\n').toStdString(), "");
    const QPoint placed = line->GetPoints()[3];
    drawnTexts(*line, platform::Rect(0, 0, 1024, 1024), r);
    EXPECT_EQ(line->GetPoints()[3], placed);
    EXPECT_TRUE(line->GetGapBox(0).isEmpty());
}

TEST(GeorgesLineWithLabel, DraggingAnEndMovesItsGapLabelByHalf)
{
    spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    cell.selectTool(kGeorgesWithLabelCode);
    cell.annotations()->GetPropertyData().FirstVertebra = 39;
    cell.clicks(kEnds);
    cell.doubleClick(kEnds.back());
    CAnnoGeorgesLineWithLabel *line = georgesOf(cell);
    ASSERT_NE(line, nullptr);
    cell.labelFaults(); // a paint lays the labels out before the user takes one
    cell.selectTool(0);
    const QPoint label = line->GetPoints()[6];
    // The end of line 1 is point 5; the label of the gap after it point 6.
    cell.drag({103, 316}, {113, 322});
    EXPECT_EQ(line->GetPoints()[5], QPoint(113, 322));
    EXPECT_EQ(line->GetPoints()[6], label + QPoint(5, 3));
    EXPECT_EQ(line->GetPoints()[4], QPoint(103, 356)); // the start of line 1 stays
    EXPECT_EQ(line->GetPoints()[8], QPoint(103, 316)); // and line 2 too
}

// The user drags the first gap's label onto the first line on purpose: whatever comes after (a
// line added, a level chosen, another zoom, the record read again and a level chosen then),
// the label stays where the user left it, in the record and on the screen; the labels no user
// placed are still laid out clear of it.
TEST(GeorgesLineWithLabel, ALabelTheUserPlacedStaysPlaced)
{
    const platform::Rect r(0, 0, 512, 512);
    const auto screenOf = [&](QPoint p) { return annogeometry::ImageToScreenPoint(p.x(), p.y(), r, r); };
    // Beside the middle of the first line, clear of the figure (a label dragged onto the figure
    // is shown beside it).
    const QPoint beside(150, 380);
    struct Case {
        const char *name;
        std::function<void(std::unique_ptr<CAnnoGeorgesLineWithLabel> &)> then;
        int gaps;
    };
    const std::vector<Case> cases = {
        {"a line added",
         [](auto &line) {
             line->AddImagePoint(109, 220);
             line->AddImagePoint(109, 180);
         },
         3},
        {"a level chosen", [](auto &line) { line->RunCommand(AnnoCommand::SetFirstSpine, AnnoValueArgs(39)); }, 2},
        {"shown at zoom 2",
         [](auto &line) {
             platform::RecordingGraphics g;
             line->Draw(g, platform::Rect(0, 0, 1024, 1024), platform::Rect(0, 0, 512, 512));
         },
         2},
        {"read again, then a level chosen",
         [](auto &line) {
             auto read = std::make_unique<CAnnoGeorgesLineWithLabel>();
             ASSERT_TRUE(read->FromString(line->ToString()));
             read->SetPixelSpacing(0.5f, 0.5f); // the image's, as the cell gives it
             line = std::move(read);
             line->RunCommand(AnnoCommand::SetFirstSpine, AnnoValueArgs(8));
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto line = lineOf(std::vector<QPoint>(kEnds.begin(), kEnds.begin() + 6), 0.5f);
        drawnTexts(*line, r, r);
        // The drag, as the container makes it: the hit on the label's box, the tracking move by
        // the offset in image pixels, the release.
        const QPoint from = line->GetPoints()[2];
        ASSERT_EQ(line->HitTest(line->GetGapBox(0).center(), r, r), CAnno::StateWhole);
        ASSERT_EQ(line->GetSelectedPoint(), -2);
        line->ResetTrackPoint();
        platform::RecordingGraphics g;
        line->DrawTrackingMove(g, beside.x() - from.x(), beside.y() - from.y(), r, r);
        line->CommitTrackedPoints();
        line->SetState(CAnno::StateIdle);
        drawnTexts(*line, r, r);
        ASSERT_EQ(line->GetPoints()[2], beside);
        const platform::Rect placed = line->GetGapBox(0);
        ASSERT_TRUE(placed.contains(screenOf(beside)));

        c.then(line);
        drawnTexts(*line, r, r);
        EXPECT_EQ(line->GetPoints()[2], beside);
        EXPECT_EQ(line->GetGapBox(0), placed);
        // What no user placed keeps off the placed label.
        for (int k = 1; k < c.gaps; ++k)
            EXPECT_FALSE(line->GetGapBox(k).intersects(line->GetGapBox(0))) << "gap " << k;
    }
}

TEST(GeorgesLineWithLabel, ADoubleClickDropsAStartedLine)
{
    spinetest::Cell cell(512, 512, QString());
    ASSERT_TRUE(cell.ok());
    cell.selectTool(kGeorgesWithLabelCode);
    cell.annotations()->GetPropertyData().FirstVertebra = 8;
    cell.clicks(kEnds);
    cell.click({109, 220}); // the start of a fifth line
    cell.doubleClick({109, 220});
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
    EXPECT_EQ(georgesOf(cell)->GetLineCount(), 4);
    EXPECT_EQ(georgesOf(cell)->GetPointCount(), 16);
    EXPECT_EQ(cell.texts(), (QStringList {"5 pt", "0 pt", "10 pt", "T1", "T2", "T3", "T4"}));
}

TEST(GeorgesLineWithLabel, RecordAndDamagedRecords)
{
    const auto line = lineOf(kEnds, 0.5f);
    line->SetCreator(QStringLiteral("admin"));
    line->SetCreationTime(45000.5);
    line->SetFirstSpine(39);
    const QString record = line->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("609|0|45000.500000|admin|4|16|60|Segoe UI|0|1|16777215|512|1|39|1|")))
        << record.toStdString();
    CAnnoGeorgesLineWithLabel read;
    ASSERT_TRUE(read.FromString(record));
    EXPECT_EQ(read.ToString(), record);
    const auto copy = std::make_unique<CAnnoGeorgesLineWithLabel>();
    copy->CopyFrom(read);
    EXPECT_EQ(copy->ToString(), record);

    const QString style = QStringLiteral("60|Segoe UI|0|1|16777215|512|1|39|1|0|1|0|0|");
    const QString eight = QStringLiteral("1|2|1|2|1|2|1|2|5|6|5|6|5|6|5|6|");
    for (const QString &bad : {"609|0|1.0|a|1000000000|8|" + style + eight, "609|0|1.0|a|3|8|" + style + eight,
                               "609|0|1.0|a|2|8|" + style + eight + "7|", "609|0|1.0|a|2|8|" + style}) {
        SCOPED_TRACE(bad.toStdString());
        CAnnoGeorgesLineWithLabel x;
        EXPECT_FALSE(x.FromString(bad));
    }
    // A zero-length line draws without a NaN anywhere.
    const auto flat = lineOf({{50, 50}, {50, 50}, {50, 50}, {50, 50}}, 0);
    flat->SetFirstSpine(0);
    const QStringList texts = drawnTexts(*flat, platform::Rect(0, 0, 100, 100), platform::Rect(0, 0, 100, 100));
    EXPECT_EQ(texts, (QStringList {"0 pt", "C1", "C2"}));
    EXPECT_FALSE(flat->ToString().contains(QStringLiteral("nan"), Qt::CaseInsensitive));
}
