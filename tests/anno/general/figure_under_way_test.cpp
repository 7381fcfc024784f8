// A figure under construction belongs to the gesture that builds it: what ends that gesture
// (Escape, another tool, a press in another cell, a turn of the page away from its image) drops
// it, and no later click completes it with points placed before. A click its construction cannot
// take refuses it with a word and drops its points. A figure whose quantity has no meaning (a
// ratio over a length of nothing, a grade along a base of no length, a part of no length) is
// refused as measuring nothing; an honest zero stays. In a real cell, on a 150 x 100 image shown
// at four screen pixels a pixel.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QMouseEvent>
#include <QTemporaryDir>
// std
#include <vector>
// Local
#include "anno/core/anno.h"
#include "application/annotation_families.h"
#include "drawn_figures.h"
#include "general_cell_support.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/recording_graphics.h"
#include "platform/text_measurer.h"

using namespace generalcell;
using namespace drawnfigures;

namespace {

const QString kNoPlace = QStringLiteral("The figure cannot use that point: it lies beyond the ends of the line it is "
                                        "measured from. Draw the figure again.");

// A click as a hand makes it: the pointer comes from beside the point, then presses and releases
// there without moving.
void clickAt(Shown &s, QPoint image)
{
    const QPoint at = s.v.screenOf(image);
    QTest::mouseMove(s.surface(), at + QPoint(9, 7));
    QTest::mouseMove(s.surface(), at);
    QTest::mouseClick(s.surface(), Qt::LeftButton, {}, at);
}

// Another image in a cell of its own beside the window's, as a layout of several cells shows it:
// a press there is a press in another cell.
class OtherCell {
public:
    OtherCell()
    {
        _INSTANCE_PIXEL_DATA_ *pixels = m_image.GetPixelData();
        pixels->Deferred = 0;
        pixels->SetImageFormat(150, 100, 8, 1);
        pixels->Info.Photometric = kPhotometricMonochrome2;
        pixels->Pixels.assign(150 * 100, 90);
        pixels->LoadedInfo = pixels->Info;
        pixels->Loaded = 1;
        m_image.GetAttributeInfo()->objectKind = 1;
        m_cell.GetDisplayStatus().windowFlag = 1;
        m_cell.resize(QSize(300, 200));
        m_cell.RecalcLayout();
        m_cell.AttachInstance(&m_image);
    }
    ~OtherCell() { m_cell.DetachInstance(); }
    // A click with the tool, in the middle of the cell.
    void click(int tool, const QString &text)
    {
        m_cell.SelectTool(tool, text);
        const QPointF at(150, 100);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        m_cell.DeliverEvent(&press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        m_cell.DeliverEvent(&release);
    }

private:
    CInstance m_image {0, nullptr};
    CUIInstanceBase m_cell;
};

// What ends the gesture that builds a figure.
enum class Interruption { Escape, AnotherTool, AnotherCell, PageTurned };

class FigureUnderWay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterAnnotationFamilies(); }
};

} // namespace

// Every family built click by click: the first half of its clicks, then what ends the gesture,
// then the rest (and what ends a chain) where the figure would have taken them. The later clicks
// begin a figure of their own: what is kept, if anything, holds none of the first clicks' points,
// and no greyed copy of the first figure stays on the image.
TEST_F(FigureUnderWay, WhatEndsTheGestureDropsTheFigureAndNoLaterClickCompletesIt)
{
    RecordingCursor cursor;
    const struct {
        const char *name;
        Interruption how;
    } interruptions[] = {{"Escape", Interruption::Escape},
                         {"another tool", Interruption::AnotherTool},
                         {"a press in another cell", Interruption::AnotherCell},
                         {"the page turned away and back", Interruption::PageTurned}};
    int tried = 0;
    for (const Family &f : kFamilies) {
        if (f.hand == Hand::Drag || f.points.size() < 2)
            continue;
        for (const auto &interruption : interruptions) {
            SCOPED_TRACE(std::string(f.name) + ", " + interruption.name);
            ++tried;
            Shown s;
            ASSERT_TRUE(s.open());
            const QString before = s.records();
            CUIInstanceBase *cell = s.v.window.cell();
            cell->SelectTool(f.tool, QString::fromUtf8(f.toolName));
            const size_t half = f.points.size() / 2;
            for (size_t i = 0; i < half; ++i)
                clickAt(s, f.points[i]);
            ASSERT_NE(s.v.container->CurrentAnnotationType(), 0) << "no figure under way";
            OtherCell other;
            switch (interruption.how) {
            case Interruption::Escape:
                cell->ResetToSelectMode();
                cell->SelectTool(f.tool, QString::fromUtf8(f.toolName));
                break;
            case Interruption::AnotherTool:
                cell->SelectTool(f.tool == 27 ? 17 : 27, QString());
                cell->SelectTool(f.tool, QString::fromUtf8(f.toolName));
                break;
            case Interruption::AnotherCell:
                other.click(f.tool, QString::fromUtf8(f.toolName));
                break;
            case Interruption::PageTurned:
                cell->hide();
                cell->show();
                break;
            }
            EXPECT_EQ(s.v.container->CurrentAnnotationType(), 0) << "the figure stayed under way";
            EXPECT_TRUE(s.v.container->GetFadedCopies().empty()) << "a greyed copy stayed on the image";
            const QPoint last = f.points.back();
            for (size_t i = half; i < f.points.size(); ++i)
                clickAt(s, f.points[i]);
            if (f.hand == Hand::ClicksDouble)
                doubleClick(s.surface(), s.v.screenOf(last));
            else if (f.hand == Hand::ClicksRight)
                QTest::mouseClick(s.surface(), Qt::RightButton, {}, s.v.screenOf(last));
            QCoreApplication::processEvents();
            ASSERT_TRUE(s.records().startsWith(before));
            std::vector<const CAnno *> made;
            for (int i = 1; i < s.v.container->GetAnnotationCount(); ++i)
                made.push_back(s.v.container->GetAnnotation(i));
            for (int i = 0; i < s.v.container->GetShutterCount(); ++i)
                made.push_back(s.v.container->GetShutter(i));
            for (const CAnno *a : made)
                for (const QPoint p : a->GetPoints())
                    for (size_t k = 0; k < half; ++k)
                        EXPECT_NE(p, f.points[k])
                            << "a later click completed the figure: " << a->ToString().toStdString();
            EXPECT_TRUE(s.v.container->GetFadedCopies().empty());
        }
    }
    EXPECT_GE(tried, 4 * 35);
}

