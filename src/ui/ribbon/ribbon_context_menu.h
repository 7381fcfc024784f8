#pragma once

// Local
#include "ui/menu_spec.h"

// The ids of the ribbon's right-click menu.
enum RibbonMenuId : int {
    RibbonMenuAddToQuickAccess = 105,
    RibbonMenuRemoveFromQuickAccess = 106,
    RibbonMenuMinimize = 107,
    RibbonMenuRestore = 108, // the same text, checked
    RibbonMenuAddToStudyToolbar = 109,
    RibbonMenuRemoveFromStudyToolbar = 110,
    RibbonMenuAddToEnlargedToolbar = 115,
    RibbonMenuRemoveFromEnlargedToolbar = 116,
};

// What the right-click menu depends on, as the bar finds it for the point clicked.
struct RibbonMenuContext {
    enum class Frame { Viewer, StudyList, Other };
    Frame frame = Frame::Viewer;
    bool bothButtonsDown = false;
    bool collapsedPanelButton = false;
    bool hasElement = false;          // an element other than a tab was clicked
    bool subItemOfFlaggedButton = false; // a drop-down item of a button that wants no menu for them
    int id = 0;                       // the element's command id
    bool hasCategory = false;
    int categoryKey = 0;
    bool quickAccessCopy = false;     // the element is on the quick-access toolbar
    bool customizeButtonMenu = false; // the menu is for the customize button
    bool foundInQuickAccess = false;  // the toolbar holds an element with the id
    bool inQuickAccessMenu = false;   // a toolbar button has the id among its menu items
    bool quickAccessHasAnywhere = false; // the toolbar's element tree holds the id (groups too)
    bool canAddToQuickAccess = false;
    bool viewerAccessAllows = true;   // not in the viewer access record's excluded list
    struct Toolbar {
        bool enabled = false;
        bool allows = false;
        bool contains = false;
    };
    Toolbar study;
    Toolbar enlarged;
    bool screenSizeMode = false;      // enlarged-image mode 3 or 4
    bool minimised = false;
};

struct RibbonMenuDecision {
    enum class Result { NotHandled, HandledNoMenu, Menu };
    Result result = Result::NotHandled;
    MenuSpec menu;
};

// The menu for a right click, texts translated: add to / remove from the quick-access list of the
// category's key group, add to / remove from the study and enlarged-image toolbars, and
// "Minimize the Ribbon..." (checked while minimised). The study list gets no menu (handled).
RibbonMenuDecision BuildRibbonContextMenu(const RibbonMenuContext &context);

// The key group of a category key: 1 for 10850 to 10853 (viewer), 2 for 10860 (print), 3 for 10870
// (stitch), 0 for any other.
int RibbonKeyGroup(int key);
