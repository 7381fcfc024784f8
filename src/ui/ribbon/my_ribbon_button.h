#pragma once

// Local
#include "ui/menu_spec.h"
#include "ui/ribbon/ribbon_element.h"

// A command button of the ribbon, an item of a button's drop-down, or a quick-access copy. Large
// (large image over a two-line label), intermediate (small image, label on the right) or compact
// (small image only). A button with a menu drops it down: on its whole face, or, as a split button
// with a default command, on its arrow part only while the face sends the command.
//
// With "Use Large Quick Access Toolbar" a quick-access copy shows the large image (the small one's
// index when it has no large one); with "Use Large Ribbon Icon" an intermediate button keeps room
// for a 32-pixel icon. A checked button draws its label white.
class CMyRibbonButton : public CMyRibbonBaseElement {
public:
    CMyRibbonButton();
    CMyRibbonButton(int id, const QString &text, int smallImageIndex = -1, int largeImageIndex = -1,
                    bool alwaysShowDescription = false);
    ~CMyRibbonButton() override;

    const char *ClassName() const override { return "CMyRibbonButton"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    void CopyFrom(const CMyRibbonBaseElement &source) override;

    // A right click on one of its drop-down items opens no ribbon context menu.
    void SetCustomFlag(bool on) { m_noSubItemMenu = on; }
    bool GetCustomFlag() const { return m_noSubItemMenu; }

    // The menu becomes the button's sub-items, appended to those it has: separators (id 0), a
    // CMyRibbonButton in menu style per item (its text up to the first tab), sub-menus
    // recursively. Ids 57648 to 57663 make the button a window-list button. isDefaultCommand makes
    // it a split button (not for ids 0 and -1).
    void SetMenu(const MenuSpec &menu, bool isDefaultCommand = false, bool rightAlign = false);
    void AddSubItem(std::unique_ptr<CMyRibbonBaseElement> item);
    void RemoveAllSubItems();
    std::vector<CMyRibbonBaseElement *> GetSubItems() const override;
    // The drop-down as a menu, each item's state asked of the frame.
    MenuSpec BuildMenu() const;
    bool HasMenu() const override { return !m_subItems.empty(); }
    bool IsDefaultCommand() const { return m_defaultCommand; }
    bool IsRightAligned() const { return m_rightAlign; }
    bool IsWindowListButton() const { return m_windowList; }
    bool IsBuiltFromMenu() const { return m_fromMenu; }

    SizeMode InitialMode() const override;
    bool HasLargeMode() const override { return m_largeImage >= 0; }
    bool HasCompactMode() const override { return m_smallImage >= 0; }
    QSize GetSize(const RibbonMetrics &m) override;
    QSize GetRegularSize(const RibbonMetrics &m) override;
    QSize GetIntermediateSize(const RibbonMetrics &m) override;
    QSize GetCompactSize(const RibbonMetrics &m) override;
    // The image size by kind: the category's strip size when the index is valid, else 0 x 0.
    QSize GetImageSize(bool large) const;

    // The part of a split button that sends the command; the whole face otherwise.
    QRect CommandRect() const;
    QRect MenuRect() const;

    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;
    bool OnKeyTip() override;
    // Opens the drop-down under the button; false when disabled or it has none.
    bool OnShowPopupMenu();

    // The label of a large button on two lines (the narrowest split).
    static std::pair<QString, QString> SplitLabel(const QString &label, const RibbonMetrics &m, int arrowWidth);

    static constexpr int kMarginX = 3;
    static constexpr int kMarginY = 3;
    static constexpr int kTextOffset = 3;
    static constexpr int kDropWidth = 9;

protected:
    bool quickAccessLarge(const RibbonMetrics &m) const { return m_quickAccess && m.largeQuickAccess; }
    int effectiveLargeIndex(const RibbonMetrics &m) const;

    std::vector<std::unique_ptr<CMyRibbonBaseElement>> m_subItems;
    bool m_noSubItemMenu = false;
    bool m_defaultCommand = false;
    bool m_rightAlign = false;
    bool m_windowList = false;
    bool m_fromMenu = false;
    bool m_alwaysShowDescription = false;
};
