#pragma once

// Qt
#include <QPointer>
#include <QTimer>
#include <QWidget>
// std
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
// Local
#include "platform/command_target.h"
#include "ui/my_ribbon_caption_button.h"
#include "ui/ribbon/my_ribbon_application_button.h"
#include "ui/ribbon/quick_access_toolbar.h"
#include "ui/ribbon/ribbon_element.h"
#include "ui/ribbon/ribbon_host.h"

class CMyRibbonCategory;
class CMyRibbonPanel;
class CMyRibbonPanelMenu;
class CMyToolTipCtrl;
struct _RIBBON_PARAM_;
struct _VIEWER_RIBBON_PARAM_;

// The ribbon of a frame: an optional replaced caption (title and the three caption buttons), the
// application button, the quick-access toolbar (in the top row or below the ribbon), the tabs of
// the categories and the active category's panels. Minimised, only the tabs show and a tab opens
// its category as a popup; below 50 pixels of width nothing shows.
//
// Clicks go to the host's command target (onCommand); before elements show (first show, category
// switch, popups, UpdateCommandStates) their states are asked with updateCommand. Every category
// carries a key: the key's group (RibbonKeyGroup) picks one of three quick-access lists, which the
// toolbar shows while a category of that group is active. Alt or F10 shows key tips. The bar owns
// its categories and elements. User-interface thread only.
class CMyRibbonBar : public QWidget, public RibbonElementOwner, public platform::CommandTarget {
    Q_OBJECT
public:
    static constexpr int kControlId = 59398;

    // replaceFrameCaption: the bar draws the frame's caption (the study list); viewer frames keep
    // theirs. The host must outlive the bar.
    explicit CMyRibbonBar(RibbonHost *host, bool replaceFrameCaption = false, QWidget *parent = nullptr);
    ~CMyRibbonBar() override;

    RibbonHost *GetHost() const { return m_host; }
    bool ReplacesCaption() const { return m_replaceCaption; }

    // --- Categories ------------------------------------------------------------------------
    // Replaces the main category (behind the application button); returns its main panel. An
    // empty name is refused (null).
    CMyRibbonPanel *AddMainCategory(const QString &name, const RibbonImageStrips &images = {});
    CMyRibbonCategory *GetMainCategory() const { return m_main.get(); }
    // Appends (insertAt < 0) or inserts a category with a key; the first becomes active. An empty
    // name is refused (null). A line break in the name puts the tab's key tip after it.
    CMyRibbonCategory *AddCategory(int key, const QString &name, const RibbonImageStrips &images = {},
                                   int insertAt = -1);
    int GetCategoryCount() const { return int(m_categories.size()); }
    CMyRibbonCategory *GetCategory(int index) const;
    CMyRibbonCategory *GetActiveCategory() const { return m_active; }
    // False when the bar is disabled, the category is hidden, the main one or not the bar's. In
    // a minimised bar (without forceRestore) the category opens as a popup.
    bool SetActiveCategory(CMyRibbonCategory *category, bool forceRestore = false);
    // The first category with the key, made visible and active; false when none has it.
    bool ActivateCategoryByKey(int key, bool forceRestore = false);

    // An element at the right end of the tab row (a command beside the tabs), in its compact
    // size; the bar owns it. Null is refused.
    CMyRibbonBaseElement *AddToTabs(std::unique_ptr<CMyRibbonBaseElement> element);
    const std::vector<std::unique_ptr<CMyRibbonBaseElement>> &GetTabElements() const { return m_tabElements; }

    // --- Finders -----------------------------------------------------------------------------
    static int GetKeyGroup(int key);
    // The first element with the id in a category of key's key group; null for key 0.
    CMyRibbonBaseElement *FindByIdInKeyGroup(int key, int id, bool visibleOnly);
    // The first element with the id among the hidden elements of all categories.
    CMyRibbonBaseElement *FindHiddenElementById(int id);
    // The button whose drop-down holds an element with the id.
    CMyRibbonButton *FindMenuButtonOwningCommand(int id);
    // The first element with the id: the quick-access toolbar first (unless excluded), then the
    // categories (hidden elements included when visibleOnly is false).
    CMyRibbonBaseElement *FindByID(int id, bool visibleOnly = true, bool excludeQuickAccess = false);
    // Every element with the id (quick-access copies included).
    std::vector<CMyRibbonBaseElement *> GetElementsByID(int id);
    CMyRibbonBaseElement *GetActivePanelElementFromPoint(QPoint point);
    CMyRibbonBaseElement *GetQuickAccessElementFromPoint(QPoint point);

