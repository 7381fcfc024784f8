#pragma once

// Qt
#include <QPointer>
#include <QStringList>
// Local
#include "ui/ribbon/ribbon_element.h"

class CMyRibbonRichEditCtrl;

// A combo box of the ribbon: a label, an edit part (an edit window when the box is editable, else
// the selected text drawn), and a drop button that lists the items. It remembers the selection
// before the last change, can keep its edit window read-only, can hold back its command on a pick
// while editable (notify only when read-only), and keeps the edit text of every combo box with
// the same id in step.
class CMyRibbonComboBox : public CMyRibbonBaseElement {
public:
    CMyRibbonComboBox();
    CMyRibbonComboBox(int id, bool hasEditBox = true, int width = -1, const QString &label = QString(),
                      int imageIndex = -1);
    ~CMyRibbonComboBox() override;
    const char *ClassName() const override { return "CMyRibbonComboBox"; }
    std::unique_ptr<CMyRibbonBaseElement> CreateEmpty() const override;
    void CopyFrom(const CMyRibbonBaseElement &source) override;

    void AddItem(const QString &text);
    void RemoveAllItems();
    int GetCount() const { return int(m_items.size()); }
    QString GetItem(int index) const;
    int GetCurSel() const { return m_selection; }
    // Selects without a command (the edit text follows the item); an index out of range is
    // refused (false).
    bool SelectItem(int index);
    // A pick from the list: remembers the previous selection, selects, sends the command (unless
    // held back), gives the focus back.
    void OnSelectItem(int index);
    int GetPreviousSelection() const { return m_previousSelection; }
    void SetNotifyOnlyReadOnly(bool on) { m_notifyOnlyReadOnly = on; }
    void SetUserValue(int value) { m_userValue = value; }
    int GetUserValue() const { return m_userValue; }

    bool SetReadOnly(bool on);
    bool IsReadOnly() const { return m_readOnly; }
    bool HasEditBox() const { return m_hasEditBox; }
    int GetWidth() const { return m_width; }
    // Switches the edit window on or off (off destroys it).
    void SetHasEditBox(bool on);
    QString GetEditText() const { return m_editText; }
    // Sets the text (and, with a window, its selection and the focus) here and in every other
    // combo box with the same id; the same text again changes nothing.
    void SetEditText(const QString &text, int selStart = 0, int selEnd = 0);
    // Only this element's stored text.
    void SetEditTextNoUpdate(const QString &text);
    bool HasEditFocus() const;
    void SetEditFocus();
    CMyRibbonRichEditCtrl *EditWindow() const;
    QRect EditRect() const;
    QRect DropButtonRect() const;

    QSize GetIntermediateSize(const RibbonMetrics &m) override;
    void SetDisplayWidget(QWidget *widget) override;
    void OnAfterChangeRect(const RibbonMetrics &m) override;
    void Draw(platform::Graphics &g, const RibbonMetrics &m) override;
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint) override { }
    bool OnKeyTip() override;
    // Opens the list under the element.
    void DropDownList();

    static constexpr int kDropWidth = 15;

private:
    void createEdit();
    void destroyEdit();

    QStringList m_items;
    int m_selection = -1;
    int m_previousSelection = -1;
    bool m_readOnly = false;
    bool m_notifyOnlyReadOnly = false;
    int m_userValue = 0;
    bool m_hasEditBox = true;
    int m_width = 100;
    QString m_label;
    QString m_editText;
    bool m_siblingUpdate = false;
    QPointer<CMyRibbonRichEditCtrl> m_edit;
    int m_labelWidth = 0;
};