namespace {

struct Refused {
    const char *name;
    int tool;
    std::vector<QPoint> clicks; // image pixels; the last one is refused
    const QString &notice;
};

} // namespace

// A click the construction cannot take (no circle through three points on a line, a midline of
// no length or within a stray click, a heart border beside neither end of the midline) refuses
// the figure then and there, with a word, and drops its points: the next click begins a new
// figure, and nothing is kept.
TEST_F(FigureUnderWay, AClickTheConstructionCannotTakeRefusesTheFigureWithAWord)
{
    RecordingCursor cursor;
    const Refused cases[] = {
        {"circle, a third point on the line of the first two", 23, {{30, 50}, {60, 50}, {90, 50}}, kMeasuresNothing},
        {"circle, a third point on the second", 23, {{30, 50}, {60, 50}, {60, 50}}, kMeasuresNothing},
        {"cardiothoracic ratio, a midline of no length", 49, {{75, 10}, {75, 10}}, kMeasuresNothing},
        {"cardiothoracic ratio, a midline within a stray click", 49, {{75, 10}, {75, 11}}, kRefused},
        {"cardiothoracic ratio, a border beyond the midline's end", 49, {{75, 10}, {75, 60}, {50, 80}}, kNoPlace},
        {"cardiothoracic ratio, the second border beyond the midline's end",
         49,
         {{75, 10}, {75, 60}, {50, 40}, {100, 5}},
         kNoPlace},
        {"distraction index, a head's third point on its line", 91, {{20, 50}, {40, 50}, {60, 50}}, kMeasuresNothing},
        {"distraction index, the second head's third point on its line",
         91,
         {{20, 50}, {40, 50}, {30, 60}, {80, 50}, {100, 50}, {120, 50}},
         kMeasuresNothing},
        {"centre edge angle, a rim's third point on its line",
         69,
         {{10, 90}, {140, 90}, {20, 40}, {30, 40}, {40, 40}},
         kMeasuresNothing},
        {"femoral symmetry, a rim's third point on its line",
         72,
         {{75, 5}, {75, 95}, {20, 40}, {30, 40}, {40, 40}},
         kMeasuresNothing},
        {"high tibial osteotomy, a head's third point on its line",
         84,
         {{20, 20}, {40, 20}, {60, 20}},
         kMeasuresNothing},
        {"limb deformity analysis, a head's third point on its line",
         86,
         {{20, 20}, {40, 20}, {60, 20}},
         kMeasuresNothing},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.name);
        Shown s;
        ASSERT_TRUE(s.open());
        const QString before = s.records();
        s.v.window.cell()->SelectTool(c.tool, QString());
        for (size_t i = 0; i + 1 < c.clicks.size(); ++i)
            clickAt(s, c.clicks[i]);
        const int type = s.v.container->CurrentAnnotationType();
        ASSERT_NE(type, 0) << "no figure under way before the refused click";
        clickAt(s, c.clicks.back());
        QCoreApplication::processEvents();
        EXPECT_EQ(s.refusals(c.notice), 1) << "notices: " << s.notices();
        EXPECT_EQ(s.notices(), 1);
        EXPECT_EQ(s.v.container->CurrentAnnotationType(), 0) << "the refused figure stayed under way";
        EXPECT_EQ(s.records().toStdString(), before.toStdString());
        // The next click begins a figure of its own: one placed point, none of the refused one's.
        clickAt(s, QPoint(130, 20));
        EXPECT_EQ(s.v.container->CurrentAnnotationType(), type);
        EXPECT_EQ(s.v.container->CurrentPointCount(), 1);
        EXPECT_EQ(s.records().toStdString(), before.toStdString());
    }

    // Two clicks on one spot, the pointer never moving between them, are two deliberate clicks:
    // the midline of no length is refused with the same word.
    Shown s;
    ASSERT_TRUE(s.open());
    s.v.window.cell()->SelectTool(49, QString());
    const QPoint at = s.v.screenOf(QPoint(75, 10));
    QTest::mouseMove(s.surface(), at);
    QTest::mouseClick(s.surface(), Qt::LeftButton, {}, at);
    QTest::mouseClick(s.surface(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.refusals(kMeasuresNothing), 1) << "notices: " << s.notices();
    EXPECT_EQ(s.v.container->CurrentAnnotationType(), 0);
}

