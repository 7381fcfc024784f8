#pragma once

// Local
#include "ui/my_flat_dialog.h"

class CMyFlatColorButton;
class QListWidget;

// "Select First Spine": the vertebra, or the disc, where the labelling of a spine measurement
// starts, as one index: vertebrae 0-30 (C1 to C7 or C8, T1 to T12, L1 to L5 or L6, S1 to S5),
// discs 31-60 (C1-C2 ... S4-S5), each category starting at its base (0, 8, 20, 26, 31, 39, 51,
// 57). With C8 offered 7 is C8 and 37 "C7-C8"; with L6 offered 25 is L6 and 55 "L5-L6". An index
// that names nothing the dialog offers selects no category, and OK then hands it back as it
// came. Controls: categories "id1139", levels "id1141", "id1064" OK; Return confirms as OK does,
// whichever control has the focus; Escape and the close button end with IDCANCEL. Texts of
// categories and levels are not translated. User-interface thread only.
class CMyAnnoSpineAnalysisDlg : public CMyFlatDialog {
    Q_OBJECT
public:
    explicit CMyAnnoSpineAnalysisDlg(QWidget *parent = nullptr, bool withDiscs = false);
    ~CMyAnnoSpineAnalysisDlg() override;

    void SetFirstSpine(int index) { m_nFirstSpine = index; }
    void SetExtraVertebrae(bool c8, bool l6)
    {
        m_bC8 = c8;
        m_bL6 = l6;
    }
    int GetFirstSpine() const { return m_nFirstSpine; }

    // The levels of a category (0 to 7) with the options; empty for another.
    static QStringList LevelsOf(int category, bool c8, bool l6);
    static int BaseOf(int category);
    // The category and the position an index selects; category -1 when none.
    static std::pair<int, int> Locate(int index, bool withDiscs, bool c8, bool l6);

    QListWidget *Categories() const { return m_listCategory; }
    QListWidget *Levels() const { return m_listLevel; }
    CMyFlatColorButton *OkButton() const { return m_btnOk; }
    void OnOK();

protected:
    bool OnInitDialog() override;
    // Return and Enter confirm from any control, the lists included (they pass the key on).
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OnCategoryChanged();

    int m_nFirstSpine = 0;
    bool m_bWithDiscs = false;
    bool m_bC8 = false;
    bool m_bL6 = false;
    QListWidget *m_listCategory = nullptr; // 1139
    QListWidget *m_listLevel = nullptr;    // 1141
    CMyFlatColorButton *m_btnOk = nullptr; // 1064
};
