#pragma once

// Qt
#include <QPointer>
// std
#include <functional>
#include <vector>
// Local
#include "ui/toolbar/toolbar_button.h"

class CMyToolBarComboBoxButtonPopupMenu;

// A flat combo box on a toolbar: it shows the selected item of a list (the open studies, the view
// modes). A click opens the list as a popup under the box (above it when there is no room below
// on the monitor); picking an item stores the selection and sends the toolbar's owner
// Message{WM_COMMAND, MakeWParam(id, CBN_SELENDOK), 0}, posted, or sent with SetSynchronousNotify.
// Selecting from code (SelectItem) notifies nobody. Equal texts are kept as separate items.
class CMyToolBarComboBoxButton : public ToolBarButton {
public:
    static constexpr unsigned CBS_DROPDOWNLIST = 0x0003;
    static constexpr unsigned CBS_DISABLENOSCROLL = 0x0800; // the list always shows its scroll bar
    static constexpr int kDropButtonWidth = 15;

    CMyToolBarComboBoxButton();
    CMyToolBarComboBoxButton(int id, int image, const QString &text, unsigned comboStyle, int width);
    // Closes a list still open.
    ~CMyToolBarComboBoxButton() override;

    std::unique_ptr<ToolBarButton> CreateSame() const override;
    // The items, selection and displayed text, style and width; not the notify mode.
    void CopyFrom(const ToolBarButton &source) override;
    QSize OnCalculateSize(const ToolBarButtonContext &ctx) const override;
    void OnDraw(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx) override;
    bool OpensOnPress() const override { return true; }
    // Opens the list (or closes the one open); true.
    bool OnClick(QWidget *parent, bool delay) override;

    // Opens the list popup. False without a parent toolbar, without items, or when another popup
    // was open (it is closed instead: a click on the box while its list is open closes the list).
    virtual bool OpenPopup();
    // The choice made in the list: stores it, notifies the owner and closes the list. False on no
    // toolbar or for an index that is no item.
    virtual bool OnSelectItem(int index);
    virtual bool IsDroppedDown() const;

    // Appends an item; the displayed text takes it when empty. Returns its index.
    int AddItem(const QString &text, qint64 data = 0);
    void RemoveAllItems();
    // Selects without notice. False for an index at or past the count; -1 (or less) clears.
    bool SelectItem(int index);
    // Selects the first item with the data; false when none has it.
    bool SelectItemByData(qint64 data);
    // Stores a selection and its text without notice or repaint.
    void StoreSelection(int index);

    int GetCount() const { return int(m_lstItems.size()); }
    QString GetItem(int index) const;
    qint64 GetItemData(int index) const;
    int GetCurSel() const { return m_iSelIndex; }
    // The displayed text.
    QString GetText() const { return m_strEdit; }
    void SetSynchronousNotify(bool synchronous) { m_bSynchronousNotify = synchronous; }
    bool IsSynchronousNotify() const { return m_bSynchronousNotify; }
    // Items made of fields padded to fixed widths (the open studies) line up only in a font
    // whose letters are all as wide: the list then uses the fixed-pitch font.
    void SetFixedPitchList(bool fixed) { m_bFixedPitchList = fixed; }
    bool IsFixedPitchList() const { return m_bFixedPitchList; }
    unsigned GetComboStyle() const { return m_dwStyle; }
    int GetWidth() const { return m_iWidth; }
    // What the closed box shows of the selected item where its whole text does not fit: asked
    // with the item's index and a test of whether a text fits the box, it answers the text to
    // show. Without one (or when the item fits) the text is shown cut at its end with an
    // ellipsis. Copied with the items.
    using BoxText = std::function<QString(int index, const std::function<bool(const QString &)> &fits)>;
    void SetBoxText(BoxText boxText) { m_boxText = std::move(boxText); }

    // The box and its drop button in the bar's coordinates.
    QRect GetComboRect() const;
    QRect GetDropButtonRect() const;
    // The box in screen coordinates.
    QRect GetScreenComboRect() const;
    CMyToolBarComboBoxButtonPopupMenu *GetPopupMenu() const;

protected:
    // True when another popup was active: it is closed and nothing opens.
    bool CloseOtherPopup() const;
    void DrawBox(platform::Graphics &g, const QRect &rect, const ToolBarButtonContext &ctx);

    std::vector<QString> m_lstItems;
    std::vector<qint64> m_lstItemData;
    int m_iSelIndex = -1;
    QString m_strEdit;
    unsigned m_dwStyle = CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL;
    int m_iWidth = 150;
    bool m_bSynchronousNotify = false;
    bool m_bFixedPitchList = false;
    BoxText m_boxText;
    QPointer<CMyToolBarComboBoxButtonPopupMenu> m_pPopupMenu;
};

// The item standing for a hidden combo-box button in a toolbar's overflow menu: it opens the same
// list; a pick is stored in it and in the hidden button, posted to the overflow menu's message
// window and closes the whole menu.
class CMyToolBarComboBoxMenuButton : public CMyToolBarComboBoxButton {
public:
    CMyToolBarComboBoxMenuButton() = default;
    CMyToolBarComboBoxMenuButton(int id, int image, const QString &text, unsigned comboStyle, int width)
        : CMyToolBarComboBoxButton(id, image, text, comboStyle, width)
    { }
    std::unique_ptr<ToolBarButton> CreateSame() const override;
    // The base copy; the source becomes the toolbar button the copied item stands for.
    void CopyFrom(const ToolBarButton &source) override;
    // Only inside an open overflow menu.
    bool OpenPopup() override;
    bool OnSelectItem(int index) override;
    CMyToolBarComboBoxButton *GetSourceButton() const { return m_pSourceButton.get(); }

private:
    ButtonRef<CMyToolBarComboBoxButton> m_pSourceButton;
};