// A figure complete in its clicks whose quantity has no meaning is refused as measuring nothing,
// not kept with a value of nothing (0.00 %, Grade 1) nor refused as too small (no zoom would part
// points that coincide); an honest zero stays.
TEST_F(FigureUnderWay, AFigureThatMeasuresNothingIsRefusedAndAnHonestZeroStays)
{
    RecordingCursor cursor;
    struct Case {
        const char *name;
        int tool;
        std::vector<QPoint> clicks;
        const QString *notice;  // null: kept
        const char *value = ""; // a text the kept figure shows
    };
    const Case cases[] = {
        {"cardiothoracic ratio, a thoracic width of no length",
         49,
         {{75, 10}, {75, 90}, {60, 50}, {95, 45}, {30, 60}, {30, 60}},
         &kMeasuresNothing},
        {"spondylolisthesis, a base line of no length", 66, {{60, 60}, {60, 60}, {80, 40}}, &kMeasuresNothing},
        {"four points ratio, a second segment of no length",
         47,
         {{20, 20}, {60, 20}, {30, 60}, {30, 60}},
         &kMeasuresNothing},
        {"three points ratio, a first segment of no length", 48, {{20, 20}, {20, 20}, {60, 60}}, &kMeasuresNothing},
        {"vertebral heart score, a reference of no length",
         92,
         {{30, 80}, {30, 80}, {40, 30}, {110, 30}, {75, 10}, {75, 60}},
         &kMeasuresNothing},
        {"Cobb angle, a line of no length", 18, {{40, 40}, {40, 40}, {50, 60}, {95, 66}}, &kMeasuresNothing},
        {"cardiothoracic ratio, as drawn",
         49,
         {{75, 10}, {75, 90}, {60, 50}, {95, 45}, {30, 60}, {125, 60}},
         nullptr,
         "R: "},
        {"Cobb angle, parallel lines: 0.00°", 18, {{30, 30}, {110, 40}, {30, 60}, {110, 70}}, nullptr, "0.00°"},
        {"hallux valgus angle, parallel axes: 0.0°",
         77,
         {{20, 20}, {40, 20}, {20, 80}, {40, 80}, {90, 20}, {110, 20}, {90, 80}, {110, 80}},
         nullptr,
         "0.0°"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shown s;
        ASSERT_TRUE(s.open());
        const QString before = s.records();
        s.v.window.cell()->SelectTool(c.tool, QString());
        for (const QPoint p : c.clicks)
            clickAt(s, p);
        QCoreApplication::processEvents();
        EXPECT_EQ(s.v.container->CurrentAnnotationType(), 0) << "still under way";
        if (c.notice) {
            EXPECT_EQ(s.refusals(*c.notice), 1) << "notices: " << s.notices();
            EXPECT_EQ(s.notices(), 1);
            EXPECT_EQ(s.records().toStdString(), before.toStdString());
            continue;
        }
        EXPECT_EQ(s.notices(), 0);
        ASSERT_EQ(s.count(), 2);
        platform::RecordingGraphics drawn(&platform::QtTextMeasurer::instance());
        s.v.container->GetAnnotation(1)->Draw(drawn, s.v.status().imageArea, s.v.status().imageRect);
        QStringList texts;
        for (const platform::Primitive &p : drawn.primitives())
            if (p.kind == platform::Primitive::Kind::Text)
                texts << p.text;
        EXPECT_TRUE(texts.join(u'|').contains(QString::fromUtf8(c.value))) << texts.join(u'|').toStdString();
    }
}
