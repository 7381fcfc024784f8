/*
 * Paints the two pictures of an empty screen with QPainter, so no image files are needed. Each
 * call builds and returns a new image, which a caller that repaints often should keep. Both use
 * fixed coordinates, and only the logo has a second size.
 */
#include "view/layout/viewer_artwork.h"

// std
#include <cmath>
// Qt
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
// Local
#include "platform/platform.h"

QImage ViewerBackgroundPicture()
{
    // Slices of a scan fanned out in the dark: seen through the black veil laid over it, they
    // only tint the screen.
    QImage image(800, 500, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ground(QPointF(400, 250), 520);
    ground.setColorAt(0, QColor(28, 58, 92));
    ground.setColorAt(1, QColor(6, 12, 22));
    p.fillRect(image.rect(), ground);
    for (int i = 0; i < 9; ++i) {
        // t runs from 0 to 1, moving the centre from x = 270 to 530. The middle slice has radii
        // 150 and 190, the outermost 120 and 170.
        const double t = i / 8.0;
        QPainterPath slice;
        slice.addEllipse(QPointF(400 + 260 * (t - 0.5), 250), 150 - 60 * std::abs(t - 0.5),
                         190 - 40 * std::abs(t - 0.5));
        p.setPen(QPen(QColor(90, 150, 200, 70), 2));
        p.setBrush(QColor(60, 110, 160, 18));
        p.drawPath(slice);
    }
    return image;
}

QImage ViewerLogo(bool large)
{
    const int scale = large ? 2 : 1;
    QImage image(480 * scale, 120 * scale, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the ground must be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is in 480 x 120 units; the large logo comes out at 960 x 240.
    p.scale(scale, scale);
    // The mark: a ring crossed by a stack of three slices.
    QLinearGradient ringColour(QPointF(10, 10), QPointF(110, 110));
    ringColour.setColorAt(0, QColor(120, 200, 255));
    ringColour.setColorAt(1, QColor(40, 110, 190));
    p.setPen(QPen(QBrush(ringColour), 9));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(14, 14, 92, 92));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // Opacity falls from 230 through 180 to 130 as the bars step right and down.
        p.setBrush(QColor(230, 240, 250, 230 - 50 * i));
        p.drawRoundedRect(QRectF(38 + 8 * i, 32 + 20 * i, 44, 14), 4, 4);
    }
    // The program's name.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(235, 242, 250));
    p.drawText(QRectF(128, 0, 352, 120), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(platform::kProgramName));
    return image;
}
