#pragma once

// Local
#include "app/option_records.h"
#include "ui/my_property_page.h"

class CMyPropertyGridCtrl;
class CMyPropertyGridProperty;

// The "Stitch Options" page: how the height of a stitched image is chosen (grid "id1026", with a
// description pane) and three switches (grid "id1027"). It edits a record of its own, built with
// its defaults; nothing is copied from or to the configuration. User-interface thread only.
class CMyPresetStitchOptionPage : public CMyPropertyPage {
    Q_OBJECT
public:
    static constexpr int kHeightGridId = 1026;
    static constexpr int kMiscGridId = 1027;

    explicit CMyPresetStitchOptionPage(QWidget *parent = nullptr);
    ~CMyPresetStitchOptionPage() override;

    void SetControlTexts() override { }
    // A grid's row changed (grid by id): true when handled; the changed flag is then set.
    bool OnPropertyChanged(int gridId, CMyPropertyGridProperty *property);

    // --- For tests ---
    const _STITCH_OPTIONS_ &GetOptions() const { return m_options; }
    // Only before the first show: the grids are built from what is set here.
    void SeedOptions(const _STITCH_OPTIONS_ &options) { m_options = options; }
    CMyPropertyGridCtrl *HeightGrid() const { return m_wndHeightGrid; }
    CMyPropertyGridCtrl *MiscGrid() const { return m_wndMiscGrid; }

protected:
    bool OnInitDialog() override;

private:
    void BuildHeightGrid();
    void BuildMiscGrid();
    bool OnHeightGridChanged(CMyPropertyGridProperty *property);
    bool OnMiscGridChanged(CMyPropertyGridProperty *property);

    CMyPropertyGridCtrl *m_wndHeightGrid = nullptr; // child, made on first show
    CMyPropertyGridCtrl *m_wndMiscGrid = nullptr;   // child, made on first show
    _STITCH_OPTIONS_ m_options;
};
