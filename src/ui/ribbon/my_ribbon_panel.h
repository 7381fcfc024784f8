#pragma once

// Qt
#include <QImage>
// std
#include <functional>
// Local
#include "ui/ribbon/my_ribbon_button.h"
#include "ui/ribbon/ribbon_layout.h"

class CMyRibbonPanel;

// The button that stands for a collapsed panel: the panel's icon (16 or, with "Use Large Ribbon
// Icon", 32 pixels) over its name and an arrow; a click opens the panel as a popup. Every panel's
// button has its own negative command id (-10, -11, ...).
class CMyRibbonDefaultPanelButton : public CMyRibbonButton {
public:
    explicit CMyRibbonDefaultPanelButton(CMyRibbonPanel *panel = nullptr);
    const char *ClassName() const override { return "CMyRibbonDefaultPanelButton"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    CMyRibbonPanel *GetPanel() const { return m_panelOwner; }
    void SetIcon(const QImage &icon);
    // The icon drawn when first asked for: most panels never collapse, and drawing every
    // panel's icon up front made up a good part of building a ribbon.
    void SetIconSource(std::function<QImage()> source);
    QImage GetIcon() const;
    bool CanBeAddedToQuickAccessToolBar() const override { return false; }
    QSize GetImageSize(const RibbonMetrics &m) const;
    QSize GetRegularSize(const RibbonMetrics &m) override;
    QSize GetIntermediateSize(const RibbonMetrics &m) override { return GetRegularSize(m); }
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint) override { }
    bool OnKeyTip() override;

    // The next id of the panels' shared counter: -10, -11, ...
    static int NextId();

private:
    CMyRibbonPanel *m_panelOwner = nullptr;
    mutable QImage m_icon;
    mutable std::function<QImage()> m_iconSource;
};

// A panel of a category: its elements laid out in columns, reduced and finally collapsed to its
// button when the category is too narrow; its name under the elements. Owns its elements.
class CMyRibbonPanel {
public:
    // A line break in the name puts the collapsed button's key tip after it.
    explicit CMyRibbonPanel(const QString &name = QString(), const QImage &icon = QImage());
    virtual ~CMyRibbonPanel();
    CMyRibbonPanel(const CMyRibbonPanel &) = delete;
    CMyRibbonPanel &operator=(const CMyRibbonPanel &) = delete;

    QString GetName() const { return m_name; }
    CMyRibbonDefaultPanelButton &GetDefaultButton() { return m_defaultButton; }
    CMyRibbonCategory *GetParentCategory() const { return m_category; }
    void SetParentCategory(CMyRibbonCategory *category);
    void SetOwner(RibbonElementOwner *owner);

    // Appends an element (null is refused) and returns it.
    CMyRibbonBaseElement *Add(std::unique_ptr<CMyRibbonBaseElement> element);
    template<class T> T *AddElement(std::unique_ptr<T> element) { return static_cast<T *>(Add(std::move(element))); }
    int GetCount() const { return int(m_elements.size()); }
    CMyRibbonBaseElement *GetElement(int index) const;
    std::vector<CMyRibbonBaseElement *> GetElements() const;
    CMyRibbonBaseElement *FindByID(int id, bool visibleOnly);

    // The layout's view of the elements, measured now.
    std::vector<ribbon_layout::PanelItem> LayoutItems(const RibbonMetrics &m);
    ribbon_layout::PanelParams LayoutParams(const RibbonMetrics &m);
    // The widths the panel can take for a category of this height, widest first.
    const std::vector<int> &RecalcWidths(const RibbonMetrics &m, int height);
    const std::vector<int> &GetWidths() const { return m_widths; }
    // Lays the panel out in rect (its width one of GetWidths()): elements or the collapsed button.
    virtual void Reposition(const RibbonMetrics &m, const QRect &rect);
    // Every element and the button get empty rects (the panel is scrolled away or not shown).
    void Hide();
    bool IsCollapsed() const { return !m_defaultButton.GetRect().isEmpty(); }
    QRect GetRect() const { return m_rect; }
    QRect GetCaptionRect() const { return m_captionRect; }
    // Shown in a popup (its elements laid out in the popup's widget).
    bool IsMenuMode() const { return m_menuMode; }
    void SetMenuMode(bool on) { m_menuMode = on; }
    void SetDisplayWidget(QWidget *widget);
    void AfterChangeRect(const RibbonMetrics &m);

    virtual void Draw(platform::Graphics &g, const RibbonMetrics &m);
    CMyRibbonBaseElement *HitTest(QPoint point);

protected:
    QString m_name;
    CMyRibbonDefaultPanelButton m_defaultButton;
    CMyRibbonCategory *m_category = nullptr;
    RibbonElementOwner *m_owner = nullptr;
    std::vector<std::unique_ptr<CMyRibbonBaseElement>> m_elements;
    std::vector<int> m_widths;
    QRect m_rect;
    QRect m_captionRect;
    bool m_menuMode = false;
    bool m_showCaption = true;
};

// The panel of the application menu: menu elements stacked at the left, bottom-row buttons right
// to left under them.
class CMyRibbonMainPanel : public CMyRibbonPanel {
public:
    using CMyRibbonPanel::CMyRibbonPanel;
    // Marks an added element as a button of the bottom row.
    void AddToBottom(std::unique_ptr<CMyRibbonBaseElement> element);
    void Reposition(const RibbonMetrics &m, const QRect &rect) override;

private:
    std::vector<CMyRibbonBaseElement *> m_bottom;
};
