#pragma once

#include "ui/ribbon/ribbon_element.h"

// Buttons side by side in one row, each in its compact size (image only), as one element.
class CMyRibbonButtonsGroup : public CMyRibbonBaseElement {
public:
    CMyRibbonButtonsGroup();
    ~CMyRibbonButtonsGroup() override;
    const char *ClassName() const override { return "CMyRibbonButtonsGroup"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    void CopyFrom(const CMyRibbonBaseElement &source) override;

    void AddButton(std::unique_ptr<CMyRibbonBaseElement> button);
    std::vector<CMyRibbonBaseElement *> GetSubItems() const override;
    bool CanBeAddedToQuickAccessToolBar() const override { return false; }
    SizeMode InitialMode() const override { return SizeMode::Compact; }
    bool HasCompactMode() const override { return true; }
    QSize GetIntermediateSize(const RibbonMetrics &m) override { return GetCompactSize(m); }
    QSize GetCompactSize(const RibbonMetrics &m) override;
    void SetRect(const QRect &rect) override;
    void SetDisplayWidget(QWidget *widget) override;
    // Members with windows of their own (a date edit) place them too.
    void OnAfterChangeRect(const RibbonMetrics &m) override;
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    CMyRibbonBaseElement *HitTest(QPoint point) override;
    void OnLButtonUp(QPoint) override { }
    bool OnKeyTip() override { return false; }

private:
    std::vector<std::unique_ptr<CMyRibbonBaseElement>> m_buttons;
    std::vector<int> m_widths; // from the last measure
};
