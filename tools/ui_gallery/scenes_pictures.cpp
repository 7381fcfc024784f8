// The command pictures: every SVG of the program's picture folder at both strip sizes on the
// ribbon's face, with its name, so that a new or changed picture can be looked at beside the rest.

// Qt
#include <QPainter>
// Local
#include "scene_registry.h"
#include "ui/command_pictures.h"
#include "ui/ribbon/ribbon_drawing.h"

using namespace gallery;

namespace {

Shot pictureSheet()
{
    const QStringList names = command_pictures::Names();
    constexpr int kColumns = 6, kCellWidth = 190, kCellHeight = 44;
    const int rows = int((names.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * kCellWidth, std::max(rows, 1) * kCellHeight, QImage::Format_RGB32);
    sheet.fill(QColor::fromRgba(ribbon_draw::kCategoryFace));
    QPainter p(&sheet);
    p.setPen(QColor(210, 210, 210));
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    for (int i = 0; i < int(names.size()); ++i) {
        const int x = (i % kColumns) * kCellWidth, y = (i / kColumns) * kCellHeight;
        p.drawImage(x + 6, y + 6, command_pictures::Render(names[i], 32));
        p.drawImage(x + 44, y + 14, command_pictures::Render(names[i], 16));
        p.drawText(QRect(x + 66, y, kCellWidth - 68, kCellHeight), Qt::AlignVCenter | Qt::TextWordWrap, names[i]);
    }
    return {sheet, {}};
}

const RegisterScene sheet("command-pictures", "every command picture at 32 and 16 pixels on the ribbon's face",
                          pictureSheet);

} // namespace
