#pragma once

// Qt
#include <QStringList>
// std
#include <map>
// Local
#include "ui/my_flat_dialog.h"

class CMyFlatColorButton;
class EditorListView;

// The editor of an ordered list of short texts (the user's marks; the study list's modalities
// and source AE titles): rows renamed, added and deleted in place and moved up and down. The
// opener sets the limits of CMyFlatDialogEx and the title, hands the texts over (SetItems),
// runs DoModal and, on IDOK only, takes GetItems. Nothing here writes a file.
//
// Controls: list "id1007"; buttons "id7" Move Up, "id6" Move Down, "id3" Add, "id4" Edit,
// "id5" Delete, "id1" OK, "id2" Cancel. A new row shows "Add Here..." (translated) until its
// edit ends; the end of every edit (Enter, Escape or a click elsewhere) runs the checks of
// itemtext::EndItemEdit. User-interface thread only.
class CMyItemEditDlg : public CMyFlatDialogEx {
    Q_OBJECT
public:
    explicit CMyItemEditDlg(QWidget *parent = nullptr);
    ~CMyItemEditDlg() override;

    void SetItems(const QStringList &items) { m_items = items; }
    // The texts handed over; after IDOK the edited list, top to bottom.
    QStringList GetItems() const { return m_items; }

    EditorListView *List() const { return m_list; }
    CMyFlatColorButton *Button(int id) const;
    QString Placeholder() const { return m_strPlaceholder; }

public slots:
    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    void OnMoveUp();
    void OnMoveDown();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnEditEnded(int row, const QString &text);
    void OnItemChanged(int row);

    QStringList m_items;
    QString m_strPlaceholder;
    EditorListView *m_list = nullptr;
    std::map<int, CMyFlatColorButton *> m_buttons;
};
