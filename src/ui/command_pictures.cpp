#include "ui/command_pictures.h"

// std
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
// Qt
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// The library is static: its resources register only when asked. Outside any namespace, as the
// resource's registration function is declared where this is called.
static void ensurePictureResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)done;
}

namespace {

const QString kFolder = QStringLiteral(":/pictures/");
const QString kSmallFolder = QStringLiteral(":/pictures/16/");

// Below this many device pixels a picture is closer to 16 than to 32, and its 16-pixel drawing,
// where it has one, is the sharper of the two.
constexpr qreal kSmallBelow = 24.0;

enum class Drawing { Full, Small };

// One parsed picture per name, drawing and ink; a name without a picture keeps a null entry, so
// that a missing file is looked for once.
QSvgRenderer *renderer(const QString &name, QRgb ink, Drawing drawing = Drawing::Full)
{
    static std::map<std::tuple<QString, QRgb, Drawing>, std::unique_ptr<QSvgRenderer>> parsed;
    const auto key = std::make_tuple(name, ink, drawing);
    if (const auto it = parsed.find(key); it != parsed.end())
        return it->second.get();
    ensurePictureResources();
    std::unique_ptr<QSvgRenderer> svg;
    QFile file((drawing == Drawing::Small ? kSmallFolder : kFolder) + name + QStringLiteral(".svg"));
    // A name is a file of the folder, never a path out of it.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && file.open(QIODevice::ReadOnly)) {
        QByteArray text = file.readAll();
        text.replace("currentColor", QColor::fromRgba(ink).name(QColor::HexRgb).toLatin1());
        svg = std::make_unique<QSvgRenderer>(text);
        if (!svg->isValid())
            svg.reset();
    }
    return parsed.emplace(key, std::move(svg)).first->second.get();
}

} // namespace

namespace command_pictures {

bool Paint(QPainter &painter, const QString &name, const QRectF &box, QRgb ink)
{
    QSvgRenderer *svg = renderer(name, ink);
    if (!svg || box.isEmpty())
        return false;
    // The strokes of the full drawing land between pixels at 16: there the one drawn on the
    // 16-pixel grid takes its place.
    if (painter.deviceTransform().mapRect(box).width() < kSmallBelow)
        if (QSvgRenderer *small = renderer(name, ink, Drawing::Small))
            svg = small;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    svg->render(&painter, box);
    painter.restore();
    return true;
}

QImage Render(const QString &name, int size, qreal ratio, QRgb ink)
{
    if (size <= 0 || !(ratio > 0) || !renderer(name, ink))
        return QImage();
    const int pixels = int(std::ceil(size * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    Paint(painter, name, QRectF(0, 0, size, size), ink);
    return image;
}

qreal ScreenPixelRatio()
{
    return qGuiApp ? std::max<qreal>(1.0, qGuiApp->devicePixelRatio()) : 1.0;
}

QStringList Names()
{
    ensurePictureResources();
    QStringList names;
    const QStringList files = QDir(kFolder).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        names << file.chopped(4);
    return names;
}

} // namespace command_pictures
