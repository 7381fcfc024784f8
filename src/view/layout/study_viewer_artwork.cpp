/*
 * Supplies the study viewer's toolbar pictures and builds the tool bars that show them. Study
 * toolbar pictures are looked up by index and rendered one at a time on request, while the cine
 * and manager sets are painted at once into a horizontal strip. Both CreateViewerToolBar overloads
 * share one setup routine and differ in the callback that loads the images.
 */
#include "view/layout/study_viewer_artwork.h"

// std
#include <functional>
// Qt
#include <QPainter>
// Local
#include "ui/command_pictures.h"
#include "ui/picture_tables.h"

namespace {

QImage emptyStrip(int size, int count)
{
    QImage strip(size * count, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill, cells that no table entry paints
    // would show garbage.
    strip.fill(Qt::transparent);
    return strip;
}

// The pictures a table names, side by side; transparent where it names none.
template<std::size_t N> QImage tableStrip(const picture_tables::Entry (&table)[N], int size, int count)
{
    QImage strip = emptyStrip(size, count);
    QPainter p(&strip);
    // Entry index times size is the left edge, so index 3 at 16 pixels is painted at x = 48.
    // Indices from count upwards would fall outside the strip and are skipped.
    for (const picture_tables::Entry &entry : table)
        if (entry.index < count)
            command_pictures::Paint(p, QString::fromLatin1(entry.file), QRectF(entry.index * size, 0, size, size));
    return strip;
}

} // namespace

const char *StudyToolbarPictureFile(int index)
{
    using namespace picture_tables;
    // The viewer's own table is asked first, so its entry replaces the shared picture at the same
    // index.
    if (const char *own = FileAt(kStudyToolbarOwn, index))
        return own;
    return FileAt(kViewerSet, index);
}

QImage StudyToolbarPicture(int index, int size)
{
    const char *file = StudyToolbarPictureFile(index);
    return file ? command_pictures::Render(QString::fromLatin1(file), size, command_pictures::ScreenPixelRatio())
                : QImage();
}

QImage CineToolbarStrip(int size)
{
    return tableStrip(picture_tables::kCineToolbarSet, size, kSmallToolbarStripCount);
}

QImage ManagerToolbarStrip(int size)
{
    return tableStrip(picture_tables::kManagerToolbarSet, size, kSmallToolbarStripCount);
}

// Local
#include "ui/toolbar/my_tool_bar.h"

namespace {

CMyToolBar *viewerToolBar(QWidget *owner, const std::function<void(CMyToolBar *)> &loadImages)
{
    auto *bar = new CMyToolBar(owner);
    bar->setObjectName(QStringLiteral("ViewerToolBar"));
    // The callback runs before this function returns, which is why the callers may capture their
    // arguments by reference.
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
        // This inner function is kept for drawing later, after the call has ended, so it owns the
        // moved picture function and a copy of imageSize instead of referring to the parameters.
        bar->LoadDrawnImages(
            count, [picture = std::move(picture), imageSize](int index) { return picture(index, imageSize); },
            QSize(imageSize, imageSize));
    });
}
