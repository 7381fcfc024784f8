#pragma once

// Qt
#include <QString>
// std
#include <list>
#include <map>
// Local
#include "app/image_layouts.h"
#include "ui/my_dialog.h"

class CMyFlatColorButton;
class EditorListView;
class QComboBox;

// The standard print formats: a list of (first, second) counts shown as "first x second",
// added from two boxes of 1 to 10, deleted and moved up and down; the working list mirrors the
// rows at every step. The opener sets the title and the limits, hands its list over
// (SetLayouts), runs DoModal and, on IDOK only, takes GetLayouts.
//
// Controls: list "id1007"; boxes "id1093" (first) and "id1094" (second); "id7" Move Up, "id6"
// Move Down, "id3" Add, "id5" Delete, "id1" OK, "id2" Cancel. User-interface thread only.
class CMyImageLayoutEditDlg : public CMyDialog {
    Q_OBJECT
public:
    using Formats = std::list<_COMMON_IMAGE_LAYOUT_DATA_>;

    explicit CMyImageLayoutEditDlg(QWidget *parent = nullptr);
    ~CMyImageLayoutEditDlg() override;

    void SetTitle(const QString &title) { m_strTitle = title; }
    // Appends copies of the formats to the working list.
    void SetLayouts(const Formats &formats);
    // Deletion is refused at or below the minimum, addition at or above the maximum (0 = none).
    void SetMinCount(int count) { m_nMinCount = count; }
    void SetMaxCount(int count) { m_nMaxCount = count; }
    const Formats &GetLayouts() const { return m_formats; }

    // The row text of a format: "3 x 2".
    static QString RowText(const _COMMON_IMAGE_LAYOUT_DATA_ &format);
    // The format a row text names: the first two numbers between blanks and "x".
    static _COMMON_IMAGE_LAYOUT_DATA_ FormatOfRow(const QString &text);

    EditorListView *List() const { return m_list; }
    QComboBox *FirstBox() const { return m_comboFirst; }
    QComboBox *SecondBox() const { return m_comboSecond; }
    CMyFlatColorButton *Button(int id) const;

    void ApplyLanguage() override;

private:
    void OnMoveUp();
    void OnMoveDown();
    void OnAdd();
    void OnDelete();
    void OnOK();
    void OnItemChanged(int row);
    void rebuildFromRows();

    Formats m_formats;
    QString m_strTitle;
    int m_nMinCount = 0;
    int m_nMaxCount = 0;
    bool m_bFilled = false;
    EditorListView *m_list = nullptr;
    QComboBox *m_comboFirst = nullptr;
    QComboBox *m_comboSecond = nullptr;
    std::map<int, CMyFlatColorButton *> m_buttons;

protected:
    void showEvent(QShowEvent *event) override;
};
