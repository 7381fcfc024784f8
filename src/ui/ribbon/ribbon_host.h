#pragma once

struct _CUSTOM_TOOLBAR_ELEMENT_;
struct _RIBBON_PARAM_;
struct _TOOLBAR_PARAM_;
struct _VIEWER_RIBBON_PARAM_;
namespace platform {
class CommandTarget;
}

// The numbers of the ribbon's notices to its frame, as the frames know the messages.
enum RibbonNotice : int {
    RibbonCategoryActivated = 0x9A00,
    RibbonFontsApplied = 0x9A01,
    RibbonApplicationButton = 0x9A02,
    RibbonToolbarCommandAdded = 0x9A05,
    RibbonToolbarCommandRemoved = 0x9A06,
};

// The frame a CMyRibbonBar serves: where its commands go, what it tells the frame, and the
// configuration records it reads and writes. Called on the user-interface thread; every notice
// is a call whose result the ribbon ignores.
class RibbonHost {
public:
    enum class FrameKind { Viewer, StudyList, Other };
    // The frame's toolbar records a viewer ribbon reads (the screen's _TOOLBAR_PARAM_ entries).
    enum ToolbarConfig { ViewerAccessToolbar = 0, StudyToolbar = 1, EnlargedImageToolbar = 2 };
    // The toolbar a notice about an added or removed command concerns.
    enum FrameToolbar { StudyFrameToolbar = 0, EnlargedFrameToolbar = 1 };

    virtual ~RibbonHost() = default;
    virtual FrameKind RibbonFrameKind() const = 0;
    // Where clicks and update requests go; null drops them.
    virtual platform::CommandTarget *RibbonCommandTarget() = 0;

    // 0x9A00: the user activated the category with this key.
    virtual void OnRibbonCategoryActivated(int key) { }
    // 0x9A01: the fonts were applied; the frame lays itself out again.
    virtual void OnRibbonFontsApplied() { }
    // 0x9A02: the application button was pressed.
    virtual void OnRibbonApplicationButton() { }
    // 0x9A05: a command was put on a frame toolbar (the record is valid during the call).
    virtual void OnRibbonToolbarCommandAdded(const _CUSTOM_TOOLBAR_ELEMENT_ &element, FrameToolbar toolbar) { }
    // 0x9A06: a command was taken off a frame toolbar.
    virtual void OnRibbonToolbarCommandRemoved(int id, FrameToolbar toolbar) { }

    // A viewer frame's toolbar record, or null.
    virtual _TOOLBAR_PARAM_ *RibbonToolbarConfig(ToolbarConfig which) { return nullptr; }
    // The configured enlarged-image mode: 3 and 4 are the screen-size modes.
    virtual int RibbonEnlargedImageMode() const { return 1; }
    // The ribbon-state entry of the frame: the study list's, or the viewer screen's; null when
    // the frame keeps none.
    virtual _RIBBON_PARAM_ *RibbonListState() { return nullptr; }
    virtual _VIEWER_RIBBON_PARAM_ *RibbonViewerState() { return nullptr; }
    // The frame lays itself out again (the bar's height changed).
    virtual void RecalcFrameLayout() { }
};
