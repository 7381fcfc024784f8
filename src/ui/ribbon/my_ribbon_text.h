/*
 * Turns a ribbon button into an inert label by overriding its sizes, drawing and input.
 */
#pragma once

#include "ui/ribbon/my_ribbon_button.h"

// A static text on a panel: no image, no command of its own.
class CMyRibbonText : public CMyRibbonButton {
public:
    CMyRibbonText() = default;
    CMyRibbonText(int id, const QString &text);
    const char *ClassName() const override { return "CMyRibbonText"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    SizeMode InitialMode() const override { return SizeMode::Intermediate; }
    bool HasLargeMode() const override { return false; }
    bool HasCompactMode() const override { return false; }
    // Regular and compact sizes both forward to the intermediate one, so the text measures the
    // same whichever is asked for.
    QSize GetRegularSize(const RibbonMetrics &m) override { return GetIntermediateSize(m); }
    QSize GetIntermediateSize(const RibbonMetrics &m) override;
    QSize GetCompactSize(const RibbonMetrics &m) override { return GetIntermediateSize(m); }
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    // The empty body keeps the button's release handling, and with it any command, from running.
    void OnLButtonUp(QPoint) override { }
    bool OnKeyTip() override { return false; }
};
