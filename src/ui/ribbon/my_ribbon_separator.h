#pragma once

#include "ui/ribbon/ribbon_element.h"

// A separator: a vertical line standing alone in a column of its panel, or (horizontal) a line
// between the items of a drop-down or the quick-access toolbar.
class CMyRibbonSeparator : public CMyRibbonBaseElement {
public:
    explicit CMyRibbonSeparator(bool horizontal = false);
    const char *ClassName() const override { return "CMyRibbonSeparator"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    void CopyFrom(const CMyRibbonBaseElement &source) override;
    bool IsHorizontal() const { return m_horizontal; }
    bool IsSeparator() const override { return true; }
    bool IsWholeRowHeight() const override { return !m_horizontal && !m_quickAccess; }
    QSize GetIntermediateSize(const RibbonMetrics &m) override;
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    void OnLButtonUp(QPoint) override { }
    bool OnKeyTip() override { return false; }

private:
    bool m_horizontal = false;
};
