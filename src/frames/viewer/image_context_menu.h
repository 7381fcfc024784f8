#pragma once

// Qt
#include <QString>
#include <QStringList>
// std
#include <functional>
// Local
#include "ui/menu_spec.h"

class CAnnoContainer;

// The right-click menus of an image cell, as menus the frame of the cell's screen shows: the
// annotation menu while annotations or shutters of the image are selected, else the image menu.
// Built as plain data, so that they can be checked without showing them.

// What the annotation menu needs of an image's selection.
struct AnnotationMenuState {
    // Type id of the one selected annotation (shutters not counted) when it has a block of its
    // own in the menu; 0 otherwise.
    int singleType = 0;
    // The states the block items carry check marks for.
    bool sawBladeShown = false;
    bool lockedToCenter = false;
    bool sawSizeLocked = false;
    bool sawBladeRotated = false;
    bool lineFragmentMoved = false;
    bool lineFragmentRight = false;
    bool lassoFixPoints = false;
    bool lassoSoftenPoints = false;
    bool spineShapeShown = false;
    bool spineShapeKept = false;
    bool movingTtaFragment = false;
};

// The state of a container's selection: the check marks of the one selected annotation's
// block, asked of it through the container.
AnnotationMenuState QueryAnnotationMenuState(const CAnnoContainer &container);

// The user's own items, as stored (names, in list order).
struct ImageMenuUserItems {
    QStringList marks;
    QStringList freeLines;
    QStringList curveLines;
};

// Texts of the program go through translate; user item names do not.
using MenuTranslator = std::function<QString(const QString &)>;

MenuSpec BuildAnnotationContextMenu(const AnnotationMenuState &state, const MenuTranslator &translate);
MenuSpec BuildImageContextMenu(const ImageMenuUserItems &items, const MenuTranslator &translate);

// A stored name as a menu text that shows it unchanged: '&' doubled, a tab (which would start the
// shortcut column) shown as a blank.
QString EscapeMenuText(const QString &text);
