#pragma once

// std
#include <map>
// Local
#include "app/user_item_lists.h"
#include "ui/my_flat_dialog.h"

class CMyColorButton;
class CMyFlatColorButton;
class EditorListView;
class QComboBox;
class QLineEdit;

// The editor of the user's clock faces: a face is chosen by name; its colour and thickness
// change at once; its sectors (start hour, end hour, description) are listed, added, changed and
// deleted as rows, and Save stores the rows as the face's sectors (its caption is red while
// rows wait). Faces are added (empty or as a copy) and deleted; the first two are the default
// faces and stay. The opener hands a copy over (SetClockFaceList), runs DoModal and, on IDOK
// only, takes GetClockFaceList. Nothing writes a file.
//
// Controls: face combo "id1128" with "id1129" Add, "id1130" Delete, "id1131" Save; colour
// "id1120"; thickness "id1123" (digits, kept within 1 to 5); list "id1007"; hour boxes "id1132"
// and "id1133" ("1" to "12"); description "id1125"; "id3" Add, "id4" Edit/Update, "id5" Delete,
// "id1" OK, "id2" Cancel. Hours outside 1 to 12 in the configuration show as the hour of the
// dial they fall on (0 as 12, 13 as 1). The list's selected face follows its entry through
// deletions (-1 once its face is deleted). User-interface thread only.
class CMyClockFaceItemEditDlg : public CMyFlatDialogEx {
    Q_OBJECT
public:
    explicit CMyClockFaceItemEditDlg(QWidget *parent = nullptr);
    ~CMyClockFaceItemEditDlg() override;

    void SetClockFaceList(const _USER_CLOCK_FACE_DATA_ &list) { m_list = list; }
    const _USER_CLOCK_FACE_DATA_ &GetClockFaceList() const { return m_list; }

    // The hour of the dial an hour falls on: 1 to 12 (0 is 12, 13 is 1).
    static int DialHour(int hour);
    // The span of a sector from its start to its end hour: equal hours cover the dial (12).
    static int HourSpan(int start, int end);

    QComboBox *FaceCombo() const { return m_comboFace; }
    EditorListView *List() const { return m_listCtrl; }
    CMyColorButton *ColorButton() const { return m_btnColor; }
    QLineEdit *ThicknessEdit() const { return m_editThickness; }
    QComboBox *StartHourCombo() const { return m_comboStart; }
    QComboBox *EndHourCombo() const { return m_comboEnd; }
    QLineEdit *DescriptionEdit() const { return m_editDescription; }
    CMyFlatColorButton *Button(int id) const;
    bool IsEditing() const { return m_bEditing; }

public slots:
    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    void ShowFace();
    void OnAddFace();
    void OnDeleteFace();
    void OnSave();
    void OnColorChanged();
    void OnThicknessChanged(const QString &text);
    void OnAddSector();
    void OnEditSector();
    void OnDeleteSector();
    // The description edit trimmed, checked; false with the message shown.
    bool checkDescription(QString &description, bool focusOnForbidden);
    bool hoursTaken(int start, int end, int exceptRow) const;
    void setEditing(bool editing);
    void markUnsaved(bool unsaved);
    void updateButtons();

    _USER_CLOCK_FACE_DATA_ m_list;
    bool m_bEditing = false;
    int m_nShownFace = -1;
    int m_nEditingRow = -1;
    bool m_bSettingThickness = false;
    QColor m_clrButtonText;
    QComboBox *m_comboFace = nullptr;
    EditorListView *m_listCtrl = nullptr;
    CMyColorButton *m_btnColor = nullptr;
    QLineEdit *m_editThickness = nullptr;
    QComboBox *m_comboStart = nullptr;
    QComboBox *m_comboEnd = nullptr;
    QLineEdit *m_editDescription = nullptr;
    std::map<int, CMyFlatColorButton *> m_buttons;
};
