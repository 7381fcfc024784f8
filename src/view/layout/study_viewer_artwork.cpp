#include "view/layout/study_viewer_artwork.h"

// std
#include <functional>

// Qt
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
// Local
#include "ui/command_pictures.h"
#include "ui/picture_tables.h"

namespace {

QImage emptyStrip(int size, int count)
{
    QImage strip(size * count, size, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    return strip;
}

// Paints one picture in a 32-unit box at position index of the strip.
template<class Draw> void paintAt(QImage &strip, int size, int index, Draw draw)
{
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(index * size, 0);
    p.scale(size / 32.0, size / 32.0);
    draw(p);
}

const QColor kLight(225, 232, 240);
const QColor kGo(90, 200, 110);
const QColor kHalt(220, 80, 70);

void triangle(QPainter &p, double x, double y, double w, double h, bool right, const QColor &colour)
{
    QPolygonF t;
    if (right)
        t << QPointF(x, y) << QPointF(x + w, y + h / 2) << QPointF(x, y + h);
    else
        t << QPointF(x + w, y) << QPointF(x, y + h / 2) << QPointF(x + w, y + h);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(t);
}

void bar(QPainter &p, double x, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(x, 8, 4, 16));
}

} // namespace

const char *StudyToolbarPictureFile(int index)
{
    using namespace picture_tables;
    if (const char *own = FileAt(kStudyToolbarOwn, index))
        return own;
    return FileAt(kViewerSet, index);
}

QImage StudyToolbarPicture(int index, int size)
{
    const char *file = StudyToolbarPictureFile(index);
    return file ? command_pictures::Render(QString::fromLatin1(file), size) : QImage();
}

QImage CineToolbarStrip(int size)
{
    QImage strip = emptyStrip(size, kSmallToolbarStripCount);
    paintAt(strip, size, 0, [](QPainter &p) { // previous frame
        bar(p, 22, kLight);
        triangle(p, 8, 8, 12, 16, false, kLight);
    });
    paintAt(strip, size, 1, [](QPainter &p) { triangle(p, 9, 6, 17, 20, true, kGo); }); // play
    paintAt(strip, size, 2, [](QPainter &p) { // stop
        p.setPen(Qt::NoPen);
        p.setBrush(kHalt);
        p.drawRect(QRectF(8, 8, 16, 16));
    });
    paintAt(strip, size, 3, [](QPainter &p) { // next frame
        bar(p, 6, kLight);
        triangle(p, 12, 8, 12, 16, true, kLight);
    });
    paintAt(strip, size, 4, [](QPainter &p) { // first frame
        bar(p, 4, kLight);
        triangle(p, 9, 8, 10, 16, false, kLight);
        triangle(p, 18, 8, 10, 16, false, kLight);
    });
    paintAt(strip, size, 5, [](QPainter &p) { // last frame
        triangle(p, 4, 8, 10, 16, true, kLight);
        triangle(p, 13, 8, 10, 16, true, kLight);
        bar(p, 24, kLight);
    });
    return strip;
}

QImage ManagerToolbarStrip(int size)
{
    QImage strip = emptyStrip(size, kSmallToolbarStripCount);
    const auto arrow = [](QPainter &p, bool right) {
        p.setPen(QPen(kLight, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7, 16), QPointF(25, 16));
        if (right)
            p.drawPolyline(QPolygonF({QPointF(17, 8), QPointF(25, 16), QPointF(17, 24)}));
        else
            p.drawPolyline(QPolygonF({QPointF(15, 8), QPointF(7, 16), QPointF(15, 24)}));
    };
    paintAt(strip, size, 2, [&](QPainter &p) { arrow(p, false); });
    paintAt(strip, size, 3, [&](QPainter &p) { arrow(p, true); });
    paintAt(strip, size, 4, [](QPainter &p) { // close all: a stack crossed out
        p.setPen(QPen(kLight, 1.5));
        p.setBrush(QColor(60, 70, 80));
        p.drawRect(QRectF(9, 4, 18, 18));
        p.drawRect(QRectF(5, 8, 18, 18));
        p.setPen(QPen(kHalt, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 12), QPointF(19, 22));
        p.drawLine(QPointF(19, 12), QPointF(9, 22));
    });
    return strip;
}

// Local
#include "ui/toolbar/my_tool_bar.h"

namespace {

CMyToolBar *viewerToolBar(QWidget *owner, const std::function<void(CMyToolBar *)> &loadImages)
{
    auto *bar = new CMyToolBar(owner);
    bar->setObjectName(QStringLiteral("ViewerToolBar"));
    loadImages(bar);
    bar->SetOwner(owner);
    bar->SetButtonUpNotifyWnd(owner);
    bar->EnableCustomizeButton(true, 0, QString());
    bar->show();
    return bar;
}

} // namespace

CMyToolBar *CreateViewerToolBar(QWidget *owner, const QImage &strip, int imageSize)
{
    return viewerToolBar(owner, [&](CMyToolBar *bar) { bar->LoadImageStrip(strip, QSize(imageSize, imageSize)); });
}

CMyToolBar *CreateViewerToolBar(QWidget *owner, int count, std::function<QImage(int index, int size)> picture,
                                int imageSize)
{
    return viewerToolBar(owner, [&](CMyToolBar *bar) {
        bar->LoadDrawnImages(
            count, [picture = std::move(picture), imageSize](int index) { return picture(index, imageSize); },
            QSize(imageSize, imageSize));
    });
}
