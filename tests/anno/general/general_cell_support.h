#pragma once

// std
#include <functional>
#include <vector>
// Qt
#include <QDir>
#include <QString>
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "grey_image.h"
#include "model/instance.h"
#include "platform/cursor_service.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"
#include "view/cell/ui_instance_display_status.h"

// A real image cell over a DCMTK-made image for the general measurement tests, clicked as a
// user clicks: press and release at one point, no move between.
namespace generalcell {

// A w x h 8-bit secondary capture whose pixel (x, y) (row y from the top) is value(x, y), with
// the Pixel Spacing given as written ("row\column").
inline QString writeImageOf(const QString &path, int w, int h, const char *pixelSpacing,
                            const std::function<uint8_t(int, int)> &value)
{
    std::vector<uint8_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = value(int(i % size_t(w)), int(i / size_t(w)));
    EXPECT_TRUE(testdata::writeGreyImage(path, {.columns = w,
                                                .rows = h,
                                                .pixels = std::move(pixels),
                                                .patientName = "General^Measurements",
                                                .patientId = "GEN-1",
                                                .pixelSpacing = pixelSpacing}));
    return path;
}

// A w x h secondary-capture ramp with the Pixel Spacing given as written ("row\column").
inline QString writeImage(const QString &path, int w, int h, const char *pixelSpacing)
{
    return writeImageOf(path, w, h, pixelSpacing, [](int x, int y) { return uint8_t(40 + (x + y) % 160); });
}

// Records every cursor move; installed for its lifetime.
class RecordingCursor : public CursorService {
public:
    RecordingCursor() { CursorService::install(this); }
    ~RecordingCursor() override { CursorService::install(nullptr); }
    QPoint position() const override { return m_at; }
    void moveTo(QPoint global) override
    {
        m_at = global;
        moves.push_back(global);
    }
    void setVisible(bool) override { }
    void confine(const QRect &) override { }
    QRect confinement() const override { return QRect(); }
    QRect monitorAt(QPoint) const override { return QRect(0, 0, 1920, 1080); }
    std::vector<QPoint> moves;

private:
    QPoint m_at {10, 10};
};

struct Viewer {
    PlaceholderWindow window;
    CAnnoContainer *container = nullptr;

    bool open(const QString &path, QSize size = QSize(700, 520))
    {
        window.resize(size);
        QString error;
        if (!window.open(path, &error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        container = dynamic_cast<CAnnoContainer *>(window.cell()->GetInstance()->GetAnnoContainer());
        return container != nullptr;
    }
    const CUIInstanceDisplayStatus &status() const { return window.cell()->GetDisplayStatus(); }
    QPoint screenOf(QPoint image) const
    {
        return annogeometry::ImageToScreenPoint(image.x(), image.y(), status().imageArea, status().imageRect);
    }
    // The tool of the cell's style item, then a click at each image point.
    void place(int styleItem, std::initializer_list<QPoint> points)
    {
        window.cell()->SelectTool(styleItem, QString());
        for (const QPoint p : points)
            QTest::mouseClick(window.cell()->Surface(), Qt::LeftButton, {}, screenOf(p));
    }
    CAnno *last() const
    {
        const int n = container->GetAnnotationCount();
        return n ? const_cast<CAnno *>(container->GetAnnotation(n - 1)) : nullptr;
    }
};

// A double-click as the window system delivers it: press and release, then the double-click
// event in place of the second press, then its release.
inline void doubleClick(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// A lasso's release goes on in steps between events: they are run until it is placed.
inline bool lassoReleased(CAnnoContainer *container)
{
    return QTest::qWaitFor([container] { return !container || !container->IsLassoReleasing(); }, 10000);
}

inline void shoot(QWidget &window, const char *file)
{
    if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
        window.grab().save(QDir(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR")).filePath(QString::fromLatin1(file)));
}

} // namespace generalcell
