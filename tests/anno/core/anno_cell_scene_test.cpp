// A real image in a real cell with annotations that draw through the shared vocabulary: what
// a user sees at rest, with a selection, a shutter and a measurement in progress (and nothing of
// one left unfinished by its tool), then during a move and a handle drag. The drawing each annotation was asked for is
// checked; with ZAVRIX_SCREENSHOT_DIR set the cell is also saved as PNG files to look at.
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_ex.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_type_registry.h"
#include "model/instance.h"
#include "platform/dicom/codec_registration.h"
#include "platform/qpainter_graphics.h"
#include "test_data.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"
// Qt
#include <QDir>
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>

namespace geo = annogeometry;

namespace {

std::vector<QString> g_drawn;

// The annotations of the scene. Points are image pixels; each notes how it was drawn.
class SceneAnno : public CAnnoEx {
public:
    SceneAnno(int type, QString name, std::vector<QPoint> points)
        : CAnnoEx(type)
        , name(std::move(name))
    {
        CopyPoints(points);
        RequiredPoints = int(points.size());
    }
    bool DrawTrackingMove(platform::Graphics &g, int dx, int dy, const platform::Rect &d,
                          const platform::Rect &i) override
    {
        g_drawn.push_back(name + " moved");
        std::vector<QPointF> shown;
        for (const QPoint &p : Points)
            shown.push_back(geo::ImageToScreenPointF(p.x() + dx, p.y() + dy, d, i));
        return figure(g, shown);
    }
    bool DrawTrackingPoint(platform::Graphics &g, int x, int y, const platform::Rect &d,
                           const platform::Rect &i) override
    {
        std::vector<QPointF> shown = screen(d, i);
        if (IsIncomplete()) {
            g_drawn.push_back(name + " in progress");
            shown.push_back(QPointF(x, y));
            figure(g, shown);
            return DrawNumberedAnchors(g, d, i);
        }
        g_drawn.push_back(name + " dragged");
        if (SelectedPoint >= 0 && SelectedPoint < int(shown.size()))
            shown[size_t(SelectedPoint)] = QPointF(x, y);
        return figure(g, shown);
    }
    bool OnDraw(platform::Graphics &g, const platform::Rect &d, const platform::Rect &i) override
    {
        if (!geo::IsValidRect(d) || !geo::IsValidRect(i))
            return false;
        // What the cell's picture shows: a paint may also lay the figure out on a surface of
        // its own, to keep its values clear of it.
        if (dynamic_cast<platform::QPainterGraphics *>(&g))
            g_drawn.push_back(name + (IsFaded() ? " faded" : IsSelected() ? " selected" : " at rest"));
        return figure(g, screen(d, i));
    }
    int HitTest(QPoint, const platform::Rect &, const platform::Rect &) override { return StateIdle; }
    QString ToString() const override { return FormatRecord(); }
    bool FromString(const QString &record) override { return ParseRecord(record); }
    bool IsComplete() const override { return GetPointCount() >= RequiredPoints; }