    // --- Quick access ------------------------------------------------------------------------
    void SetQuickAccessCommands(const std::vector<std::uint32_t> &ids, bool recalc = true);
    // Shows the list of the key's group; other keys leave the toolbar alone.
    void ApplyQuickAccessListForKey(int key);
    void ReloadQuickAccessToolbar();
    CMyRibbonQuickAccessToolBar &GetQuickAccessToolBar() { return m_qat; }
    const std::vector<std::uint32_t> &GetAccessList(int group) const; // 1 viewer, 2 print, 3 stitch
    void SetAccessList(int group, const std::vector<std::uint32_t> &ids);
    bool IsQuickAccessToolbarOnTop() const { return m_qatOnTop; }
    void SetQuickAccessToolbarOnTop(bool onTop);

    // --- Options and state -------------------------------------------------------------------
    void SetToolTipsEnabled(bool on) { m_toolTips = on; }
    bool GetToolTipsEnabled() const { return m_toolTips; }
    void SetShowCaptionIcon(bool on) { m_showCaptionIcon = on; }
    bool GetShowCaptionIcon() const { return m_showCaptionIcon; }
    void SetCaptionActive(bool active);
    bool IsCaptionActive() const { return m_captionActive; }
    void SetCaptionText(const QString &text);
    // Rebuilds the global fonts for the face and scale, lays out again and tells the frame.
    void ApplyFontSettings(const QString &face, float scale);
    void ForceRecalcLayout();
    void RecalcLayout();
    bool IsMinimized() const { return m_minimised; }
    void SetMinimized(bool minimised);
    bool IsHiddenAll() const { return m_hideAll; }

    // The frame's entry (through the host): position of the toolbar, minimised state, lists.
    void LoadState();
    void SaveState();
    void LoadState(const _RIBBON_PARAM_ &entry);
    void LoadState(const _VIEWER_RIBBON_PARAM_ &entry);
    void SaveState(_RIBBON_PARAM_ &entry) const;
    void SaveState(_VIEWER_RIBBON_PARAM_ &entry) const;

    // Asks the frame for the state of every element shown.
    void UpdateCommandStates();

    // --- Popups, menus, key tips -------------------------------------------------------------
    // Opens a collapsed panel (or one whose button was given) as a popup under its button.
    CMyRibbonPanelMenu *ShowPanelPopup(CMyRibbonPanel *panel);
    CMyRibbonPanelMenu *ActivePopup() const;
    void ClosePopups();
    // The right-click menu for the element (null: a tab or nothing) at a screen point; true when
    // handled. `window` is where the click happened (the bar or a popup).
    bool OnShowRibbonContextMenu(QWidget *window, QPoint global, CMyRibbonBaseElement *hit);
    void OnCustomizeButton(CMyRibbonQuickAccessCustomizeButton *button);

    bool IsKeyTipsShown() const { return m_keyTipLevel >= 0; }
    // 0: tabs, application button and quick-access items; 1: the active category's elements;
    // 2: the elements of an open popup.
    int KeyTipLevel() const { return m_keyTipLevel; }
    void ShowKeyTips();
    void HideKeyTips();
    // A key while key tips show; false when it did not belong to them.
    bool ProcessKeyTipKey(int qtKey, const QString &text);
    // The key tips shown now: keys and where (in the widget showing them).
    struct KeyTip {
        QString keys;
        QRect rect;
        CMyRibbonBaseElement *element = nullptr;
        CMyRibbonCategory *category = nullptr; // a tab
        bool applicationButton = false;
        QWidget *widget = nullptr;
    };
    const std::vector<KeyTip> &KeyTips() const { return m_keyTips; }

