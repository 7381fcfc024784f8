#pragma once

// The records the creating tools leave: every tool of the container's tool table placed with
// the mouse on a 600 x 400 image shown 1:1, as a user places it (a drag for the figures drawn
// while the button is held, clicks until the figure is finished, a double click for the open
// figures and the chains, the mark's letter chosen before its box is drawn, the lasso dragged
// round a bright disc of the picture it follows). The golden test reads them back; the records
// table takes its rows from them, so that what a record must hold comes from what the program
// writes, not from the classes' own rules.

// std
#include <cmath>
#include <utility>
#include <vector>
// Qt
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTest>
#include <QWidget>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_tool_table.h"
#include "anno/core/anno_type_registry.h"
#include "general_test_support.h"
#include "platform/recording_graphics.h"
#include "test_data.h"
#include "view/cell/anno_property_data.h"

namespace toolrecords {

struct Placed {
    int tool = 0;
    int type = 0;         // what the tool creates (CAnnoContainer::CreatedTypeId)
    bool shutter = false; // the record belongs to the shutter list
    QString record;       // empty: the tool left nothing
};

// The disc of the board's picture: bright on a dark ground, its centre at display point
// (300, 200), its radius kDiscRadius display pixels.
inline constexpr int kDiscRadius = 90;

// The image shown on a 600 x 400 display, 1:1 unless a zoom is given, its spacing, the picture
// the cell painted of it and the mouse over it.
struct Board : generaltest::Desk {
    QImage picture;
    explicit Board(double zoom = 1)
        : Desk(zoom)
        , picture(I.width(), I.height(), QImage::Format_Grayscale8)
    {
        c.SetImageSizeInt(I.width(), I.height());
        c.SetPixelSpacing(0.5f, 0.5f);
        c.SetCreator(QStringLiteral("admin"));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.scanLine(y)[x] = std::hypot(x * zoom - 300, y * zoom - 200) <= kDiscRadius ? 200 : 30;
        c.SetDisplayBuffer(&picture);
    }
    int count() const { return c.GetAnnotationCount() + c.GetShutterCount(); }
    bool finished() const { return count() > 0 && c.CurrentAnnotationType() == 0; }
    // The pointer moves there first, as a hand brings it.
    void clickAt(QPoint p)
    {
        hover(p);
        click(p);
    }
    // The double click as the window system delivers it after a click there: the double-click
    // event in place of the second press, then its release.
    void endAt(QPoint p)
    {
        doubleClick(p);
        c.OnLButtonUp(at(p));
    }
    // The button held along the path with the tool in use, the cell painting after every
    // `paintEvery` moves (0: none).
    void stroke(const std::vector<QPoint> &path, int paintEvery = 0)
    {
        hover(path.front());
        c.OnLButtonDown(at(path.front()));
        for (size_t i = 0; i < path.size(); ++i) {
            c.OnMouseMove(at(path[i]));
            if (paintEvery > 0 && (i + 1) % size_t(paintEvery) == 0)
                draw();
        }
        c.OnLButtonUp(at(path.back()));
    }
};

// Click i: spread over the display, no two alike, no three on a line.
inline QPoint clickPoint(int i)
{
    return QPoint(90 + (i * 131) % 420, 70 + (i * 71) % 260 + (i % 3) * 7);
}

// A stroke from the upper left to the lower right, slightly bent.
inline std::vector<QPoint> bentLine()
{
    std::vector<QPoint> path;
    for (int i = 0; i <= 12; ++i)
        path.emplace_back(150 + 22 * i, 110 + 16 * i + (i * (12 - i)) / 3);
    return path;
}

// Most of a loop round the middle of the display, as a hand draws an outline.
inline std::vector<QPoint> loop()
{
    std::vector<QPoint> path;
    for (int degrees = 0; degrees <= 320; degrees += 8) {
        const double t = degrees * M_PI / 180;
        path.emplace_back(int(std::lround(300 + 150 * std::cos(t))), int(std::lround(200 + 100 * std::sin(t))));
    }
    return path;
}

// Nearly once round the board's disc, 5 to 24 px outside its edge, as a hand goes round an
// outline it wants the lasso to follow.
inline std::vector<QPoint> roundTheDisc()
{
    std::vector<QPoint> path;
    for (int degrees = 0; degrees <= 340; degrees += 10) {
        const double t = degrees * M_PI / 180;
        const double reach = kDiscRadius + 5 + 19 * (0.5 + 0.5 * std::sin(3 * t));
        path.emplace_back(int(std::lround(300 + reach * std::cos(t))), int(std::lround(200 - reach * std::sin(t))));
    }
    return path;
}

// The tool that sets a mark's letter in the box the user draws.
inline constexpr int kMarkTool = 10;

// Uses the tool as a user would until its figure is finished.
inline void useTool(Board &b, int tool)
{
    using annotools::Creation;
    using annotools::Release;
    const annotools::ToolRow &row = annotools::toolRow(tool);
    // The mark's letter comes with the tool, as the cell gives it from the mark the user chose.
    if (tool == kMarkTool)
        b.c.GetPropertyData().DefaultText = QStringLiteral("L");
    b.c.SetTool(tool);
    switch (row.release) {
    case Release::PointOrDiscard:
    case Release::Shutter:
        // The free line and the free-draw shutter follow the hand; the others span the stroke.
        b.stroke(tool == 11 || row.creation == Creation::EmptyAlways ? loop() : bentLine());
        break;
    case Release::FreeDraw:
        b.stroke(loop());
        break;
    case Release::Lasso:
        b.stroke(roundTheDisc(), 3);
        break;
    case Release::AddOnly:
    case Release::AddAndSelect:
        // Eight clicks: four lines of a chain, two vertebrae's corners.
        for (int i = 0; i < 8; ++i)
            b.clickAt(clickPoint(i));
        b.endAt(clickPoint(7));
        break;
    case Release::Text:
        b.clickAt(clickPoint(0));
        if (QWidget *edit = b.c.GetTextEditor())
            QTest::keyClicks(edit, QStringLiteral("note"));
        b.c.EndTextEdit();
        break;
    default:
        for (int i = 0; i < 64 && !b.finished(); ++i)
            b.clickAt(clickPoint(i));
        break;
    }
}

// The tools that create an annotation or a shutter, in tool order.
inline std::vector<int> creatingTools()
{
    std::vector<int> tools;
    for (int tool = 0; tool < 96; ++tool) {
        if (annotools::toolRow(tool).creation != annotools::Creation::None && CAnnoContainer::CreatedTypeId(tool) >= 0)
            tools.push_back(tool);
    }
    return tools;
}

// Every creating tool's records: one entry per finished figure, or one with an empty record
// for a tool that left none.
inline std::vector<Placed> placeEveryTool()
{
    std::vector<Placed> placed;
    for (const int tool : creatingTools()) {
        Board b;
        useTool(b, tool);
        // Painted, as the cell paints after every event: some classes lay their labels out at
        // the paint and keep them in their records.
        b.draw();
        const int type = CAnnoContainer::CreatedTypeId(tool);
        const size_t before = placed.size();
        for (const bool shutters : {false, true}) {
            for (const auto &a : shutters ? b.c.GetShutters() : b.c.GetAnnotations())
                placed.push_back({tool, type, shutters, a->ToString()});
        }
        if (placed.size() == before)
            placed.push_back({tool, type, false, QString()});
    }
    return placed;
}

// The templates the program ships (config/annotation_template.ini): each key and record, in
// file order; none when the file cannot be read.
inline std::vector<std::pair<QString, QString>> shippedTemplates()
{
    std::vector<std::pair<QString, QString>> templates;
    QFile file(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config/annotation_template.ini"))));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return templates;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        templates.emplace_back(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return templates;
}

} // namespace toolrecords
