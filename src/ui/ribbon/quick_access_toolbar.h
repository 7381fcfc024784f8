#pragma once

// std
#include <cstdint>
// Local
#include "ui/ribbon/my_ribbon_button.h"

// The button that ends the quick-access toolbar. With every element shown it opens the ribbon's
// menu for it; when some got no room it shows the more-buttons glyph, key tip "00" and the
// tooltip "More Buttons", and opens a popup with the elements that did not fit.
class CMyRibbonQuickAccessCustomizeButton : public CMyRibbonButton {
public:
    CMyRibbonQuickAccessCustomizeButton();
    const char *ClassName() const override { return "CMyRibbonQuickAccessCustomizeButton"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    void CopyFrom(const CMyRibbonBaseElement &source) override;
    bool CanBeAddedToQuickAccessToolBar() const override { return false; }

    std::vector<CMyRibbonBaseElement *> &HiddenElements() { return m_hidden; }
    bool HasHidden() const { return !m_hidden.empty(); }
    QString GetToolTipText() const;

    QSize GetImageSize(const RibbonMetrics &m) const;
    QSize GetRegularSize(const RibbonMetrics &m) override { return GetCompactSize(m); }
    QSize GetIntermediateSize(const RibbonMetrics &m) override { return GetCompactSize(m); }
    QSize GetCompactSize(const RibbonMetrics &m) override;
    QSize GetSize(const RibbonMetrics &m) override { return GetCompactSize(m); }
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint) override { }
    bool OnKeyTip() override;

private:
    std::vector<CMyRibbonBaseElement *> m_hidden;
    QString m_moreButtons;
};

// The quick-access toolbar of a ribbon bar: copies of ribbon elements (quick-access mode),
// separators, and the customize button last. Owns its elements. Its content is replaced from a
// list of command ids resolved in the key group of the bar's current category.
class CMyRibbonQuickAccessToolBar {
public:
    CMyRibbonQuickAccessToolBar();
    ~CMyRibbonQuickAccessToolBar();

    // A new customize button with the tooltip, then ReplaceQuickAccessCommands.
    void FillQuickAccessToolbar(CMyRibbonBar *bar, const std::vector<std::uint32_t> &ids, const QString &toolTip);
    // Replaces every element but the customize button (a new one when given): 0 adds a separator,
    // another id a copy of the element found in the key group; ids found nowhere are skipped.
    void ReplaceQuickAccessCommands(CMyRibbonBar *bar, const std::vector<std::uint32_t> &ids,
                                    std::unique_ptr<CMyRibbonQuickAccessCustomizeButton> customize);
    CMyRibbonBaseElement *FindQuickAccessCopy(int id) const;
    // An item with the id in the menu of one of the toolbar's buttons.
    CMyRibbonBaseElement *FindQuickAccessCommand(int id) const;
    // An element with the id anywhere in the toolbar's element tree (groups too).
    CMyRibbonBaseElement *FindAnywhere(int id) const;
    CMyRibbonBaseElement *QuickAccessHitTest(QPoint point) const;
    // The element before the customize button; null with fewer than two elements.
    CMyRibbonBaseElement *GetLastQuickAccessCommand() const;
    // Removes the first element (not the customize button) with the id; false when none.
    bool RemoveQuickAccessCopy(int id);
    // Appends a copy of the element before the customize button; false when it has no id.
    bool AddQuickAccessCopy(CMyRibbonBar *bar, const CMyRibbonBaseElement &element);
    // The command ids in toolbar order, the customize button and id 0 left out.
    std::vector<std::uint32_t> GetCommandIds() const;
    std::vector<std::uint32_t> DefaultState() const { return m_defaultState; }

    std::vector<CMyRibbonBaseElement *> GetElements() const;
    CMyRibbonQuickAccessCustomizeButton *GetCustomizeButton() const;
    int GetCount() const { return int(m_elements.size()); }

    // The width every element needs.
    int DesiredWidth(const RibbonMetrics &m);
    // Places the elements from the rect's left; those that do not fit get empty rects and go to
    // the customize button's hidden list. The customize button keeps the right end.
    void Layout(const RibbonMetrics &m, const QRect &rect, bool onTop);
    void RebuildQuickAccessHidden();
    QRect GetRect() const { return m_rect; }
    void SetDisplayWidget(QWidget *widget);
    void Draw(platform::Graphics &g, const RibbonMetrics &m);
    // 1 ... 9, then 0A, 0B, ...
    void RenumberKeyTips();

private:
    void append(std::unique_ptr<CMyRibbonBaseElement> element, CMyRibbonBar *bar);

    std::vector<std::unique_ptr<CMyRibbonBaseElement>> m_elements;
    std::vector<std::uint32_t> m_defaultState;
    QRect m_rect;
};
