#pragma once

// The records the creating tools leave: every tool of the container's tool table placed with
// the mouse on a 600 x 400 image shown 1:1, as a user places it (a drag for the figures drawn
// while the button is held, clicks until the figure is finished, a double click for the open
// figures). The golden test reads them back; the records table takes its rows from them, so
// that what a record must hold comes from what the program writes, not from the classes'
// own rules.

// std
#include <cmath>
#include <vector>
// Qt
#include <QString>
#include <QTest>
#include <QWidget>
// Local
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_tool_table.h"
#include "anno/core/anno_type_registry.h"
#include "general_test_support.h"

namespace toolrecords {

struct Placed {
    int tool = 0;
    int type = 0;         // what the tool creates (CAnnoContainer::CreatedTypeId)
    bool shutter = false; // the record belongs to the shutter list
    QString record;       // empty: the tool left nothing
};

// The image shown 1:1, its spacing and the mouse over it.
struct Board : generaltest::Desk {
    Board()
    {
        c.SetImageSizeInt(I.width(), I.height());
        c.SetPixelSpacing(0.5f, 0.5f);
        c.SetCreator(QStringLiteral("admin"));
    }
    int count() const { return c.GetAnnotationCount() + c.GetShutterCount(); }
    bool finished() const { return count() > 0 && c.CurrentAnnotationType() == 0; }
    // The pointer moves there first, as a hand brings it.
    void clickAt(QPoint p)
    {
        hover(p);
        click(p);
    }
    // A click, then the double click in place of the second press, then its release.
    void doubleClickAt(QPoint p)
    {
        c.OnLButtonDown(at(p));
        doubleClick(p);
        c.OnLButtonUp(at(p));
    }
    // The button held along the path with the tool in use.
    void stroke(const std::vector<QPoint> &path)
    {
        hover(path.front());
        c.OnLButtonDown(at(path.front()));
        for (const QPoint p : path)
            c.OnMouseMove(at(p));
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

// Uses the tool as a user would until its figure is finished.
inline void useTool(Board &b, int tool)
{
    using annotools::Creation;
    using annotools::Release;
    const annotools::ToolRow &row = annotools::toolRow(tool);
    b.c.SetTool(tool);
    switch (row.release) {
    case Release::PointOrDiscard:
    case Release::Shutter:
        // The free line and the free-draw shutter follow the hand; the others span the stroke.
        b.stroke(tool == 11 || row.creation == Creation::EmptyAlways ? loop() : bentLine());
        break;
    case Release::FreeDraw:
    case Release::Lasso:
        b.stroke(loop());
        break;
    case Release::AddOnly:
    case Release::AddAndSelect:
        for (int i = 0; i < 5; ++i)
            b.clickAt(clickPoint(i));
        b.doubleClickAt(clickPoint(4));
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

} // namespace toolrecords
