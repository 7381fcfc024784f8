/*
 * Works out the tag dialog's rectangle from its content and screen, and tells which value
 * representations hold binary data.
 */
#include "dicom/tag_dialog_geometry.h"

// std
#include <algorithm>
#include <iterator>

QRect FitDialogToContent(const QRect &dialog, int wantedWidth, const QRect &available)
{
    QRect fitted = dialog;
    int width = std::max(dialog.width(), wantedWidth);
    int height = dialog.height();
    if (available.isEmpty()) {
        fitted.setWidth(width);
        return fitted;
    }
    width = std::min(width, available.width());
    height = std::min(height, available.height());
    const QPoint centre = dialog.center();
    fitted.setSize(QSize(width, height));
    fitted.moveCenter(centre);
    // The + 1 is there because QRect::right() is left + width - 1: on an area from 0 to 1919, a
    // dialog 800 wide can start at 1120 at most. The sizes were capped above, so the upper bound
    // never falls below the lower one, as std::clamp requires.
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() + 1 - width));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() + 1 - height));
    return fitted;
}

bool IsBinaryValueRepresentation(const QString &vr)
{
    static const QString kBinary[]
        = {QStringLiteral("OB"), QStringLiteral("OD"), QStringLiteral("OF"), QStringLiteral("OL"),
           QStringLiteral("OV"), QStringLiteral("OW"), QStringLiteral("UN")};
    return std::find(std::begin(kBinary), std::end(kBinary), vr) != std::end(kBinary);
}
