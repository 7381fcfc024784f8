#pragma once

// std
#include <functional>
#include <map>
#include <set>
#include <vector>
// Qt
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/frame_params.h"
#include "platform/command_target.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/ribbon_host.h"
#include "ui/ribbon/ribbon_table.h"

namespace ribbontest {

// Command ids of the table ribbon.
enum : int {
    kViewerKey = 10850,
    kPrintKey = 10860,
    kZoom = 14800,        // large
    kPan = 14810,         // large
    kFlip = 14820,        // small
    kWindowLevel = 14760, // split with a preset menu
    kPreset1 = 14761,
    kPreset2 = 14762,
    kShowInfo = 14830,    // check box
    kLayout = 14840,      // combo
    kZoomSlider = 14850,  // slider
    kStudyDate = 14860,   // date/time
    kDisabled = 14870,    // large, disabled by the frame
    kPrint = 16000,       // large, print category
    kPrintSetup = 16010,  // small, print category
    kHiddenCmd = 16020,   // hidden in print
};

// A frame for the ribbon: records the commands and notices, answers states from tables.
class TestFrame : public QWidget, public RibbonHost, public platform::CommandTarget {
public:
    explicit TestFrame(FrameKind kind = FrameKind::Viewer)
        : m_kind(kind)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar = new CMyRibbonBar(this, kind == FrameKind::StudyList, this);
        layout->addWidget(bar);
        layout->addStretch(1);
        for (_TOOLBAR_PARAM_ *config : {&toolbars[0], &toolbars[1], &toolbars[2]})
            config->Word = 1;
    }
    FrameKind RibbonFrameKind() const override { return m_kind; }
    platform::CommandTarget *RibbonCommandTarget() override { return this; }
    void OnRibbonCategoryActivated(int key) override { activated.push_back(key); }
    void OnRibbonToolbarCommandAdded(const _CUSTOM_TOOLBAR_ELEMENT_ &e, FrameToolbar t) override
    {
        added.push_back({int(e.CommandId), int(t)});
    }
    void OnRibbonToolbarCommandRemoved(int id, FrameToolbar t) override { removed.push_back({id, int(t)}); }
    _TOOLBAR_PARAM_ *RibbonToolbarConfig(ToolbarConfig which) override { return &toolbars[which]; }
    int RibbonEnlargedImageMode() const override { return enlargedMode; }
    _RIBBON_PARAM_ *RibbonListState() override { return &listState; }
    _VIEWER_RIBBON_PARAM_ *RibbonViewerState() override { return &viewerState; }

    bool onCommand(int id) override
    {
        commands.push_back(id);
        if (onCommandRun)
            onCommandRun(id);
        return true;
    }
    bool updateCommand(int id, platform::CommandState &state) override
    {
        if (disabled.count(id))
            state.enabled = false;
        if (checked.count(id))
            state.checked = true;
        return true;
    }

    CMyRibbonBar *bar = nullptr;
    std::vector<int> commands;
    std::function<void(int)> onCommandRun; // what a command does besides being recorded
    std::vector<int> activated;
    std::vector<std::pair<int, int>> added, removed;
    std::set<int> disabled {kDisabled};
    std::set<int> checked;
    _TOOLBAR_PARAM_ toolbars[3];
    int enlargedMode = 1;
    _RIBBON_PARAM_ listState;
    _VIEWER_RIBBON_PARAM_ viewerState;

private:
    FrameKind m_kind;
};

// 8 small and 8 large images, each a flat colour.
RibbonImageStrips TestImages();
// Categories 10850 ("Viewer\nV") and 10860 ("Print\nP") with large, small, split, check, combo,
// slider and date/time elements.
std::vector<RibbonTableRow> TestTable();
// A shown frame of the width with the table ribbon built.
void ShowTableRibbon(TestFrame &frame, int width = 900);
// Clicks the element's centre (or the given point) on the widget showing it.
void ClickElement(CMyRibbonBaseElement *element, QPoint at = QPoint(-1, -1));

} // namespace ribbontest
