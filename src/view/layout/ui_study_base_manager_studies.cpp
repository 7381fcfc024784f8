// CUIStudyBaseManager: the study list kept in step with the model. A study window is made when
// the model announces a study and takes the manager's settings, its modality's defaults and
// its saved view state; it leaves when the study closes; one is active at a time; the order
// can change and the model follows it.
#include "view/layout/ui_study_base_manager.h"

// std
#include <algorithm>
// Local
#include "app/frame_params.h"
#include "model/instance_attribute_info.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/study_layout_geometry.h"
#include "view/layout/ui_study_base.h"

namespace {

// A step of the add handler that refused: the handler undoes what it made and answers 0.
struct Refused { };

} // namespace

// --- add, remove, activate ---

int CUIStudyBaseManager::AddStudyCell(CStudy *study)
{
    CUIStudyBase *window = nullptr;
    bool created = false;
    const auto undo = [&] {
        if (!window)
            return;
        m_studies.erase(std::remove(m_studies.begin(), m_studies.end(), window), m_studies.end());
        if (created)
            window->DestroyWindow();
        else
            delete window;
        window = nullptr;
        UpdateScrollBars(true);
        UpdateToolbar();
    };
    try {
        if (!study || m_closing)
            throw Refused();
        window = CreateStudyWindow();
        if (!window)
            throw Refused();
        CUIStudyDisplayStatus &s = window->GetDisplayStatus();
        s.baseWord = m_status.baseWord;
        s.m_bShowImageInfo = m_status.m_bShowImageInfo;
        s.m_bShowAnnotations = m_status.m_bShowAnnotations;
        s.m_bShowScaleBar = m_status.m_bShowScaleBar;
        s.m_bShowGuide = m_status.m_bShowGuide;
        s.m_bLargeToolbarIcons = m_status.m_bUseLargeToolbar;
        s.m_bToolbarsEnabled = m_status.m_bStudyToolbarsEnabled;
        s.m_bManagerOption = m_status.m_bStudyOption;
        s.m_pFirstImageActivated = &m_status.m_bFirstImageActivated;
        s.m_pAnyFirstImageActivated = anyFirstActivatedFlag();
        // Until its first placement the window lays out against the page's cell size.
        s.m_szNominalCell = m_status.m_szCell;

        window->SetGridPresets(m_pGridPresets);
        window->SetViewOptions(m_pViewOptions);
        window->SetAnnotationDefaults(m_pAnnotationDefaults);
        window->SetStyleInfo(m_pStyleInfo);
        window->SetInterpolation(m_pInterpolation);
        window->SetClockFaceData(m_pClockFaceData);
        window->SetStudy(study);

        if (isViewerKind()) {
            ApplyDefaultViewMode(window);
            ApplyDefaultLayout(window);
            const KSTUDYSTATEInfoEx &saved = study->GetAttributeInfo()->studyViewState;
            if (saved.StudyKey != -1) {
                window->SetViewModeValue(saved.ViewMode);
                const int mode = saved.ViewMode;
                if (mode == 0 || mode == 10 || mode == 20 || mode == 30 || mode == 60) {
                    _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = s.GetLayoutStatus(mode);
                    layout->m_nRows = int16_t(saved.LayoutStatus1);
                    layout->m_nColumns = int16_t(saved.LayoutStatus2);
                    layout->m_bAutoGrid = false;
                }
                s.m_nApplyScope = saved.DisplayFlag1;
            }
            if (m_status.m_nForcedRows && m_status.m_nForcedColumns) {
                if (_STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = window->GetLayoutStatus()) {
                    layout->m_nRows = m_status.m_nForcedRows;
                    layout->m_nColumns = m_status.m_nForcedColumns;
                    layout->m_bAutoGrid = false;
                }
            }
        }
        // The thumbnail strip takes the order too: left in arrival (file) order, its marked
        // thumbnail would sit elsewhere than the image the viewer shows.
        if ((isViewerKind() || isCellKind(m_status.kindCode, kCellKindPrint)
             || isCellKind(m_status.kindCode, kCellKindThumbnail))
            && m_status.m_nNewSeriesSortOrder != -1)
            s.m_nSeriesSortOrder = m_status.m_nNewSeriesSortOrder;
        // A mode whose defaults leave no grid shows one cell rather than nothing.
        if (_STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = window->GetLayoutStatus()) {
            layout->m_nRows = std::max<int16_t>(layout->m_nRows, 1);
            layout->m_nColumns = std::max<int16_t>(layout->m_nColumns, 1);
        }

        if (!window->Create(this))
            throw Refused();
        created = true;
        const _INSTANCE_ATTRIBUTE_INFO_ *record = study->GetAttributeInfo();
        if (record->commandAccess != 2)
            s.m_bEnableFileCommands = s.m_bEnableCommand14650 = 0;
        if (record->restrictedStudy) {
            s.m_bEnableFileCommands = s.m_bEnableCommand14650 = s.m_bEnableCommands14130 = 0;
            s.m_bEnableCommand14120 = s.m_bEnableCommand14600 = 0;
        }
        if (!study->AttachCell(window))
            throw Refused();
        m_studies.push_back(window);
        // The viewer places its studies when one is activated; every other kind (the thumbnail
        // strip too, which shows the active study only) places the new one at once.
        if (m_status.kindCode != kCellKindViewer)
            UpdateScrollBars(true);
        UpdateToolbar();
        return 1;
    } catch (const Refused &) {
        undo();
        return 0;
    } catch (...) {
        undo();
        throw;
    }
}

