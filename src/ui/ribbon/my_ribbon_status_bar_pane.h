#pragma once

#include "ui/ribbon/ribbon_element.h"

// A text pane of the status bar, in the bar-text colour. Non-static panes send their command when
// clicked (the "Stop" pane of a load).
class CMyRibbonStatusBarPane : public CMyRibbonBaseElement {
public:
    enum class Align { Left, Center, Right };
    CMyRibbonStatusBarPane() = default;
    CMyRibbonStatusBarPane(int id, const QString &text, bool isStatic = false,
                           const QString &almostLargeText = QString());
    const char *ClassName() const override { return "CMyRibbonStatusBarPane"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    void CopyFrom(const CMyRibbonBaseElement &source) override;
    void SetAlignment(Align align) { m_align = align; }
    bool IsStatic() const { return m_static; }
    QSize GetIntermediateSize(const RibbonMetrics &m) override;
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    void OnLButtonUp(QPoint point) override;
    // Single line, vertically centred, ellipsis at the end; right alignment keeps the margin.
    void DrawRibbonText(platform::Graphics &g, const RibbonMetrics &m, const QRect &rect);

private:
    bool m_static = false;
    QString m_almostLarge;
    Align m_align = Align::Left;
};