    void select(int point)
    {
        SetSelected(true);
        SelectedPoint = point;
    }
    void setAnchorLook(int size, platform::ColorRef color, int transparency, int shape)
    {
        AnchorSize = size;
        AnchorColor = color;
        AnchorTransparency = transparency;
        AnchorShape = shape;
    }
    QString name;

protected:
    virtual bool figure(platform::Graphics &g, const std::vector<QPointF> &p) = 0;
    std::vector<QPointF> screen(const platform::Rect &d, const platform::Rect &i) const
    {
        std::vector<QPointF> out;
        for (const QPoint &p : Points)
            out.push_back(geo::ImageToScreenPointF(p.x(), p.y(), d, i));
        return out;
    }
};

// A length: the line and a label box with a curved leader.
class SceneDistance : public SceneAnno {
public:
    SceneDistance(QString name, std::vector<QPoint> points)
        : SceneAnno(AnnoDist, std::move(name), std::move(points))
    { }

protected:
    bool figure(platform::Graphics &g, const std::vector<QPointF> &p) override
    {
        DrawStyledLineF(g, p[0], p[1], 0);
        const QPointF middle = GetMidPointF(p[0], p[1]);
        DrawLabelBoxF(g, middle, middle + QPointF(70, -45), FormatDistanceF(Points[0], Points[1]));
        return true;
    }
};

// An angle: two arms, the dotted arc and a label with an arrow to the arc.
class SceneAngle : public SceneAnno {
public:
    SceneAngle(QString name, std::vector<QPoint> points)
        : SceneAnno(AnnoMiddleAngle, std::move(name), std::move(points))
    { }

protected:
    bool figure(platform::Graphics &g, const std::vector<QPointF> &p) override
    {
        DrawStyledLinesInt(g, QPolygon {p[0].toPoint(), p[1].toPoint()}, 0);
        if (p.size() < 3)
            return true;
        DrawStyledLineF(g, p[1], p[2], 0);
        const QPointF middle = DrawAngleArcF(g, p[1], p[0], p[2], 0, 0);
        const QString text = QStringLiteral("%1").arg(GetAngleF(p[1], p[0], p[2]), 4, 'f', 1) + QChar(0x00B0);
        DrawLeaderLabelF(g, middle, p[1] + QPointF(-80, 60), text);
        return true;
    }
};

// An elliptic shutter: the display area outside the ellipse tinted.
class SceneShutter : public SceneAnno {
public:
    SceneShutter(QString name, std::vector<QPoint> points)
        : SceneAnno(AnnoShutterEllipse, std::move(name), std::move(points))
    {
        m_crRegion = platform::refFromRgb(0, 40, 120);
        ShutterTransparency = 35;
    }

protected:
    bool figure(platform::Graphics &g, const std::vector<QPointF> &p) override
    {
        m_rgn = platform::Path();
        m_rgn.addRectangle(QRectF(ViewData->DisplayRect.left, ViewData->DisplayRect.top, ViewData->DisplayRect.width(),
                                  ViewData->DisplayRect.height()));
        m_rgn.addEllipse(QRectF(p[0], p[1]).normalized());
        FillShutterRegion(g);
        return true;
    }
};

// A note: a text in a rounded box, with square handle glyphs at its corners when selected.
class SceneNote : public SceneAnno {
public:
    SceneNote(QString name, std::vector<QPoint> points)
        : SceneAnno(AnnoText, std::move(name), std::move(points))
    { }

protected:
    bool figure(platform::Graphics &g, const std::vector<QPointF> &p) override
    {
        const QRectF box = QRectF(p[0], p[1]).normalized();
        DrawRoundedTextBox(g, box, QColor(40, 40, 40));
        DrawTextF(g, box.center(), QStringLiteral("CT small, 1997"));
        if (IsSelected()) {
            for (const QPointF &corner : {box.topLeft(), box.bottomRight()}) {
                QRectF handle(corner - QPointF(6, 6), QSizeF(12, 12));
                DrawSquareHandleOutline(g, handle, Qt::yellow);
            }
        }
        return true;
    }
};

template<class T> T *add(CAnnoContainer &c, std::unique_ptr<T> a, bool shutter = false)
{
    T *raw = a.get();
    a->SetLine(0x00FFFF, 2); // yellow
    a->SetFont(QStringLiteral("Segoe UI"), 110, 0x000000);
    if (shutter)
        c.AddShutter(std::move(a));
    else
        c.AddAnnotation(std::move(a));
    return raw;
}

} // namespace