void CUIStudyBaseManager::disposeStudy(CUIStudyBase *study)
{
    m_studies.erase(std::remove(m_studies.begin(), m_studies.end(), study), m_studies.end());
    study->DestroyWindow();
}

void CUIStudyBaseManager::RemoveStudyCell(StudyCellWindow *cell)
{
    auto *study = dynamic_cast<CUIStudyBase *>(cell);
    const int index = IndexOfStudy(study);
    if (index >= 0) {
        const bool wasActive = study->GetDisplayStatus().m_bActive != 0;
        disposeStudy(study);
        UpdateScrollBars(true);
        UpdateToolbar();
        if (!m_studies.empty()) {
            if (!wasActive) {
                if (CUIStudyBase *active = GetActiveStudy())
                    StudyActivated(m_status.kindCode, active);
            } else {
                StudyActivated(m_status.kindCode, m_studies[size_t(std::min<int>(index, int(m_studies.size()) - 1))]);
            }
        }
    }
    if (m_studies.empty()) {
        if (m_pToolbarElements)
            m_pToolbarElements->Word = 0;
        // The counter reads as before the first study, not as the last one closed.
        m_status.m_strActiveText = QStringLiteral("0/0");
        m_status.m_nActiveIndex = 0;
        UpdateToolbar();
        update();
    }
}

void CUIStudyBaseManager::UpdateStudyCell(StudyCellWindow *cell, bool full)
{
    ActivateStudyCell(cell, full);
}

int CUIStudyBaseManager::ActivateStudyCell(StudyCellWindow *cell, bool focus)
{
    auto *target = dynamic_cast<CUIStudyBase *>(cell);
    const int index = IndexOfStudy(target);
    if (index < 0)
        return 0;
    for (CUIStudyBase *study : m_studies) {
        // Through the model, so that the study's other windows (thumbnails) follow.
        if (study->GetStudy())
            study->SetActiveAll(study == target);
        else
            study->SetActive(study == target);
    }
    m_status.m_strActiveText
        = studylayout::FillNumbers(TranslateText(QStringLiteral("%d of %d")), {index + 1, int(m_studies.size())});
    m_status.m_nActiveIndex = index;
    EnsureStudyVisible(target);
    UpdateScrollBars(true);
    if (m_pToolbar)
        m_pToolbar->update();
    if (focus)
        target->setFocus();
    return 1;
}

