#pragma once

#include "ui/ribbon/my_ribbon_button.h"

// The application button at the left of the tab row. Pressed, it tells the frame (0x9A02)
// instead of opening a menu; double-clicked, it closes the frame's window.
class CMyRibbonApplicationButton : public CMyRibbonButton {
public:
    CMyRibbonApplicationButton();
    const char *ClassName() const override { return "CMyRibbonApplicationButton"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    bool CanBeAddedToQuickAccessToolBar() const override { return false; }
    QSize GetRegularSize(const RibbonMetrics &m) override;
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint) override { }
    void OnLButtonDblClk(QPoint point) override;
    bool OnKeyTip() override;
};
