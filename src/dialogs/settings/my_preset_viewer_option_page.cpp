/*
 * Fills four property grids from the page's own records and writes each changed row back into
 * them. SeedRecords, if used, has to come before OnInitDialog, which makes and connects the grids
 * and then calls the Build methods. From then on a change travels from the grid's signal to
 * OnPropertyChanged, which picks a handler by grid id and marks the page modified if that handler
 * returns true. Handlers recognise a row by its number, or by its label and its parent group's
 * name, so they must agree with the Build methods on numbers, labels and the order of choices.
 */
#include "dialogs/settings/my_preset_viewer_option_page.h"

// Qt
#include <QHBoxLayout>
#include <QVBoxLayout>
// std
#include <iterator>
// Local
#include "app/process_objects.h"
#include "dialogs/settings/style_page_properties.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "ui/preset_page_grid.h"

using namespace style_property;

namespace {

// The eight counts of a modality's layout, in the grid's order.
// language table: begin
constexpr const char *kLayoutLabels[] = {"Image Row", "Image Column", "Series Row",          "Series Column",
                                         "Cine Row",  "Cine Column",  "Cross-Reference Row", "Cross-Reference Column"};
// language table: end

short *layoutCount(_DEFAULT_MODALITY_LAYOUT_ &layout, int index)
{
    // The order must match kLayoutLabels, since callers use one index for both: index 3 is "Series
    // Column" and SeriesCol. The index is not checked and must be 0 to 7. The pointer leads into
    // the layout passed in and is valid only as long as that is.
    short *counts[] = {&layout.Row,     &layout.Col,     &layout.SeriesRow, &layout.SeriesCol,
                       &layout.CineRow, &layout.CineCol, &layout.CrossRow,  &layout.CrossCol};
    return counts[index];
}

// View-mode codes by their index in the view-mode names; there is no code 40.
constexpr int kViewModeCodes[] = {0, 10, 20, 30, 50, 60};

// Modality rows are numbered from here in steps of 10, so the third one gets 4040.
constexpr int kFirstModalityInterpolationId = 4020;
constexpr int kFirstStudyViewId = 5020;

// Finds the first entry for the modality, ignoring case; of duplicates, later ones are never
// reached. Without a match it returns end(), which callers must test for before using the result.
template<typename List> typename List::iterator entryOf(List &list, const QString &modality)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->Modality.compare(modality, Qt::CaseInsensitive) == 0)
            return it;
    return list.end();
}

} // namespace

CMyPresetViewerOptionPage::CMyPresetViewerOptionPage(QWidget *parent)
    : CMyPropertyPage(376, 0, parent)
{
    // The position in this list is the value stored in MouseEventLeftButtonDoubleClick, so
    // reordering the names would change what a stored number means: 1 is "Use real size on fixed
    // window".
    m_doubleClickActions
        = {QStringLiteral("Fit image to window"), QStringLiteral("Use real size on fixed window"),
           QStringLiteral("Use real size on movable window"), QStringLiteral("Use fitted size on fixed window"),
           QStringLiteral("Use fitted size on movable window")};
}

CMyPresetViewerOptionPage::~CMyPresetViewerOptionPage() = default;

void CMyPresetViewerOptionPage::SeedRecords(const std::vector<_DEFAULT_MODALITY_LAYOUT_> &layouts,
                                            const _IMAGE_INTERPOLATION_SET_ &interpolation,
                                            const _DEFAULT_STUDY_VIEW_MODE_SET_ &studyViews,
                                            const _DEFAULT_VIEW_OPTIONS_ &viewerOptions)
{
    m_layouts = layouts;
    m_interpolation = interpolation;
    m_studyViews = studyViews;
    m_viewerOptions = viewerOptions;
}

// Turns the code into its index in kViewModeCodes and takes the name at that index: code 50 is at
// index 4 and gives the fifth name. The names come from a default-constructed set, so their order
// has to match the code table.
QString CMyPresetViewerOptionPage::GetViewModeName(int code)
{
    static const QStringList names = _DEFAULT_STUDY_VIEW_MODE_SET_().ViewModeNames;
    for (int i = 0; i < int(std::size(kViewModeCodes)); ++i)
        if (kViewModeCodes[i] == code)
            return names.value(i);
    return QString();
}

