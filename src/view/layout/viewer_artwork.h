#pragma once

// Qt
#include <QImage>

// The pictures of an empty viewer screen, drawn by the program itself: a dark picture that
// covers the screen and the program's logo (a mark and the program's name on a transparent
// ground), in a normal size and a large one for screens wider than 1920 pixels.
QImage ViewerBackgroundPicture();
QImage ViewerLogo(bool large);