bool CUIStudyBaseManager::StudyActivated(unsigned kindCode, CUIStudyBase *study)
{
    bool result = false;
    if (m_pStudyManager && study && study->GetStudy())
        result = m_pStudyManager->SetActiveStudy(study->GetStudy(), kindCode) != 0;
    NotifyFrame(kindCode, study);
    return result;
}

bool CUIStudyBaseManager::NotifyFrame(unsigned kindCode, CUIStudyBase *study)
{
    if (!isCellKind(kindCode, kCellKindViewer) && !isCellKind(kindCode, kCellKindPrint))
        return false;
    LayoutFrameSink *sink = GetFrameSink();
    return sink && sink->OnCurrentStudy(study, m_status.kindCode);
}

// --- defaults ---

void CUIStudyBaseManager::SetDefaultLayouts(const std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts)
{
    if (layouts.empty())
        return;
    m_defaultLayouts.clear();
    for (const _DEFAULT_MODALITY_LAYOUT_ &layout : layouts)
        m_defaultLayouts.emplace(layout.Modality, layout); // the first record of a modality wins
}

void CUIStudyBaseManager::ApplyDefaultLayout(CUIStudyBase *study)
{
    if (!study || !study->GetStudy() || m_defaultLayouts.empty())
        return;
    const QString &modality = study->GetStudy()->GetAttributeInfo()->modality;
    auto found = m_defaultLayouts.find(modality);
    if (found == m_defaultLayouts.end())
        found = m_defaultLayouts.begin();
    const _DEFAULT_MODALITY_LAYOUT_ &d = found->second;
    CUIStudyDisplayStatus &s = study->GetDisplayStatus();
    const auto fill = [](auto &field, int value) {
        if (field == 0 && value >= 1)
            field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    };
    // 0 rows and 0 columns in the file: the grid that holds the study's entries.
    const auto grid = [&](_STUDY_VIEW_MODE_COMMON_LAYOUT_ &layout, int rows, int columns) {
        if (layout.m_nRows == 0 && layout.m_nColumns == 0 && rows == 0 && columns == 0)
            layout.m_bAutoGrid = true;
        fill(layout.m_nRows, rows);
        fill(layout.m_nColumns, columns);
    };
    grid(s.m_imageLayout, d.Row, d.Col);
    grid(s.m_seriesLayout, d.SeriesRow, d.SeriesCol);
    grid(s.m_cineLayout, d.CineRow, d.CineCol);
    grid(s.m_crossRefLayout, d.CrossRow, d.CrossCol);
    fill(s.m_fullMouthLayout.m_nTemplate, d.Value);
    grid(s.m_mammoLayout, d.MammoRow, d.MammoCol);
}

bool CUIStudyBaseManager::FillModalityDefaults(CUIStudyBase *study)
{
    ApplyDefaultLayout(study);
    return study && study->GetStudy() && !m_defaultLayouts.empty();
}

void CUIStudyBaseManager::ApplyDefaultViewMode(CUIStudyBase *study)
{
    if (!m_pDefaultViewModes || !study || !study->GetStudy())
        return;
    const auto found = m_pDefaultViewModes->Lookup.find(study->GetStudy()->GetAttributeInfo()->modality);
    study->SetViewModeValue(found == m_pDefaultViewModes->Lookup.end() ? 0 : found->second.ViewMode);
}

// --- order ---

bool CUIStudyBaseManager::SwapStudies(int a, int b)
{
    if (a == b)
        return true;
    const int count = int(m_studies.size());
    if (a < 0 || b < 0 || a >= count || b >= count)
        return false;
    std::swap(m_studies[size_t(a)], m_studies[size_t(b)]);
    UpdateScrollBars(true);
    UpdateToolbar();
    if (CUIStudyBase *active = GetActiveStudy())
        active->ActivateStudy();
    return true;
}

void CUIStudyBaseManager::SyncStudyOrder()
{
    if (!m_pStudyManager)
        return;
    std::vector<CStudy *> order;
    for (CUIStudyBase *study : m_studies) {
        if (study->GetStudy())
            order.push_back(study->GetStudy());
    }
    m_pStudyManager->ReorderStudies(order);
    UpdateToolbar();
}