bool CMyPresetViewerOptionPage::OnInitDialog()
{
    // The id is captured by value because the inner lambda runs long after this one has returned.
    // It tells OnPropertyChanged which grid the row came from.
    const auto grid = [this](int id) {
        CMyPropertyGridCtrl *made = CreatePresetPageGrid(this, id);
        connect(made, &CMyPropertyGridCtrl::propertyChanged, this,
                [this, id](CMyPropertyGridProperty *p) { OnPropertyChanged(id, p); });
        return made;
    };
    m_wndLayoutGrid = grid(kLayoutGridId);
    m_wndInterpolationGrid = grid(kInterpolationGridId);
    m_wndStudyViewGrid = grid(kStudyViewGridId);
    m_wndViewerGrid = grid(kViewerGridId);

    // Qt layouts stand in for the template: layouts over interpolation, the study views, the
    // viewer options, in the template's widths.
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(7, 7, 7, 7);
    columns->setSpacing(14);
    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(m_wndLayoutGrid, 1);
    left->addWidget(m_wndInterpolationGrid, 1);
    // These are stretch factors, not pixels: of every 554 parts of width the viewer grid gets 224,
    // as far as minimum sizes allow.
    columns->addLayout(left, 165);
    columns->addWidget(m_wndStudyViewGrid, 165);
    columns->addWidget(m_wndViewerGrid, 224);
    // Applies the layout now instead of at the next layout event, so the grids have their geometry
    // before the rows are built.
    columns->activate();

    BuildLayoutGrid();
    BuildInterpolationGrid();
    BuildStudyViewGrid();
    BuildViewerGrid();
    for (CMyPropertyGridCtrl *made : {m_wndLayoutGrid, m_wndInterpolationGrid, m_wndStudyViewGrid, m_wndViewerGrid})
        SpanPresetPageGroups(*made);
    return true;
}

// Returns 0 and leaves the grid empty when there is no grid or no layout, otherwise 1.
int CMyPresetViewerOptionPage::BuildLayoutGrid()
{
    if (!m_wndLayoutGrid || m_layouts.empty())
        return 0;
    QStringList counts;
    for (int n = 1; n <= 10; ++n)
        counts << QString::number(n);
    CMyPropertyGridProperty *root = group(Translate(QStringLiteral("Default Layouts")));
    for (int i = 0; i < int(m_layouts.size()); ++i) {
        // Works on a local record because layoutCount needs one it may modify; building only reads
        // the counts.
        _DEFAULT_MODALITY_LAYOUT_ layout = GetModalityDefaultLayout(m_layouts, i);
        CMyPropertyGridProperty *modality = group(layout.Modality);
        // A stored count outside 1..10 is shown as it is; only a pick changes it.
        for (int k = 0; k < int(std::size(kLayoutLabels)); ++k)
            modality->AddSubItem(options(Translate(QString::fromLatin1(kLayoutLabels[k])),
                                         QString::number(*layoutCount(layout, k)), counts, 0));
        root->AddSubItem(modality);
    }
    m_wndLayoutGrid->AddProperty(root);
    return 1;
}

void CMyPresetViewerOptionPage::BuildInterpolationGrid()
{
    if (!m_wndInterpolationGrid)
        return;
    const _IMAGE_INTERPOLATION_SET_ &set = m_interpolation;
    // Either the global mode row or the modality rows are enabled, never both;
    // OnInterpolationGridChanged keeps this up when "Apply All" changes.
    const bool all = set.ApplyAll != 0;
    CMyPropertyGridProperty *root = group(Translate(QStringLiteral("Image Interpolation")));
    CMyPropertyGridProperty *optionsGroup = group(Translate(QStringLiteral("Options")));
    optionsGroup->AddSubItem(yesNo(Translate(QStringLiteral("Apply All")), all, 4000));
    // "None" is no choice for every image at once.
    CMyPropertyGridProperty *global = options(Translate(QStringLiteral("Mode")),
                                              set.ModeNames.value(set.InterpolationMode), set.ModeNames.mid(1), 4010);
    global->Enable(all);
    // Has to stay the second row of the group, as the handler reaches it with GetSubItem(1).
    optionsGroup->AddSubItem(global);
    root->AddSubItem(optionsGroup);
    int i = 0;
    for (const _IMAGE_INTERPOLATION_ &entry : set.Entries) {
        CMyPropertyGridProperty *modality = group(entry.Modality);
        // The numbers must run without a gap, because the handler walks them until one is missing.
        CMyPropertyGridProperty *mode = options(Translate(QStringLiteral("Mode")), set.ModeNames.value(entry.Mode),
                                                set.ModeNames, kFirstModalityInterpolationId + 10 * i++);
        mode->Enable(!all);
        modality->AddSubItem(mode);
        root->AddSubItem(modality);
    }
    m_wndInterpolationGrid->AddProperty(root);
}

