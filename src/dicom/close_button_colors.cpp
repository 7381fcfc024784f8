#include "dicom/close_button_colors.h"

// std
#include <cstdlib>
// Local
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"

void StyleCloseButton(CMyFlatColorButton *button, const QColor &background, const QColor &textColor)
{
    if (!button)
        return;
    const auto number = [](const QColor &c) { return qint64(c.red() | (c.green() << 8) | (c.blue() << 16)); };
    const QColor text = std::abs(number(background) - number(textColor)) < 1000 ? QColor(255, 255, 255) : textColor;
    const QColor lighter((background.red() + 24) & 0xFF, (background.green() + 24) & 0xFF,
                         (background.blue() + 24) & 0xFF);
    button->SetFaceColor(background);
    button->SetHotFaceColor(lighter);
    button->SetTextColor(text);
    button->SetBorderColor(lighter);
    const QFont font = GetGlobalData().fontRegular.toQFont();
    button->SetTextFont(&font);
}
