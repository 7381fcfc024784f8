#pragma once

// Qt
#include <QPointer>
// std
#include <map>
#include <memory>
#include <vector>
// Local
#include "app/custom_image_layout_info.h"
#include "ui/my_dialog.h"

class CMyCustomLayoutDesigner;
class CMyCustomLayoutElement;
class CMyCustomLayoutPreviewPanel;
class CMyFlatColorButton;
class QComboBox;

// "Custom Image Display Format": the designer on the left builds one format (rows and columns
// 2 to 6, merged blocks, an order); the panel on the right keeps the formats under their
// aliases, at most 30, one of them chosen with a click to copy back or delete. OK hands the
// panel's formats back in panel order (the designer's format only once added); Cancel hands
// nothing. The caller's list is copied in (SetSourceLayouts) and never changed here.
//
// Controls: rows box "id1093", columns box "id1094"; "id1125" Reset, "id1126" Merge, "id1127"
// Restore, "id1132" Order, "id1131" Copy, "id1129" Add, "id1130" Delete, "id1" OK, "id2"
// Cancel. In order mode only Order and the designer answer. User-interface thread only.
class CMyCustomLayoutEditDlg : public CMyDialog {
    Q_OBJECT
public:
    using Layouts = std::vector<std::unique_ptr<_CUSTOM_IMAGE_LAYOUT_INFO_>>;

    explicit CMyCustomLayoutEditDlg(QWidget *parent = nullptr);
    ~CMyCustomLayoutEditDlg() override;

    // Copies of the caller's formats become the panel's thumbnails when the dialog first shows.
    void SetSourceLayouts(const Layouts &layouts);
    // The formats OK took, in panel order; empty otherwise. They live as long as the dialog.
    const Layouts &GetResultLayouts() const { return m_results; }

    CMyCustomLayoutDesigner *Designer() const { return m_designer; }
    CMyCustomLayoutPreviewPanel *Panel() const { return m_panel; }
    QComboBox *RowsBox() const { return m_comboRows; }
    QComboBox *ColumnsBox() const { return m_comboColumns; }
    CMyFlatColorButton *Button(int id) const;
    CMyCustomLayoutElement *ChosenThumbnail() const;

    void ApplyLanguage() override;
    // The buttons' answers, as a click gives them.
    void OnReset();
    void OnMerge();
    void OnRestore();
    void OnOrder();
    void OnCopy();
    void OnAdd();
    void OnDelete();
    void OnOK();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onRowsChanged();
    void onColumnsChanged();
    void enableControls(bool enable);

    Layouts m_sources;
    Layouts m_results;
    bool m_bSourcesShown = false;
    CMyCustomLayoutDesigner *m_designer = nullptr;    // child
    CMyCustomLayoutPreviewPanel *m_panel = nullptr;   // child
    QPointer<CMyCustomLayoutElement> m_chosen;
    QComboBox *m_comboRows = nullptr;
    QComboBox *m_comboColumns = nullptr;
    std::map<int, CMyFlatColorButton *> m_buttons;
};