void CMyPresetViewerOptionPage::BuildStudyViewGrid()
{
    if (!m_wndStudyViewGrid)
        return;
    CMyPropertyGridProperty *root = group(Translate(QStringLiteral("Default Study View")));
    int i = 0;
    for (const _DEFAULT_STUDY_VIEW_MODE_ &entry : m_studyViews.Entries) {
        CMyPropertyGridProperty *modality = group(entry.Modality);
        // An entry stores a code, not an index, so its name is looked up by code, while the
        // choices are listed by index.
        modality->AddSubItem(options(Translate(QStringLiteral("View Mode")), GetViewModeName(entry.ViewMode),
                                     m_studyViews.ViewModeNames, kFirstStudyViewId + 10 * i++));
        root->AddSubItem(modality);
    }
    m_wndStudyViewGrid->AddProperty(root);
}

void CMyPresetViewerOptionPage::BuildViewerGrid()
{
    if (!m_wndViewerGrid)
        return;
    // The row numbers used below are the case labels in OnViewerGridChanged. Labels are translated
    // but the choices are not, since the handler compares them with the same English texts.
    const _DEFAULT_VIEW_OPTIONS_ &o = m_viewerOptions;
    CMyPropertyGridProperty *mouse = group(Translate(QStringLiteral("Mouse Events")));
    mouse->AddSubItem(options(Translate(QStringLiteral("Left Button's Double-Click")),
                              m_doubleClickActions.value(o.MouseEventLeftButtonDoubleClick), m_doubleClickActions,
                              1000));
    m_wndViewerGrid->AddProperty(mouse);

    CMyPropertyGridProperty *viewer = group(Translate(QStringLiteral("Study Viewer")));
    viewer->AddSubItem(
        options(Translate(QStringLiteral("Display zoom ratio")),
                o.DisplayZoomRatioBasedOnImage ? QStringLiteral("Image Size") : QStringLiteral("Window Size"),
                {QStringLiteral("Window Size"), QStringLiteral("Image Size")}, 1100));
    m_wndViewerGrid->AddProperty(viewer);

    CMyPropertyGridProperty *close = group(Translate(QStringLiteral("Close Options")));
    // The position is the stored value: 0 is "Exit", 1 is "Hide Window and Close Studies". Any
    // other stored number shows an empty text.
    const QStringList closeNames = {QStringLiteral("Exit"), QStringLiteral("Hide Window and Close Studies")};
    close->AddSubItem(options(Translate(QStringLiteral("Viewer Window")), closeNames.value(o.ViewerWindowCloseOption),
                              closeNames, 1200));
    m_wndViewerGrid->AddProperty(close);

    CMyPropertyGridProperty *multiframe = group(Translate(QStringLiteral("Multiframe Options")));
    multiframe->AddSubItem(number(Translate(QStringLiteral("Default FPS")), o.DefaultFPS, 1, 99, 1300));
    multiframe->AddSubItem(yesNo(Translate(QStringLiteral("Automatic Play")), o.AutomaticPlay != 0, 1301));
    m_wndViewerGrid->AddProperty(multiframe);
}

bool CMyPresetViewerOptionPage::OnPropertyChanged(int gridId, CMyPropertyGridProperty *property)
{
    bool handled = false;
    switch (gridId) {
    case kLayoutGridId:
        handled = OnLayoutGridChanged(property);
        break;
    case kInterpolationGridId:
        handled = OnInterpolationGridChanged(property);
        break;
    case kStudyViewGridId:
        handled = OnStudyViewGridChanged(property);
        break;
    case kViewerGridId:
        handled = OnViewerGridChanged(property);
        break;
    default:
        break;
    }
    // Handled means that the row was accepted, not that a value differs: picking the same choice
    // again would also mark the page modified.
    if (handled)
        SetModified(true);
    return handled;
}

// The parent group's name gives the modality and the row's label gives the count. Choosing 4 for
// "Image Column" matches k = 1, so Col becomes 4 in a copy of the layout, which SetAt then puts
// back at the same index.
bool CMyPresetViewerOptionPage::OnLayoutGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    const QString modality = property->GetParent()->GetName();
    for (int i = 0; i < int(m_layouts.size()); ++i) {
        if (m_layouts[i].Modality.compare(modality, Qt::CaseInsensitive) != 0)
            continue;
        _DEFAULT_MODALITY_LAYOUT_ layout = m_layouts[i];
        for (int k = 0; k < int(std::size(kLayoutLabels)); ++k) {
            // Labels are compared in translated form, so Translate must return here what it
            // returned when the grid was built.
            if (property->GetName() == Translate(QString::fromLatin1(kLayoutLabels[k]))) {
                *layoutCount(layout, k) = short(textOf(*property).toInt());
                SetAt(m_layouts, i, layout);
                break;
            }
        }
        // Only the first layout with this modality is changed.
        break;
    }
    return true;
}

