#pragma once

// Qt
#include <QColor>
#include <QPointer>
#include <QStringList>
// std
#include <map>
#include <memory>
// Local
#include "ui/my_flat_dialog.h"

class CAnno;
class CMyFlatColorButton;
class CMyPropertyGridCtrl;
class CMyPropertyGridProperty;
class CUIInstanceBase;

// "Annotation Properties": the style of the one selected annotation (or shutter) of an image,
// changed live: every change of the style grid goes to the annotation at once and the cell
// repaints; the information grid shows its creator, date and time. OK keeps the changes;
// Cancel (also Escape and the close button) puts the annotation back as it was at opening, in
// place: the same object with the same id, so whatever else holds it stays valid. The rows are
// those of annoprops::PropertiesOf for the annotation's type, in that order; a type in no row
// leaves the style grid empty and disabled.
//
// Controls: style grid "id1085" (group "Style"), information grid "id1086" (group
// "Property"), buttons "id1064" OK and "id1065" Cancel. User-interface thread only.
class CMyAnnoPropertyDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    explicit CMyAnnoPropertyDlg(QWidget *parent = nullptr);
    ~CMyAnnoPropertyDlg() override;

    // The cell whose image's single selected annotation is edited; a copy is kept for Cancel.
    void SetInstanceView(CUIInstanceBase *cell);
    CAnno *Annotation() const { return m_anno; }

    void BuildStyleGroup();
    void BuildInfoGroup();
    // The changed row goes to the annotation; the cell repaints.
    void ApplyChangedProperty(CMyPropertyGridProperty *property);
    // The annotation back as it was at opening; the dialog ends with IDCANCEL.
    void RestoreAndCancel();

    CMyPropertyGridCtrl *StyleGrid() const { return m_styleGrid; }
    CMyPropertyGridCtrl *InfoGrid() const { return m_infoGrid; }
    // The style row of a data id; null when the grid has none.
    CMyPropertyGridProperty *StyleRow(int id) const;
    CMyFlatColorButton *OkButton() const { return m_btnOk; }
    CMyFlatColorButton *CancelButton() const { return m_btnCancel; }

public slots:
    void accept() override;
    void reject() override;

protected:
    bool OnInitDialog() override;

private:
    void addRow(CMyPropertyGridProperty *group, int id);
    void enableRow(int id, bool enable);
    void repaintCell();

    QPointer<CUIInstanceBase> m_cell;
    CAnno *m_anno = nullptr; // the live object of the image's container
    int m_annoId = 0;
    std::unique_ptr<CAnno> m_backup; // a clone taken at opening
    QString m_backupRecord;
    QStringList m_fontNames;
    std::map<int, QColor> m_defaults; // the colours at opening, by row
    std::map<int, CMyPropertyGridProperty *> m_rows;
    CMyPropertyGridCtrl *m_styleGrid = nullptr;
    CMyPropertyGridCtrl *m_infoGrid = nullptr;
    CMyFlatColorButton *m_btnOk = nullptr;
    CMyFlatColorButton *m_btnCancel = nullptr;
    bool m_bApplying = false;
};
