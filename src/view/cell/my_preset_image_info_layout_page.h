#pragma once

// std
#include <array>
#include <cstdint>
#include <functional>
#include <vector>
// Local
#include "app/image_layouts.h"
#include "ui/my_property_page.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class CMyImageInfoLayoutDlg;

// The "Display/Print Image Info Layouts" page: per modality, which attributes and live values
// stand in each image corner and with which prefix, for the screen or for printing. The page
// works on two layout lists of its own, empty at construction: nothing is read from or written
// to the configuration. Corner edits reach a layout only with Save (its text red until then).
//
// Controls: attribute list "id1030" (the predefined values, then the dictionary), corner lists
// "id1033" left top, "id1034" left bottom, "id1043" right top, "id1044" right bottom (item data
// the tag code), modality "id1039", prefix "id1048", Add "id1040", Delete "id1042", Save
// "id1045", Find "id1046" with "id1078", Clear "id1047", Display "id1079", Print "id1080", and
// the move buttons: add "id1029", "id1035", "id1031", "id1037"; remove "id1009", "id1036",
// "id1032", "id1038". User-interface thread only.
class CMyPresetImageInfoLayoutPage : public CMyPropertyPage {
    Q_OBJECT
public:
    struct Attribute {
        std::uint32_t code = 0;
        QString tagText;
        QString name;
    };

    explicit CMyPresetImageInfoLayoutPage(QWidget *parent = nullptr);
    ~CMyPresetImageInfoLayoutPage() override;

    void SetControlTexts() override;

    void OnModalityChanged();
    void OnPrefixChanged();
    void OnAdd();
    void OnDelete();
    void OnSave();
    void AddToCorner(int corner);
    void RemoveFromCorner(int corner);
    void OnFind();
    void OnClear();
    void SelectDisplay(bool display);

    // Runs the add dialog; tests replace it to answer as the user would. Null: the dialog runs.
    static void SetDialogRunner(std::function<int(CMyImageInfoLayoutDlg &)> run);

    // --- For tests ---
    const std::vector<Attribute> &Catalogue() const { return m_catalogue; }
    const CImageInfoLayoutList &DisplayLayouts() const { return m_displayLayouts; }
    const CImageInfoLayoutList &PrintLayouts() const { return m_printLayouts; }
    QTreeWidget *AttributeList() const { return m_wndAttributes; }
    QTreeWidget *CornerList(int corner) const { return m_wndCorners[corner]; }
    QComboBox *ModalityCombo() const { return m_comboModality; }
    QComboBox *PrefixCombo() const { return m_comboPrefix; }
    QLineEdit *FindEdit() const { return m_editFind; }
    bool IsSaveRed() const { return m_bSaveRed; }
    bool IsFiltered() const { return m_bFiltered; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildCatalogue();
    void FillAttributeList(const std::vector<Attribute> &entries);
    void RefreshModalityCombo();
    void LoadSelectedLayout();
    void SetSaveRed(bool red);
    _IMAGE_INFO_LAYOUT_ *SelectedLayout();
    static Attribute RowOf(std::uint32_t code);

    std::vector<Attribute> m_catalogue;
    CImageInfoLayoutList m_displayLayouts;
    CImageInfoLayoutList m_printLayouts;
    CImageInfoLayoutList *m_current = &m_displayLayouts;
    bool m_bFiltered = false;
    bool m_bDisplay = true;
    bool m_bSaveRed = false;

    QTreeWidget *m_wndAttributes = nullptr; // children, made on first show
    std::array<QTreeWidget *, 4> m_wndCorners {};
    QComboBox *m_comboModality = nullptr;
    QComboBox *m_comboPrefix = nullptr;
    QLineEdit *m_editFind = nullptr;
    QPushButton *m_btnAdd = nullptr, *m_btnDelete = nullptr, *m_btnSave = nullptr;
    QPushButton *m_btnFind = nullptr, *m_btnClear = nullptr;
    QRadioButton *m_radioDisplay = nullptr, *m_radioPrint = nullptr;
    QLabel *m_labelModality = nullptr, *m_labelPrefix = nullptr;
};