bool CMyPresetViewerOptionPage::OnInterpolationGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    _IMAGE_INTERPOLATION_SET_ &set = m_interpolation;
    const QString value = textOf(*property);
    const int id = int(property->GetData());
    if (id == 4000) {
        set.ApplyAll = value == QStringLiteral("Yes") ? 1 : 0;
        if (CMyPropertyGridProperty *global = property->GetParent()->GetSubItem(1))
            global->Enable(set.ApplyAll != 0);
        // Switches the modality rows the opposite way to the global one. With three modalities it
        // finds 4020, 4030 and 4040 and stops when 4050 is missing.
        for (int modalityId = kFirstModalityInterpolationId;; modalityId += 10) {
            CMyPropertyGridProperty *mode = m_wndInterpolationGrid->FindItemByData(quintptr(modalityId));
            if (!mode)
                break;
            mode->Enable(set.ApplyAll == 0);
        }
        return true;
    }
    if (id == 4010) {
        // The search starts at 1 because the row does not offer the first name. The result still
        // counts from the start of ModeNames, so it can be stored as it is; unknown text keeps the
        // old mode.
        const int found = indexIn(set.ModeNames, value, Qt::CaseInsensitive, 1);
        if (found >= 1)
            set.InterpolationMode = found;
        return true;
    }
    // The global mode row has the same label, "Mode", but was dealt with above by its number, so
    // what is left is looked up by modality. Index 0 is a valid choice here.
    auto entry = entryOf(set.Entries, property->GetParent()->GetName());
    if (entry != set.Entries.end() && property->GetName() == Translate(QStringLiteral("Mode"))) {
        const int found = indexIn(set.ModeNames, value, Qt::CaseInsensitive);
        if (found >= 0) {
            entry->Mode = found;
            // Follows a change to an entry; the global fields above are set without it.
            set.Rebuild();
        }
    }
    return true;
}

bool CMyPresetViewerOptionPage::OnStudyViewGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    auto entry = entryOf(m_studyViews.Entries, property->GetParent()->GetName());
    if (entry != m_studyViews.Entries.end() && property->GetName() == Translate(QStringLiteral("View Mode"))) {
        const int found = indexIn(m_studyViews.ViewModeNames, textOf(*property), Qt::CaseInsensitive);
        // The upper bound protects the table read if there are more names than codes. The index is
        // turned back into a code: the fifth name, index 4, is stored as 50.
        if (found >= 0 && found < int(std::size(kViewModeCodes))) {
            entry->ViewMode = kViewModeCodes[found];
            m_studyViews.Rebuild();
        }
    }
    return true;
}

// Rows are told apart by number alone. An unknown number returns false, so the page is not marked
// modified.
bool CMyPresetViewerOptionPage::OnViewerGridChanged(CMyPropertyGridProperty *property)
{
    if (!property || !property->GetParent())
        return false;
    _DEFAULT_VIEW_OPTIONS_ &o = m_viewerOptions;
    const QString value = textOf(*property);
    switch (int(property->GetData())) {
    case 1000: {
        const int found = indexIn(m_doubleClickActions, value, Qt::CaseInsensitive);
        if (found >= 0)
            o.MouseEventLeftButtonDoubleClick = found;
        return true;
    }
    case 1100:
        // Any text other than "Image Size" counts as window size, whereas the close option below
        // keeps its old value on unknown text.
        o.DisplayZoomRatioBasedOnImage = value.compare(QStringLiteral("Image Size"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        return true;
    case 1200:
        if (value.compare(QStringLiteral("Exit"), Qt::CaseInsensitive) == 0)
            o.ViewerWindowCloseOption = 0;
        else if (value.compare(QStringLiteral("Hide Window and Close Studies"), Qt::CaseInsensitive) == 0)
            o.ViewerWindowCloseOption = 1;
        return true;
    case 1300:
        o.DefaultFPS = intOf(*property);
        return true;
    case 1301:
        o.AutomaticPlay = value == QStringLiteral("Yes") ? 1 : 0;
        return true;
    default:
        return false;
    }
}
