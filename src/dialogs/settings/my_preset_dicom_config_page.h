#pragma once

// std
#include <list>
// Local
#include "app/dicom_nodes.h"
#include "app/print_settings.h"
#include "ui/my_property_page.h"

class CMyPropertyGridCtrl;
class CMyPropertyGridProperty;
class KColorGroupBox;
class QComboBox;
class QPushButton;

// "DICOM Configuration": the printers, the storage and query/retrieve nodes and the program's
// own application entity. The page owns all it shows: its lists start empty, its entity with
// port 0, its printer options are the defaults; nothing is read from the configuration or
// written anywhere, and with no network service the three "Echo" buttons do nothing.
//
// Each list is edited through a working record: choosing an alias copies the entry into it and
// rebuilds the grid, grid edits change only it, and "Save" writes it over the first entry with
// the same alias (ignoring case). Choosing another alias first discards the edits. Save's text
// is red while the list or the working record has unsaved changes. Printer Add, Delete and a
// Save that found its printer ask for a restart; grid edits mark the page changed.
//
// Controls: group boxes "id1075" … "id1078"; combos "id1048" (printers), "id1051" (storage),
// "id1054" (query/retrieve); buttons Echo/Add/Delete/Save "id1016"/"id1047"/"id1049"/"id1009",
// "id1056"/"id1050"/"id1052"/"id1010", "id1057"/"id1053"/"id1055"/"id1012"; grids "id1063"
// (printer), "id1008" (storage), "id1011" (query/retrieve), "id1013" (local entity).
// User-interface thread only.
class CMyPresetDICOMConfigPage : public CMyPropertyPage {
    Q_OBJECT
public:
    static constexpr int kMaxListCount = 30;

    explicit CMyPresetDICOMConfigPage(QWidget *parent = nullptr);
    ~CMyPresetDICOMConfigPage() override;

    void SetControlTexts() override;

    // A grid reported a change; false when it was not handled (no row, a top-level row, another
    // grid).
    bool OnPropertyChanged(CMyPropertyGridCtrl *grid, CMyPropertyGridProperty *property);

    void FillStorageCombo();
    void OnStorageSelChange();
    void BuildStorageGrid();
    bool OnStorageGridChanged(CMyPropertyGridProperty *property);
    void OnStorageAdd();
    void OnStorageDelete();
    void OnStorageSave();

    void FillQrCombo();
    void OnQrSelChange();
    void BuildQrGrid();
    bool OnQrGridChanged(CMyPropertyGridProperty *property);
    void OnQrAdd();
    void OnQrDelete();
    void OnQrSave();

    void FillPrinterCombo();
    void OnPrinterSelChange();
    void BuildPrintScpGroup();
    void BuildPrintScuGroup();
    void BuildPrinterFormatGroup();
    bool OnPrinterGridChanged(CMyPropertyGridProperty *property);
    void OnPrinterAdd();
    void OnPrinterDelete();
    void OnPrinterSave();

    void BuildLocalScuGrid();
    bool OnLocalScuGridChanged(CMyPropertyGridProperty *property);

    // --- For tests ---
    const CDicomScpList &StorageNodes() const { return m_storageNodes; }
    const CDicomQrScpList &QrNodes() const { return m_qrNodes; }
    const std::list<_PRINTER_CONFIG_> &Printers() const { return m_printers; }
    const _DICOM_SCP_ &WorkingStorageNode() const { return m_workStorage; }
    const _DICOM_SCP_ &WorkingQrNode() const { return m_workQr; }
    const _PRINTER_CONFIG_ &WorkingPrinter() const { return m_workPrinter; }
    const _DICOM_SCP_ &LocalEntity() const { return m_local; }
    const CCharacterSetList &CharacterSets() const { return m_charSets; }
    int PrinterIndex() const { return m_nPrinterIndex; }
    // Whether a list's Save shows unsaved changes (red): 0 printers, 1 storage, 2 query/retrieve.
    bool IsSaveRed(int list) const { return m_saveRed[list]; }

protected:
    bool OnInitDialog() override;

private:
    enum List { kPrinters = 0, kStorage = 1, kQr = 2 };
    void SetSaveRed(int list, bool red);
    QStringList Aliases(int list) const;
    // Runs the add-item dialog over `aliases`; false unless it ended with OK.
    bool AskNewItem(const QStringList &aliases, QString &alias, QString &copySource);
    void ShowPrinter(int index);
    void ShowQrNode(int index);

    KColorGroupBox *m_frames[4] {}; // children, made on first show: printers, storage, q/r, local
    QComboBox *m_comboPrinter = nullptr, *m_comboStorage = nullptr, *m_comboQr = nullptr;
    QPushButton *m_buttons[3][4] {}; // per list: Echo, Add, Delete, Save
    CMyPropertyGridCtrl *m_wndPrinterGrid = nullptr, *m_wndStorageGrid = nullptr, *m_wndQrGrid = nullptr,
                        *m_wndLocalGrid = nullptr;

    _PRINTER_CONFIG_SET_ m_printerOptions;
    _PRINTER_CONFIG_ m_workPrinter;
    _PRINTER_CONFIG_ *m_pShownPrinter = nullptr;
    std::list<_PRINTER_CONFIG_> m_printers;
    int m_nPrinterIndex = -1;

    CDicomScpList m_storageNodes;
    _DICOM_SCP_ m_workStorage;
    _DICOM_SCP_ *m_pShownStorage = nullptr;

    CDicomQrScpList m_qrNodes;
    _DICOM_SCP_ m_workQr;
    _DICOM_SCP_ *m_pShownQr = nullptr;

    _DICOM_SCP_ m_local;
    CCharacterSetList m_charSets;

    bool m_saveRed[3] {};
};
