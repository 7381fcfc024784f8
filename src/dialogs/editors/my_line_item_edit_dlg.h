#pragma once

// std
#include <map>
// Local
#include "app/user_item_lists.h"
#include "ui/my_flat_dialog.h"

class CMyColorButton;
class CMyFlatColorButton;
class EditorListView;
class QLineEdit;

// The editor of the user's free-line (or curve-line) styles: named styles with a colour and a
// thickness, renamed, added and deleted in place and moved up and down like the ordered list
// editor, every change applied to the working list at once. Row i shows entry i; a row added
// gets its entry when its name is accepted, with the colour and thickness shown then (a
// thickness of 1 to 5, 1 when the edit is empty). The first style keeps its colour and
// thickness: while it is selected the two controls still take a colour and a thickness, which
// a style added then copies, and the first entry stays as it is. The opener hands a copy over
// (SetFreeLineList), runs DoModal and, on IDOK only, takes GetFreeLineList. Nothing writes a
// file.
//
// Controls: list "id1007"; "id7" Move Up, "id6" Move Down, "id3" Add, "id4" Edit, "id5" Delete;
// colour "id1120"; thickness "id1123" (digits, kept within 1 to 5); "id1" OK, "id2" Cancel. The
// list's selected style follows its entry through moves and deletions (-1 once deleted).
// User-interface thread only.
class CMyLineItemEditDlg : public CMyFlatDialogEx {
    Q_OBJECT
public:
    explicit CMyLineItemEditDlg(QWidget *parent = nullptr);
    ~CMyLineItemEditDlg() override;

    void SetFreeLineList(const _USER_FREE_LINE_DATA_ &list) { m_list = list; }
    const _USER_FREE_LINE_DATA_ &GetFreeLineList() const { return m_list; }

    EditorListView *List() const { return m_listCtrl; }
    CMyColorButton *ColorButton() const { return m_btnColor; }
    QLineEdit *ThicknessEdit() const { return m_editThickness; }
    CMyFlatColorButton *Button(int id) const;
    QString Placeholder() const { return m_strPlaceholder; }

public slots:
    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    void OnItemChanged(int row);
    void OnMoveUp();
    void OnMoveDown();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnEditEnded(int row, const QString &text);
    void OnColorChanged();
    void OnThicknessChanged(const QString &text);
    void moveRow(int row, int to);
    void removeEntry(int index);
    bool hasEntry(int row) const { return row >= 0 && row < m_list.GetUserItemListCount(); }

    _USER_FREE_LINE_DATA_ m_list;
    QString m_strPlaceholder;
    bool m_bSettingThickness = false;
    EditorListView *m_listCtrl = nullptr;
    CMyColorButton *m_btnColor = nullptr;
    QLineEdit *m_editThickness = nullptr;
    std::map<int, CMyFlatColorButton *> m_buttons;
};
