#pragma once

// Local
#include "app/option_records.h"
#include "ui/my_property_page.h"

class CMyPropertyGridCtrl;
class CMyPropertyGridProperty;

// The "Study List Options" page: the text colours of a study's reading, printing and
// verification status, the automatic refresh of the list and the search period (grid "id1107").
// It edits a record of its own, built with its defaults; nothing is copied from or to the
// configuration. A colour of -1 is the default colour, shown and offered as white.
// User-interface thread only.
class CMyPresetStudyListOptionPage : public CMyPropertyPage {
    Q_OBJECT
public:
    static constexpr int kGridId = 1107;
    static constexpr std::uint32_t kDefaultColor = 0xFFFFFF;

    explicit CMyPresetStudyListOptionPage(QWidget *parent = nullptr);
    ~CMyPresetStudyListOptionPage() override;

    void SetControlTexts() override { }
    // A grid's row changed (grid by id): true when handled; the changed flag is then set.
    bool OnPropertyChanged(int gridId, CMyPropertyGridProperty *property);

    // --- For tests ---
    const _STUDY_LIST_OPTIONS_ &GetOptions() const { return m_options; }
    // Only before the first show: the grid is built from what is set here.
    void SeedOptions(const _STUDY_LIST_OPTIONS_ &options) { m_options = options; }
    CMyPropertyGridCtrl *Grid() const { return m_wndGrid; }

protected:
    bool OnInitDialog() override;

private:
    void BuildGrid();
    bool OnGridChanged(CMyPropertyGridProperty *property);

    CMyPropertyGridCtrl *m_wndGrid = nullptr; // child, made on first show
    _STUDY_LIST_OPTIONS_ m_options;
};
