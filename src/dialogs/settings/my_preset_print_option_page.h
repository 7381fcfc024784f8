#pragma once

// Local
#include "app/print_settings.h"
#include "ui/my_property_page.h"

class CMyPropertyGridCtrl;
class CMyPropertyGridProperty;

// The "Print Options" page: the printable area of every film size and the full-size page
// options (grid "id1087"), the image display formats with their two editors and four layout
// options (grid "id1088"). It edits records of its own, built with their defaults; nothing is
// copied from or to the configuration. Area, full-size page and format list changes ask for a
// restart. User-interface thread only.
class CMyPresetPrintOptionPage : public CMyPropertyPage {
    Q_OBJECT
public:
    static constexpr int kAreaGridId = 1087;
    static constexpr int kOptionsGridId = 1088;

    explicit CMyPresetPrintOptionPage(QWidget *parent = nullptr);
    ~CMyPresetPrintOptionPage() override;

    void SetControlTexts() override { }
    // A grid's row changed (grid by id): true when handled; the changed flag is then set.
    bool OnPropertyChanged(int gridId, CMyPropertyGridProperty *property);

    // --- For tests ---
    const _FILM_PRINTABLE_AREA_SET_ &GetPrintableAreas() const { return m_areas; }
    const _PRINTER_CONFIG_SET_ &GetPrinterSet() const { return m_printer; }
    // Only before the first show: the grids are built from what is set here.
    void SeedRecords(const _FILM_PRINTABLE_AREA_SET_ &areas, const _PRINTER_CONFIG_SET_ &printer);
    CMyPropertyGridCtrl *AreaGrid() const { return m_wndAreaGrid; }
    CMyPropertyGridCtrl *OptionsGrid() const { return m_wndOptionsGrid; }

protected:
    bool OnInitDialog() override;

private:
    void BuildPrintableAreaGroup();
    void BuildFullSizePageGroup();
    void BuildOptionsGrid();
    bool OnAreaGridChanged(CMyPropertyGridProperty *property);
    bool OnOptionsGridChanged(CMyPropertyGridProperty *property);
    // The area film size i shows: its entry, or its default while the list has none.
    _FILM_PRINTABLE_AREA_ areaOf(int filmSize) const;
    QString firstStandardFormat() const;
    void fillStandardOptions(CMyPropertyGridProperty *row) const;
    void fillCustomOptions(CMyPropertyGridProperty *row) const;
    QString customFormatName(int index) const;

    CMyPropertyGridCtrl *m_wndAreaGrid = nullptr; // child, made on first show
    _FILM_PRINTABLE_AREA_SET_ m_areas;
    CMyPropertyGridCtrl *m_wndOptionsGrid = nullptr; // child, made on first show
    _PRINTER_CONFIG_SET_ m_printer;
};
