// Self
#include "spine_test_support.h"

// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QMouseEvent>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "grey_image.h"
#include "label_clearance.h"
#include "model/instance.h"
#include "platform/recording_graphics.h"
#include "view/cell/placeholder_window.h"
#include "view/cell/ui_instance_base.h"

namespace geo = annogeometry;

namespace spinetest {

QString makeImage(const QString &folder, int columns, int rows, const QString &spacing, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    // The size_t casts come before the multiplication, so the pixel count cannot overflow an int.
    // A failed write is recorded as a test failure, but the path is returned all the same.
    EXPECT_TRUE(testdata::writeGreyImage(path, {.columns = columns,
                                                .rows = rows,
                                                .pixels = std::vector<uint8_t>(size_t(columns) * size_t(rows), 20),
                                                .patientName = "Spine^Test",
                                                .pixelSpacing = spacing.toLatin1(),
                                                .identityWindow = true}));
    return path;
}

// Nothing here throws on a failed open: ok() simply stays false, and a test has to check it before
// it clicks or draws. Without a window size, a 640 x 800 image gets a window of 648 x 808.
Cell::Cell(int columns, int rows, const QString &spacing, QSize window)
    : m_dir(std::make_unique<QTemporaryDir>())
    , m_window(std::make_unique<PlaceholderWindow>())
{
    const QString path = makeImage(m_dir->path(), columns, rows, spacing);
    // The cell keeps a 4-pixel margin around the fitted image.
    m_window->resize(window.isEmpty() ? QSize(columns + 8, rows + 8) : window);
    if (!m_window->open(path))
        return;
    m_window->show();
    // The container is part of the condition because texts() and the label checks dereference it
    // without a test of their own.
    m_ok = QTest::qWaitForWindowExposed(m_window.get()) && annotations();
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares. The window is destroyed before the folder its image lies in, as members go in reverse
// order.
Cell::~Cell() = default;

CUIInstanceBase *Cell::cell() const
{
    return m_window->cell();
}

CAnnoContainer *Cell::annotations() const
{
    CUIInstanceBase *c = cell();
    // Null when there is no cell, no instance in it, or a container of another class.
    return c && c->GetInstance() ? dynamic_cast<CAnnoContainer *>(c->GetInstance()->GetAnnoContainer()) : nullptr;
}

void Cell::selectTool(int cellCode)
{
    cell()->SelectTool(cellCode, QString());
}

QPoint Cell::screen(QPoint image) const
{
    const CUIInstanceDisplayStatus &s = cell()->GetDisplayStatus();
    // The display status is read at every call, so a point follows a change of zoom or layout
    // between two clicks.
    return geo::ImageToScreenPoint(image.x(), image.y(), s.imageArea, s.imageRect);
}

void Cell::click(QPoint image)
{
    // Mapped once, so that press and release hit the same pixel even if the press changes the
    // view.
    const QPoint at = screen(image);
    QTest::mouseMove(cell()->Surface(), at);
    QTest::mousePress(cell()->Surface(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(cell()->Surface(), Qt::LeftButton, {}, at);
}

void Cell::clicks(const std::vector<QPoint> &image)
{
    for (const QPoint &p : image)
        click(p);
}

void Cell::doubleClick(QPoint image)
{
    QTest::mouseDClick(cell()->Surface(), Qt::LeftButton, {}, screen(image));
}

void Cell::move(QPoint image)
{
    QTest::mouseMove(cell()->Surface(), screen(image));
}

void Cell::drag(QPoint from, QPoint to)
{
    dragScreen(screen(from), screen(to));
}

void Cell::dragScreen(QPoint from, QPoint to)
{
    // QTest::mouseMove takes no held buttons, so the moves are built by hand to carry the left
    // button during the drag.
    const auto moveTo = [this](QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), cell()->mapToGlobal(QPointF(at)), Qt::NoButton, buttons, {});
        QApplication::sendEvent(cell(), &event);
    };
    moveTo(from, Qt::NoButton);
    QTest::mousePress(cell()->Surface(), Qt::LeftButton, {}, from);
    // Multiplying before dividing makes the last step land exactly on the target: from (100, 100)
    // to (140, 120) the moves go to (110, 105), (120, 110), (130, 115) and (140, 120).
    for (int step = 1; step <= 4; ++step)
        moveTo(from + (to - from) * step / 4, Qt::LeftButton);
    QTest::mouseRelease(cell()->Surface(), Qt::LeftButton, {}, to);
}

QStringList Cell::texts() const
{
    platform::RecordingGraphics g;
    const CUIInstanceDisplayStatus &s = cell()->GetDisplayStatus();
    annotations()->Draw(g, s.imageArea, s.imageRect);
    return g.texts();
}

std::string Cell::labelFaults() const
{
    const CUIInstanceDisplayStatus &s = cell()->GetDisplayStatus();
    return labelclearance::faultsOfAll(*annotations(), s.imageArea, s.imageRect);
}

std::string Cell::labelFaultsOffLines() const
{
    const CUIInstanceDisplayStatus &s = cell()->GetDisplayStatus();
    return labelclearance::faultsOfAllOffTheirStrokes(*annotations(), s.imageArea, s.imageRect);
}

std::string Cell::labelViewFaults() const
{
    const CUIInstanceDisplayStatus &s = cell()->GetDisplayStatus();
    // The image rectangle comes before the image area here, the reverse of the order in the other
    // checks.
    return labelclearance::faultsOfEach(*annotations(), [&](CAnno &annotation) {
        return labelclearance::viewFaults(annotation, s.imageScreenRect, s.imageRect, s.imageArea);
    });
}

} // namespace spinetest
