#pragma once

// Qt
#include <QStringList>
// std
#include <functional>
#include <vector>
// Local
#include "app/style_info.h"
#include "ui/my_property_page.h"

class CMyPropertyGridCtrl;
class CMyPropertyGridProperty;
class PresetPageHost;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QVariant;
struct ToolStyleRow;

// The "Style" page: the fonts, colours and lines of the lists, the viewer, print and stitching
// (list grid "id1007", display grid "id1068"), of every annotation and measurement tool (tool
// grid "id1069"), of the ribbons (ribbon grid "id1070"), and the tools that stay selected after
// an annotation is drawn (list "id1149" under caption "id1148").
//
// The page edits a style record and annotation defaults of its own, built with their defaults;
// nothing is copied from or to the configuration's records. Only two things reach outside while
// it is open: a list-font or ribbon-style change makes the host re-apply the study list's fonts
// from the page's record, and the ribbon group shows and writes the configuration's ribbon font
// (through the host) and its quick-access change word. User-interface thread only.
class CMyPresetStylePage : public CMyPropertyPage {
    Q_OBJECT
public:
    static constexpr int kListGridId = 1007;
    static constexpr int kDisplayGridId = 1068;
    static constexpr int kToolGridId = 1069;
    static constexpr int kRibbonGridId = 1070;
    static constexpr int kKeptToolsCaptionId = 1148;
    static constexpr int kKeptToolsListId = 1149;

    explicit CMyPresetStylePage(QWidget *parent = nullptr, PresetPageHost *host = nullptr);
    ~CMyPresetStylePage() override;

    void SetControlTexts() override;

    // A grid's row changed (grid by id): true when handled; the changed flag is then set.
    bool OnPropertyChanged(int gridId, CMyPropertyGridProperty *property);
    // A double-click on the kept-tools list at `item` (null: outside any row).
    void OnKeptToolsDblClk(QTreeWidgetItem *item);

    // Where the installed font names come from; empty: EnumerateFontNames.
    static void SetFontEnumerator(std::function<bool(QStringList *)> enumerate);

    // --- For tests: what the page holds ---
    const _STYLE_INFO_ &GetStyle() const { return m_style; }
    const _ANNO_DEFAULT_DATA_ &GetAnnoDefaults() const { return m_annoDefaults; }
    bool GetLargeToolbar() const { return m_bLargeToolbar; }
    bool GetLargeQuickAccessToolbar() const { return m_bLargeQuickAccessToolbar; }
    bool GetLargeRibbonIcon() const { return m_bLargeRibbonIcon; }
    bool GetTooltips() const { return m_bTooltips; }
    const QStringList &GetInstalledFonts() const { return m_fontNames; }
    const std::vector<int> &GetFontNameIds() const { return m_fontNameIds; }
    const std::vector<int> &GetFontSizeIds() const { return m_fontSizeIds; }
    const std::vector<int> &GetFontColorIds() const { return m_fontColorIds; }
    const std::vector<int> &GetThicknessIds() const { return m_thicknessIds; }
    const std::vector<int> &GetLineColorIds() const { return m_lineColorIds; }
    CMyPropertyGridCtrl *ListGrid() const { return m_wndListGrid; }
    CMyPropertyGridCtrl *DisplayGrid() const { return m_wndDisplayGrid; }
    CMyPropertyGridCtrl *ToolGrid() const { return m_wndToolGrid; }
    CMyPropertyGridCtrl *RibbonGrid() const { return m_wndRibbonGrid; }
    QTreeWidget *KeptToolsList() const { return m_wndKeptTools; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Builders of the groups; each does nothing without its grid.
    void AddListStyleGroup(CMyPropertyGridCtrl *grid);
    void AddViewerStyleGroup(CMyPropertyGridCtrl *grid);
    void AddPrintStyleGroup(CMyPropertyGridCtrl *grid);
    void AddStitchStyleGroup(CMyPropertyGridCtrl *grid);
    void AddRibbonStyleGroup(CMyPropertyGridCtrl *grid);
    void AddCommonOptionsGroup(CMyPropertyGridCtrl *grid);
    void AddAnnotationStyleGroup(CMyPropertyGridCtrl *grid);
    void AddMeasurementStyleGroup(CMyPropertyGridCtrl *grid);
    void AddVeterinaryStyleGroup(CMyPropertyGridCtrl *grid);
    void AddFragmentStyleGroup(CMyPropertyGridCtrl *grid);
    // Adds `row` to `group`, then its data id to `ids` (null: no list).
    static void addToolRow(CMyPropertyGridProperty *group, CMyPropertyGridProperty *row, std::vector<int> *ids);
    void addToolStyleGroup(CMyPropertyGridProperty *category, const ToolStyleRow &row);
    void addToolStyleTree(CMyPropertyGridCtrl *grid, const QString &rootLabel, const ToolStyleRow *rows, int count);
    // Gives every listed tool row the value and lets each report its change (a colour only to a
    // colour row).
    void spreadCommonValue(const std::vector<int> &ids, const QVariant &value, bool colour);
    void FillKeptToolsList();
    void sizeKeptToolsColumns();

    bool OnListStyleChanged(CMyPropertyGridProperty *property);
    bool OnDisplayStyleChanged(CMyPropertyGridProperty *property);
    bool OnToolStyleChanged(CMyPropertyGridProperty *property);
    bool OnRibbonStyleChanged(CMyPropertyGridProperty *property);
    void ApplyListFont();

    PresetPageHost *m_host = nullptr;
    CMyPropertyGridCtrl *m_wndListGrid = nullptr;    // child, made on first show
    CMyPropertyGridCtrl *m_wndDisplayGrid = nullptr; // child, made on first show
    CMyPropertyGridCtrl *m_wndToolGrid = nullptr;    // child, made on first show
    CMyPropertyGridCtrl *m_wndRibbonGrid = nullptr;  // child, made on first show
    QLabel *m_wndKeptToolsCaption = nullptr;         // child, made on first show
    QTreeWidget *m_wndKeptTools = nullptr;           // child, made on first show
    QStringList m_fontNames;
    int m_nMinFontSize = 6;
    int m_nMaxFontSize = 32;
    _STYLE_INFO_ m_style;
    _ANNO_DEFAULT_DATA_ m_annoDefaults;
    bool m_bLargeToolbar = false;
    bool m_bLargeQuickAccessToolbar = false;
    bool m_bLargeRibbonIcon = false;
    bool m_bTooltips = false;
    // Data ids of the tool grid's properties of each kind, in building order; the common font
    // and line settings spread over them.
    std::vector<int> m_fontNameIds;
    std::vector<int> m_fontSizeIds;
    std::vector<int> m_fontColorIds;
    std::vector<int> m_thicknessIds;
    std::vector<int> m_lineColorIds;
};