    // --- Geometry ----------------------------------------------------------------------------
    QRect TabRect(int index) const;
    QRect CategoryRect() const { return m_categoryRect; }
    QRect CaptionRect() const { return m_captionRect; }
    QRect QuickAccessRect() const { return m_qatRect; }
    CMyRibbonApplicationButton &GetApplicationButton() { return m_appButton; }
    const CMyRibbonCaptionButton &CaptionButton(int index) const { return m_captionButtons.at(std::size_t(index)); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    RibbonMetrics Metrics() const;
    // Draws the whole bar onto a surface (what paintEvent draws).
    void Draw(platform::Graphics &g);

    // RibbonElementOwner
    void SendCommand(int id) override;
    bool QueryCommandState(int id, platform::CommandState &state) override;
    CMyRibbonBar *RibbonBar() override { return this; }
    void ElementResized(CMyRibbonBaseElement *) override { ForceRecalcLayout(); }
    bool ShowElementMenu(CMyRibbonBaseElement *element, const MenuSpec &menu, QPoint global, bool rightAlign) override;
    // CommandTarget: commands of the bar's own menus go to the host's target.
    bool onCommand(int id) override;
    bool updateCommand(int id, platform::CommandState &state) override;

    // Mouse handling shared with the popups: the element under the mouse in `widget`.
    void HoverElement(QWidget *widget, CMyRibbonBaseElement *element, QPoint point = QPoint(-1, -1));
    void PressElement(QWidget *widget, CMyRibbonBaseElement *element, QPoint point);
    void ReleaseElement(QWidget *widget, CMyRibbonBaseElement *element, QPoint point);

signals:
    void layoutChanged();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class CMyRibbonPanelMenu;
    int tabAt(QPoint point) const;
    CMyRibbonBaseElement *elementAt(QPoint point);
    void layoutTabs(const RibbonMetrics &m);
    void collectKeyTips();
    void showToolTipFor(CMyRibbonBaseElement *element);
    void onToolTipTimer();
    void onAutoRepeat();
    void rebuildKeyGroupList(int key);
    void addToFrameToolbar(CMyRibbonBaseElement *element, _TOOLBAR_PARAM_ *config, RibbonHost::FrameToolbar which);
    void openMinimisedCategory(CMyRibbonCategory *category);
    void setElementsHidden(bool hidden);
    int categoryAreaHeight() const;
    int topRowHeight() const;
    int tabRowHeight() const;
    int qatRowHeight() const;

    RibbonHost *m_host = nullptr;
    bool m_replaceCaption = false;
    std::unique_ptr<CMyRibbonCategory> m_main;
    std::vector<std::unique_ptr<CMyRibbonCategory>> m_categories;
    CMyRibbonCategory *m_active = nullptr;
    CMyRibbonApplicationButton m_appButton;
    std::vector<std::unique_ptr<CMyRibbonBaseElement>> m_tabElements;
    CMyRibbonQuickAccessToolBar m_qat;
    std::vector<std::uint32_t> m_lists[3]; // viewer, print, stitch
    std::array<CMyRibbonCaptionButton, 3> m_captionButtons;
    QString m_captionText;

    bool m_showCaptionIcon = true;
    bool m_captionActive = false;
    bool m_qatOnTop = true;
    bool m_minimised = false;
    bool m_hideAll = false;
    bool m_toolTips = true;
    bool m_customizeMenuFlag = false;

    QRect m_captionRect;
    QRect m_tabRowRect;
    QRect m_categoryRect;
    QRect m_qatRect;
    std::vector<QRect> m_tabRects;
    int m_truncation = 0;
    int m_hotTab = -1;

    CMyRibbonBaseElement *m_hot = nullptr;
    CMyRibbonBaseElement *m_pressed = nullptr;
    QPointer<CMyRibbonPanelMenu> m_popup;
    CMyRibbonCategory *m_poppedCategory = nullptr;

    int m_keyTipLevel = -1;
    QString m_keyTipTyped;
    std::vector<KeyTip> m_keyTips;
    bool m_altAlone = false;

    CMyToolTipCtrl *m_tip = nullptr;
    QTimer m_tipTimer;
    CMyRibbonBaseElement *m_tipElement = nullptr;
    QTimer m_repeatTimer;
};