TEST(AnnoCellScene, EveryStateOfTheAnnotationsIsPaintedOverTheImage)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::dicom::registerCodecs();
    PlaceholderWindow window;
    window.resize(600, 520);
    QString error;
    ASSERT_TRUE(window.open(testdata::pydicomFile("CT_small.dcm"), &error)) << error.toStdString();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *c = dynamic_cast<CAnnoContainer *>(window.cell()->GetInstance()->GetAnnoContainer());
    ASSERT_NE(c, nullptr);

    // An angle of the middle-angle tool left after two points: it goes with its tool.
    const CAnnoTypeRegistry::Constructor angle
        = [] { return std::make_unique<SceneAngle>(QStringLiteral("angle"), std::vector<QPoint> {}); };
    CAnnoTypeRegistry::Register(CAnno::AnnoMiddleAngle, AnnoListKind::Annotation, angle,
                                [](const CAnno &from) -> std::unique_ptr<CAnno> {
                                    auto copy = std::make_unique<SceneAngle>(static_cast<const SceneAngle &>(from).name,
                                                                             std::vector<QPoint> {});
                                    copy->CopyFrom(from);
                                    return copy;
                                });
    c->SetTool(32);
    auto left = std::make_unique<SceneAngle>(QStringLiteral("waiting angle"), std::vector<QPoint> {{20, 30}, {40, 15}});
    left->SetLine(0x00FFFF, 2);
    c->BeginCurrent(std::move(left));
    c->SetTool(0);
    ASSERT_FALSE(c->HasFadedCopies());

    add(*c, std::make_unique<SceneShutter>("shutter", std::vector<QPoint> {{6, 6}, {122, 122}}), true);
    SceneDistance *rest
        = add(*c, std::make_unique<SceneDistance>("distance", std::vector<QPoint> {{30, 90}, {95, 100}}));
    SceneDistance *chosen
        = add(*c, std::make_unique<SceneDistance>("chosen", std::vector<QPoint> {{35, 60}, {90, 40}}));
    chosen->select(1);
    SceneNote *note = add(*c, std::make_unique<SceneNote>("note", std::vector<QPoint> {{70, 122}, {118, 112}}));
    note->SetFont(QStringLiteral("Segoe UI"), 110, 0xFFFFFF);
    note->select(0);
    // An angle being placed: two points down, the mouse at the third.
    c->SetTool(4);
    auto placing = std::make_unique<SceneAngle>(QStringLiteral("new angle"), std::vector<QPoint> {{80, 30}, {60, 70}});
    placing->SetLine(0xFF00FF, 2);
    placing->SetFont(QStringLiteral("Segoe UI"), 110, 0xFFFFFF);
    placing->setAnchorLook(14, 0x00FF00, 20, 1);
    placing->SetState(CAnno::StateCollecting);
    c->BeginCurrent(std::move(placing));
    chosen->select(1);
    note->select(0);

    const platform::Rect area = window.cell()->GetDisplayStatus().imageArea;
    const auto toScreen = [&](QPoint image) {
        return geo::ImageToScreenPoint(image.x(), image.y(), area, platform::Rect(0, 0, 128, 128));
    };
    const auto shoot = [&](const char *file) {
        g_drawn.clear();
        const QImage shot = window.grab().toImage();
        if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
            shot.save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(QString::fromLatin1(file)));
        return g_drawn;
    };

    c->SetTrackingState({false, 4, toScreen({100, 45}), QPoint()});
    EXPECT_EQ(shoot("anno-scene-rest.png"),
              (std::vector<QString> {"shutter at rest", "distance at rest", "chosen selected", "note selected",
                                     "new angle in progress"}));

    // The selection moves with the button held, without handles.
    c->ForgetCurrent();
    c->SetTrackingState({true, 1, toScreen({60, 60}), QPoint(8, -20), true});
    EXPECT_EQ(shoot("anno-scene-move.png"),
              (std::vector<QString> {"shutter at rest", "distance at rest", "chosen moved", "note moved"}));

    // A handle drag: the chosen distance's second end follows the pointer once it has gone
    // past a click's span.
    note->SetSelected(false);
    c->SetCurrentListed(chosen); // the handle under the pointer is its own
    c->SetTrackingState({true, 2, toScreen({110, 20}), QPoint(), true});
    EXPECT_EQ(shoot("anno-scene-drag.png"),
              (std::vector<QString> {"shutter at rest", "distance at rest", "chosen dragged", "note at rest"}));
    EXPECT_EQ(rest->GetPoints().front(), QPoint(30, 90)); // drawing never moves the points
}
