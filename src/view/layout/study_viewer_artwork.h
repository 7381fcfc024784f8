#pragma once

// std
#include <functional>
// Qt
#include <QImage>

// The toolbar pictures of the study viewer: the program's command pictures (command_pictures.h,
// at the indices picture_tables.h gives), size 32 or 16 pixels; only the indices the toolbars use
// hold a picture, the others are transparent.
// - The study toolbar's 197 pictures, each drawn when a button first shows it: the viewer's command
//   pictures (so that a command the user adds keeps its ribbon picture) but for its own 41
//   selected images only, 42 key images only, 45 apply to this series, 46 apply to selected images.
// - CineToolbarStrip: a strip of 10 images; 0 previous frame, 1 play, 2 stop, 3 next frame, 4 first
//   frame, 5 last frame.
// - ManagerToolbarStrip: a strip of 10 images; 2 previous study, 3 next study, 4 close all studies.
inline constexpr int kStudyToolbarImageCount = 197;
inline constexpr int kSmallToolbarStripCount = 10;
// The file of the study toolbar's picture at index (see command_pictures.h); nullptr for none.
const char *StudyToolbarPictureFile(int index);
// That picture at size x size logical pixels, drawn at the screens' pixel ratio; null for none.
QImage StudyToolbarPicture(int index, int size);
QImage CineToolbarStrip(int size);
QImage ManagerToolbarStrip(int size);

class CMyToolBar;
class QWidget;
// A toolbar of the viewer's style for owner (its child, commands and button-up notices to it):
// the strip's images, the overflow button without a customise command, shown.
CMyToolBar *CreateViewerToolBar(QWidget *owner, const QImage &strip, int imageSize);
// The same with count pictures drawn by picture(index, imageSize) when first shown.
CMyToolBar *CreateViewerToolBar(QWidget *owner, int count, std::function<QImage(int index, int size)> picture,
                                int imageSize);
