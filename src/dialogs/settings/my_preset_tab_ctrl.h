#pragma once

// Qt
#include <QTabBar>

class CMyPresetPropSheet;

// The tabs of the "Presets" sheet. Every change of tab, by click or by call, goes through
// SetActiveTab, which first asks the sheet whether the current page may be left.
// User-interface thread only.
class CMyPresetTabCtrl : public QTabBar {
    Q_OBJECT
public:
    explicit CMyPresetTabCtrl(QWidget *parent = nullptr);

    void SetParentSheet(CMyPresetPropSheet *sheet) { m_pParentSheet = sheet; }
    CMyPresetPropSheet *GetParentSheet() const { return m_pParentSheet; }

    // Switches to `tab` unless the sheet refuses to leave the current page (true then too,
    // nothing switched); false when the sheet cannot show the page.
    virtual bool SetActiveTab(int tab);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    CMyPresetPropSheet *m_pParentSheet = nullptr;
};
