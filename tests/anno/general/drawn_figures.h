#pragma once

// Figures drawn in a real cell as a user draws them, family by family, and the notices that
// refuse them: the table and the cell of the tests of figures refused or kept.
// std
#include <vector>
// Qt
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "anno/core/anno.h"
#include "general_cell_support.h"
#include "platform/message_box_service.h"

namespace drawnfigures {

using namespace generalcell;

inline const QString kRefused = QStringLiteral("The figure was too small to keep. Draw it larger, or zoom in first.");
inline const QString kMeasuresNothing
    = QStringLiteral("The figure measures nothing: its points lie on one line or on one another. Place them apart.");

enum class Hand {
    Clicks,       // a click at each point, the pointer brought there first
    Drag,         // pressed at the first point, moved through the others, released at the last
    ClicksDouble, // clicks, then the double click that ends a chain at the last point
    ClicksRight,  // clicks, then the right button at the last point
};

struct Family {
    const char *name;
    int tool; // the cell's style item
    Hand hand;
    std::vector<QPoint> points; // image pixels
    const char *toolName = "";
};

// Each figure's guarded part is short in the image: beyond a stray click at four screen pixels
// a pixel, within one at one.
inline const Family kFamilies[] = {
    // The guards that counted screen pixels already.
    {"distance", 14, Hand::Drag, {{60, 50}, {63, 50}}},
    {"angle", 17, Hand::Clicks, {{60, 50}, {63, 50}, {60, 53}}},
    {"Cobb angle", 18, Hand::Clicks, {{60, 40}, {63, 40}, {50, 60}, {95, 66}}},
    {"extended distance", 24, Hand::Clicks, {{60, 50}, {63, 50}}},
    // The basic figures.
    {"arrow", 13, Hand::Drag, {{60, 50}, {63, 52}}},
    {"rectangle", 15, Hand::Drag, {{60, 40}, {62, 42}, {64, 44}}},
    {"ellipse", 16, Hand::Drag, {{60, 40}, {62, 42}, {64, 44}}},
    {"mark", 20, Hand::Drag, {{60, 40}, {62, 42}, {64, 44}}, "L"},
    {"free line", 21, Hand::Drag, {{60, 50}, {61, 51}, {62, 52}, {64, 53}, {65, 54}}},
    {"curve line", 22, Hand::ClicksRight, {{60, 50}, {63, 51}, {65, 53}}},
    {"calibration line", 103, Hand::Clicks, {{60, 50}, {63, 50}}},
    // Lines and angles.
    {"line", 27, Hand::Clicks, {{60, 50}, {63, 50}}},
    {"extended line", 30, Hand::Clicks, {{60, 50}, {63, 51}}},
    {"conjunctive line", 31, Hand::ClicksDouble, {{60, 50}, {63, 51}}},
    {"ROI grid line", 33, Hand::Clicks, {{60, 40}, {64, 44}}},
    {"orthogonal angle", 34, Hand::Clicks, {{60, 50}, {63, 52}}},
    {"vertical orthogonal angle", 35, Hand::Clicks, {{60, 50}, {63, 52}}},
    {"cross angle of two lines", 36, Hand::Clicks, {{60, 40}, {63, 40}, {50, 60}, {95, 70}}},
    {"cross angle of three lines", 37, Hand::Clicks, {{60, 40}, {63, 40}, {50, 60}, {95, 70}, {40, 20}, {100, 30}}},
    {"free cross angle", 39, Hand::ClicksDouble, {{40, 30}, {110, 30}, {60, 20}, {64, 22}}},
    {"middle angle", 43, Hand::Clicks, {{60, 50}, {63, 50}, {75, 80}}},
    {"height difference", 44, Hand::Clicks, {{60, 50}, {63, 52}}},
    {"horizontal level", 45, Hand::Clicks, {{60, 50}, {63, 52}}},
    {"vertical level", 46, Hand::Clicks, {{60, 50}, {62, 53}}},
    // The spine.
    {"spine analysis", 54, Hand::ClicksDouble, {{60, 30}, {63, 30}, {63, 36}, {60, 36}}},
    {"George's line", 55, Hand::ClicksDouble, {{60, 30}, {63, 30}, {63, 36}, {60, 36}}},
    {"George's line with labels", 56, Hand::ClicksDouble, {{60, 30}, {63, 30}, {63, 36}, {60, 36}}},
    {"cervical spine curve", 61, Hand::Clicks, {{60, 30}, {63, 31}, {70, 70}}},
    {"lumbar spine curve", 62, Hand::Clicks, {{60, 30}, {63, 31}, {70, 70}}},
    {"sagittal alignment",
     64,
     Hand::Clicks,
     {{30, 20},
      {34, 20},
      {32, 23},
      {50, 20},
      {60, 20},
      {55, 25},
      {40, 40},
      {60, 42},
      {45, 55},
      {65, 57},
      {50, 70},
      {70, 72},
      {55, 85},
      {75, 87}}},
    {"pelvic parameters",
     65,
     Hand::Clicks,
     {{30, 20}, {34, 20}, {32, 23}, {50, 20}, {60, 20}, {55, 25}, {40, 50}, {70, 55}, {60, 80}}},
    // Hips and limbs.
    {"acetabular angle", 67, Hand::Clicks, {{60, 50}, {63, 50}, {100, 60}, {25, 65}}},
    {"leg length discrepancy", 70, Hand::Clicks, {{60, 50}, {63, 50}, {70, 70}, {90, 75}}},
    {"head-shaft angle", 73, Hand::Clicks, {{60, 30}, {63, 30}, {50, 50}, {90, 55}, {55, 70}, {95, 72}}},
    {"iliac angle", 74, Hand::Clicks, {{60, 50}, {63, 50}, {62, 25}, {37, 75}, {82, 35}, {100, 60}}},
    {"tangential angle", 75, Hand::Clicks, {{60, 50}, {63, 52}}},
    {"tibial sesamoid position", 82, Hand::Clicks, {{60, 50}, {63, 50}}},
    // The veterinary plans and scores.
    {"TPL osteotomy", 87, Hand::Clicks, {{25, 75}, {28, 77}, {62, 25}, {62, 95}, {85, 65}}},
    {"TT advancement",
     88,
     Hand::Clicks,
     {{20, 80}, {40, 80}, {30, 90}, {60, 80}, {80, 80}, {70, 90}, {20, 30}, {23, 31}, {140, 90}, {140, 10}}},
    {"Norberg angle",
     89,
     Hand::Clicks,
     {{30, 50}, {50, 50}, {40, 60}, {36, 62}, {34, 50}, {54, 50}, {44, 60}, {38, 62}}},
    {"percent coverage",
     90,
     Hand::Clicks,
     {{30, 50}, {50, 50}, {40, 60}, {36, 62}, {34, 50}, {54, 50}, {44, 60}, {38, 62}}},
    {"vertebral heart score", 92, Hand::Clicks, {{30, 80}, {35, 80}, {40, 30}, {110, 30}, {75, 10}, {75, 60}}},
    // A dial guards its diameter: more than 50 screen pixels.
    {"clock face", 93, Hand::Clicks, {{60, 50}, {75, 50}}},
    // Fragments and shutters.
    {"fragment ellipse", 95, Hand::Clicks, {{60, 40}, {64, 44}}},
    {"fragment polygon", 96, Hand::ClicksDouble, {{60, 40}, {64, 40}, {64, 44}}},
    {"fragment free draw", 97, Hand::Drag, {{60, 40}, {62, 40}, {64, 42}, {64, 44}, {62, 45}}},
    {"lasso", 98, Hand::Drag, {{60, 40}, {62, 40}, {64, 42}, {64, 44}, {62, 45}}},
    // The box and polygon shutters guard against ten times a stray click: 60 screen pixels.
    {"rectangle shutter", 99, Hand::Drag, {{40, 30}, {50, 40}, {60, 50}}},
    {"ellipse shutter", 100, Hand::Drag, {{40, 30}, {50, 40}, {60, 50}}},
    {"polygon shutter", 101, Hand::ClicksDouble, {{40, 30}, {60, 30}, {60, 50}}},
    {"free-draw shutter", 102, Hand::Drag, {{40, 30}, {42, 30}, {44, 32}, {44, 34}, {42, 35}}},
};

struct Shown {
    QTemporaryDir dir;
    Viewer v;
    platform::ScriptedMessageBoxService boxes;
    // The image fitted: four screen pixels a pixel (the cell's 600 x 512 pixels show 150 x 128),
    // at the given zoom of that, with a distance of the user's along its top edge.
    bool open(double zoom = 1)
    {
        if (!v.open(writeImage(dir.filePath("small.dcm"), 150, 100, "0.2\\0.2"), QSize(608, 520)))
            return false;
        v.window.cell()->SetZoom(zoom);
        v.window.cell()->grab();
        draw({"distance", 14, Hand::Drag, {{10, 95}, {40, 95}}}, {{10, 95}, {40, 95}});
        return count() == 1;
    }
    double scale() const { return double(v.status().imageArea.width()) / v.status().imageRect.width(); }
    QWidget *surface() const { return v.window.cell()->Surface(); }
    QString records() const { return v.container->SaveAnnotations() + v.container->SaveShutters(); }
    int count() const { return v.container->GetAnnotationCount() + v.container->GetShutterCount(); }
    int refusals(const QString &notice = kRefused) const
    {
        int n = 0;
        for (const platform::ScriptedMessageBoxService::Call &call : boxes.calls)
            n += call.text == notice;
        return n;
    }
    int notices() const { return int(boxes.calls.size()); }
    void draw(const Family &f, const std::vector<QPoint> &points)
    {
        v.window.cell()->SelectTool(f.tool, QString::fromUtf8(f.toolName));
        const QPoint last = v.screenOf(points.back());
        if (f.hand == Hand::Drag) {
            QTest::mouseMove(surface(), v.screenOf(points.front()));
            QTest::mousePress(surface(), Qt::LeftButton, {}, v.screenOf(points.front()));
            for (const QPoint p : points)
                QTest::mouseMove(surface(), v.screenOf(p));
            QTest::mouseRelease(surface(), Qt::LeftButton, {}, last);
        } else {
            for (const QPoint p : points) {
                QTest::mouseMove(surface(), v.screenOf(p));
                QTest::mouseClick(surface(), Qt::LeftButton, {}, v.screenOf(p));
            }
            if (f.hand == Hand::ClicksDouble) {
                QTest::mouseDClick(surface(), Qt::LeftButton, {}, last);
                QTest::mouseRelease(surface(), Qt::LeftButton, {}, last);
            } else if (f.hand == Hand::ClicksRight) {
                QTest::mouseClick(surface(), Qt::RightButton, {}, last);
            }
        }
        v.window.cell()->SelectTool(0, QString());
        // The notice comes after the event that ended the figure.
        QCoreApplication::processEvents();
    }
};

} // namespace drawnfigures
