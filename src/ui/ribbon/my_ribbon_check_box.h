#pragma once

#include "ui/ribbon/my_ribbon_button.h"

// A check box with its label on the right; a click sends its command, the frame's state checks it.
class CMyRibbonCheckBox : public CMyRibbonButton {
public:
    CMyRibbonCheckBox() = default;
    CMyRibbonCheckBox(int id, const QString &text);
    const char *ClassName() const override { return "CMyRibbonCheckBox"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    SizeMode InitialMode() const override { return SizeMode::Intermediate; }
    bool HasLargeMode() const override { return false; }
    bool HasCompactMode() const override { return false; }
    QSize GetRegularSize(const RibbonMetrics &m) override { return GetIntermediateSize(m); }
    QSize GetIntermediateSize(const RibbonMetrics &m) override;
    QSize GetCompactSize(const RibbonMetrics &m) override { return GetIntermediateSize(m); }
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;

    static constexpr int kBoxSize = 13;
};
