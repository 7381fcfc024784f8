/*
 * Gives a Close button its flat colours and the regular font from the global data; null is
 * ignored.
 */
#include "dicom/close_button_colors.h"

// Local
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"

void StyleCloseButton(CMyFlatColorButton *button, const QColor &background, const QColor &textColor)
{
    if (!button)
        return;
    const QFont font = GetGlobalData().fontRegular.toQFont();
    FlatButtonColors::on(background, textColor).applyTo(button, &font);
}
