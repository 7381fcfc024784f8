#pragma once

// Qt
#include <QColor>

class CMyFlatColorButton;

// The Close button of the tag and report dialogs on the dialog's background: face the
// background, hover face and border 24 lighter per channel (wrapping within 8 bits), text in
// textColor, or white where textColor is too near the background to read (the two as
// 0x00BBGGRR numbers less than 1000 apart), and the framework's regular font.
void StyleCloseButton(CMyFlatColorButton *button, const QColor &background, const QColor &textColor);
