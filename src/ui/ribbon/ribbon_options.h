#pragma once

// Settings every ribbon of the program reads when it measures and draws: the application copies
// "Use Large Quick Access Toolbar" and "Use Large Ribbon Icon" here from the configuration (the
// first again when the setting changes, followed by CMyRibbonBar::ReloadQuickAccessToolbar on
// every bar; the second only at start-up). User-interface thread only.
struct RibbonOptions {
    bool largeQuickAccess = false;
    bool largeRibbonIcon = false;
};

RibbonOptions &GetRibbonOptions();
