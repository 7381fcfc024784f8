#pragma once

// Qt
#include <QStringList>
// std
#include <vector>
// Local
#include "app/image_layouts.h"
#include "app/option_records.h"
#include "ui/my_property_page.h"

class CMyPropertyGridCtrl;
class CMyPropertyGridProperty;

// The "Viewer Options" page: the default image layout of each modality (grid "id1102"), image
// interpolation for all images or per modality ("id1105"), the default study view of each
// modality ("id1104") and the viewer's mouse, zoom, close and playback options ("id1103"). It
// edits records of its own, built with their defaults; nothing is copied from or to the
// configuration, and it never asks for a restart. User-interface thread only.
class CMyPresetViewerOptionPage : public CMyPropertyPage {
    Q_OBJECT
public:
    static constexpr int kLayoutGridId = 1102;
    static constexpr int kViewerGridId = 1103;
    static constexpr int kStudyViewGridId = 1104;
    static constexpr int kInterpolationGridId = 1105;

    explicit CMyPresetViewerOptionPage(QWidget *parent = nullptr);
    ~CMyPresetViewerOptionPage() override;

    void SetControlTexts() override { }
    // A grid's row changed (grid by id): true when handled; the changed flag is then set.
    bool OnPropertyChanged(int gridId, CMyPropertyGridProperty *property);

    // The name of a view-mode code; empty for a code that names no mode.
    static QString GetViewModeName(int code);

    // --- For tests ---
    const std::vector<_DEFAULT_MODALITY_LAYOUT_> &GetModalityLayouts() const { return m_layouts; }
    const _IMAGE_INTERPOLATION_SET_ &GetInterpolation() const { return m_interpolation; }
    const _DEFAULT_STUDY_VIEW_MODE_SET_ &GetStudyViews() const { return m_studyViews; }
    const _DEFAULT_VIEW_OPTIONS_ &GetViewerOptions() const { return m_viewerOptions; }
    const QStringList &GetDoubleClickActions() const { return m_doubleClickActions; }
    // Only before the first show: the grids are built from what is set here.
    void SeedRecords(const std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts,
                     const _IMAGE_INTERPOLATION_SET_ &interpolation, const _DEFAULT_STUDY_VIEW_MODE_SET_ &studyViews,
                     const _DEFAULT_VIEW_OPTIONS_ &viewerOptions);
    CMyPropertyGridCtrl *LayoutGrid() const { return m_wndLayoutGrid; }
    CMyPropertyGridCtrl *InterpolationGrid() const { return m_wndInterpolationGrid; }
    CMyPropertyGridCtrl *StudyViewGrid() const { return m_wndStudyViewGrid; }
    CMyPropertyGridCtrl *ViewerGrid() const { return m_wndViewerGrid; }

protected:
    bool OnInitDialog() override;

private:
    int BuildLayoutGrid();
    void BuildInterpolationGrid();
    void BuildStudyViewGrid();
    void BuildViewerGrid();
    bool OnLayoutGridChanged(CMyPropertyGridProperty *property);
    bool OnInterpolationGridChanged(CMyPropertyGridProperty *property);
    bool OnStudyViewGridChanged(CMyPropertyGridProperty *property);
    bool OnViewerGridChanged(CMyPropertyGridProperty *property);

    CMyPropertyGridCtrl *m_wndLayoutGrid = nullptr; // child, made on first show
    std::vector<_DEFAULT_MODALITY_LAYOUT_> m_layouts;
    CMyPropertyGridCtrl *m_wndInterpolationGrid = nullptr; // child, made on first show
    _IMAGE_INTERPOLATION_SET_ m_interpolation;
    CMyPropertyGridCtrl *m_wndStudyViewGrid = nullptr; // child, made on first show
    _DEFAULT_STUDY_VIEW_MODE_SET_ m_studyViews;
    CMyPropertyGridCtrl *m_wndViewerGrid = nullptr; // child, made on first show
    QStringList m_doubleClickActions;
    _DEFAULT_VIEW_OPTIONS_ m_viewerOptions;
};
