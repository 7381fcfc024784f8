/*
 * Builds the study list's ribbon: a main category, a "DICOM DIR" category with four panels, and a
 * Presets button in the tab row. The caller hands over the bar and the image strips first; Build
 * then sizes the strips, gives them their drawing functions and adds the panels from left to
 * right. Text scale and icon size come from values held by the builder or, when those are unset,
 * from the user's configuration. Once the bar has been laid out, AdjustDateRowWidth measures the
 * two rows of the date panel and makes them about equally wide.
 */
#include "frames/studylist/study_list_ribbon_builder.h"

// Qt
#include <QPainter>
// Local
#include "app/date_time_format.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "frames/studylist/study_list_search.h"
#include "ui/command_pictures.h"
#include "ui/menu_spec.h"
#include "ui/picture_tables.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_button.h"
#include "ui/ribbon/my_ribbon_buttons_group.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_combo_box.h"
#include "ui/ribbon/my_ribbon_dttm_edit.h"
#include "ui/ribbon/my_ribbon_panel.h"
#include "ui/ribbon/my_ribbon_separator.h"
#include "ui/ribbon/my_ribbon_text.h"
#include "ui/ribbon/ribbon_drawing.h"

namespace {

// Looks the text up with the application's own Translate, so the literals passed here are the
// lookup keys and changing one changes the key.
QString tr(const char *text)
{
    return Translate(QString::fromUtf8(text));
}

// Images of strip C the elements use.
enum : int {
    // The values are positions in the picture table of strip C and have to change together with
    // it.
    kImageExit = 0,
    kImageViewer = 1,
    kImagePresets = 2, // the category's copy of the tab-row gear
    kImageCondition = 3,
    kImageView = 4,
    kImageCalendar = 9,
    kImageClear = 10,
    kImageReset = 11,
};

// Moves the element into the panel and returns the pointer the panel gives back, for further
// setup. With a null panel the element is destroyed and null is returned, so callers can test this
// one result instead of the panel as well.
template<class T> T *addTo(CMyRibbonPanel *panel, std::unique_ptr<T> element)
{
    return panel ? panel->AddElement(std::move(element)) : nullptr;
}

// Accepts null and passes it on, so it can wrap addTo directly and the caller still sees the
// failure. The title and description are given untranslated.
template<class T> T *withTip(T *element, const char *title, const char *description)
{
    if (element) {
        element->SetToolTip(tr(title));
        element->SetDescription(tr(description));
    }
    return element;
}

// One picture of a strip in a square of side s, as the strip's table names it; nothing where it
// names none.
void drawPicture(QPainter &p, char strip, int index, int s)
{
    using namespace picture_tables;
    // A letter other than 'S', 'A' or 'B' selects set C.
    const char *file = strip == 'S' ? FileAt(kStudyListTabSet, index)
        : strip == 'A'              ? FileAt(kStudyListSetA, index)
        : strip == 'B'              ? FileAt(kStudyListSetB, index)
                                    : FileAt(kStudyListSetC, index);
    if (file)
        command_pictures::Paint(p, QString::fromLatin1(file), QRectF(0, 0, s, s));
}

// The glyphs of a set: the tab row's two ('S'), twelve in each panel strip.
int glyphCount(char which)
{
    return which == 'S' ? 2 : 12;
}

} // namespace

CStudyListRibbonBuilder::CStudyListRibbonBuilder()
{
    // The order matters: a stored condition index is a position in this list, so index 1 shows
    // "Patient ID". Reordering the names would change what saved conditions select.
    for (const char *name : {"Patient's Name", "Patient ID", "Patient Sex", "Study ID", "Accession Number"})
        m_fieldNames << tr(name);
}

CStudyListRibbonBuilder::~CStudyListRibbonBuilder() = default;

QImage CStudyListRibbonBuilder::Strip(char which, int size)
{
    return ribbon_draw::PaintImageStrip(glyphCount(which), size,
                                        [&](QPainter &p, int i) { drawPicture(p, which, i, size); });
}

void CStudyListRibbonBuilder::SetPictures(RibbonImageStrips &strips, char which, bool withLarge)
{
    // The letter is captured by value, so the function stays valid after this call returns. The
    // size arrives as an argument, which lets one function draw small and large pictures alike.
    strips.SetDrawnPictures(
        glyphCount(which), [which](QPainter &p, int i, int size) { drawPicture(p, which, i, size); }, withLarge);
}

bool CStudyListRibbonBuilder::SetRibbonBar(CMyRibbonBar *bar)
{
    // Null is stored too and answered with false; BuildTabElements then refuses to start. The
    // setters for strips A, B and C work the same way.
    m_bar = bar;
    return bar != nullptr;
}

bool CStudyListRibbonBuilder::SetPanelImagesA(RibbonImageStrips *images)
{
    m_imagesA = images;
    return images != nullptr;
}

bool CStudyListRibbonBuilder::SetPanelImagesB(RibbonImageStrips *images)
{
    m_imagesB = images;
    return images != nullptr;
}

bool CStudyListRibbonBuilder::SetPanelImagesC(RibbonImageStrips *images)
{
    m_imagesC = images;
    return images != nullptr;
}

bool CStudyListRibbonBuilder::SetSmallImages(RibbonImageStrips *images)
{
    // This strip is optional: without it BuildTabElements skips the tab-row pictures and carries
    // on.
    m_smallImages = images;
    return images != nullptr;
}

bool CStudyListRibbonBuilder::SetApplicationButton(CMyRibbonApplicationButton *button)
{
    m_appButton = button;
    return button != nullptr;
}

bool CStudyListRibbonBuilder::SetStatusBar(CMyRibbonStatusBar *statusBar)
{
    m_statusBar = statusBar;
    return statusBar != nullptr;
}

float CStudyListRibbonBuilder::ratio() const
{
    // A positive m_ratio overrides the configured font ratio. Without process objects there is no
    // configuration to ask, so 1.0 leaves the widths unscaled.
    if (m_ratio > 0.0f)
        return m_ratio;
    return ProcessObjectsExist() ? theConfigManager().GetUserParam()->Config.FontSizeRatio : 1.0f;
}

bool CStudyListRibbonBuilder::largeIcons() const
{
    // m_largeIcons has three states: negative asks the configuration, 0 means small icons and a
    // positive value means large ones.
    if (m_largeIcons >= 0)
        return m_largeIcons != 0;
    return ProcessObjectsExist() && theConfigManager().GetUserParam()->Config.UseLargeRibbonIcon != 0;
}

bool CStudyListRibbonBuilder::Build()
{
    // The order is fixed: the first step creates m_presets and sets up the strips from which the
    // second takes its panel icons. m_built is set after both succeed, and AdjustDateRowWidth does
    // nothing before that.
    if (!BuildTabElements() || !BuildDicomDirCategory())
        return false;
    m_built = true;
    return true;
}

bool CStudyListRibbonBuilder::BuildTabElements()
{
    if (!m_bar || !m_imagesA || !m_imagesB || !m_imagesC)
        return false;
    const bool large = largeIcons();
    // A large picture is twice the side of its small one: 32 and 64 with large icons, 16 and 32
    // otherwise.
    const int panelSize = large ? 32 : 16;
    for (auto [images, which] : {std::pair {m_imagesA, 'A'}, {m_imagesB, 'B'}, {m_imagesC, 'C'}}) {
        images->smallSize = QSize(panelSize, panelSize);
        images->largeSize = large ? QSize(64, 64) : QSize(32, 32);
        SetPictures(*images, which, true);
    }
    if (m_smallImages) {
        m_smallImages->smallSize = QSize(16, 16);
        // The tab row gets no large pictures, and its size stays 16 whatever the icon setting.
        SetPictures(*m_smallImages, 'S', false);
    }
    // "StudyListRibbon" names the category behind the application button; users never read it.
    if (!m_bar->AddMainCategory(QStringLiteral("StudyListRibbon")))
        return false;
    // Placed once the category whose strip holds its icon exists (BuildDicomDirCategory).
    m_presets = std::make_unique<CMyRibbonButton>(kPresetsId, QString(), kImagePresets);
    m_presets->SetToolTip(tr("Presets"));
    m_presets->SetDescription(tr("This function is used to configure options."));
    return true;
}

bool CStudyListRibbonBuilder::BuildDicomDirCategory()
{
    if (!m_bar)
        return false;
    const bool large = largeIcons();
    RibbonImageStrips categoryImages;
    categoryImages.smallSize = large ? QSize(32, 32) : QSize(16, 16);
    categoryImages.largeSize = large ? QSize(64, 64) : QSize(32, 32);
    SetPictures(categoryImages, 'C', true);
    CMyRibbonCategory *category = m_bar->AddCategory(kCategoryKey, tr("DICOM DIR"), categoryImages);
    if (!category || !m_presets)
        return false;
    // Its icon comes from the category's strip (the gear, as in the tab-row strip).
    m_presets->SetParentCategory(category);
    // The move leaves m_presets empty, so the parent category has to be set before it, and another
    // call of this method fails unless BuildTabElements has made a new button.
    m_bar->AddToTabs(std::move(m_presets));
    // The panels appear in this order, and the first failure keeps the later ones from being
    // added. The order also decides m_focusList: the value inputs come before the date edits.
    return AddCommonPanel(category) && AddSearchConditionPanel(category) && AddStudyDatePanel(category)
        && AddSearchPanel(category);
}

bool CStudyListRibbonBuilder::AddCommonPanel(CMyRibbonCategory *category)
{
    // A null panel needs no check of its own here: addTo then returns null for all three elements
    // and the result is false.
    CMyRibbonPanel *panel = category->AddPanel(tr("Common"), m_imagesA->image(0, false));
    auto *exit = withTip(addTo(panel, std::make_unique<CMyRibbonButton>(kExitId, tr("Exit"), kImageExit, kImageExit)),
                         "Close Program", "This function is used to close the program.");
    auto *separator = addTo(panel, std::make_unique<CMyRibbonSeparator>());
    auto *viewer = withTip(addTo(panel,
                                 std::make_unique<CMyRibbonButton>(kViewerWindowId, tr("Viewer Window"), kImageViewer,
                                                                   kImageViewer)),
                           "Viewer Window", "This function is used to activate the viewer window.");
    return exit && separator && viewer;
}

bool CStudyListRibbonBuilder::AddSearchConditionPanel(CMyRibbonCategory *category)
{
    CMyRibbonPanel *panel = category->AddPanel(tr("Search Condition"), m_imagesC->image(kImageCondition, false));
    if (!panel)
        return false;
    const float r = ratio();
    // There are three titles, so kRowCount must not grow beyond three without adding more.
    static const char *const titles[] = {"First Search Condition", "Second Search Condition", "Third Search Condition"};
    // All selectors go in before the separator and all value inputs after it, which gives two
    // columns where a selector and the input of the same row belong together.
    for (int row = 0; row < StudyListSearch::kRowCount; ++row) {
        auto *selector = withTip(addTo(panel,
                                       std::make_unique<CMyRibbonComboBox>(StudyListSearch::kSelectorIds[row], false,
                                                                           ScaledWidth(kSelectorWidth, r))),
                                 titles[row], "This function is used to select a search condition.");
        if (!selector)
            return false;
        for (const QString &name : m_fieldNames)
            selector->AddItem(name);
        // -2 means that no field was set on the builder, so the stored condition index is used, or
        // -1 when there is no configuration. Any other value, -1 included, is taken as it stands
        // and overrides the stored one.
        int field = m_selectorFields[std::size_t(row)];
        if (field == -2)
            field = ProcessObjectsExist()
                ? theConfigManager().GetUserParam()->Config.Worklist.SearchCond.DicomDir.CondIndex[std::size_t(row)]
                : -1;
        // A stored index naming no field leaves the selector empty.
        selector->SelectItem(field);
    }
    if (!addTo(panel, std::make_unique<CMyRibbonSeparator>()))
        return false;
    // These inputs have to exist before the selector commands are sent below, because handling
    // those commands fills their histories.
    for (int row = 0; row < StudyListSearch::kRowCount; ++row) {
        auto *value = withTip(addTo(panel,
                                    std::make_unique<CMyRibbonComboBox>(StudyListSearch::kValueBoxIds[row], true,
                                                                        ScaledWidth(kValueWidth, r))),
                              "Input Value for Searching", "This function is used to input search condition.");
        if (!value)
            return false;
        value->SetEditText(QStringLiteral("*"));
        value->SetNotifyOnlyReadOnly(true);
        m_focusList.push_back(value);
    }
    // The frame fills each value input's history for the field its selector shows.
    for (int id : StudyListSearch::kSelectorIds)
        m_bar->SendCommand(id);
    return true;
}

bool CStudyListRibbonBuilder::AddStudyDatePanel(CMyRibbonCategory *category)
{
    CMyRibbonPanel *panel = category->AddPanel(tr("Study Date"), m_imagesC->image(kImageCalendar, false));
    if (!panel)
        return false;
    // Both edits get the same width; DateRowWidths relies on this when it works out both new
    // widths from the start edit's alone.
    const int width = ScaledWidth(kDateWidth, ratio());
    auto makeDate = [&](int id, const char *title, const char *description) {
        auto edit = std::make_unique<CMyRibbonDttmEdit>(id, width);
        edit->SetFormat(GetDateMaskText());
        // Free text, so that "*" can stand for an open bound.
        edit->SetFreeEntry(true);
        edit->SetEditText(QStringLiteral("*"));
        edit->SetHintTitle(tr("Input Date/Time"));
        edit->SetHintText(tr("Input valid date/time of '%s' format"));
        // The tip is set through the raw pointer, so the edit stays owned here until it is moved
        // into its group.
        withTip(edit.get(), title, description);
        return edit;
    };
    auto calendarButton = [&](int id, const char *title, const char *description) {
        auto button = std::make_unique<CMyRibbonButton>(id, QString(), kImageCalendar, -1);
        withTip(button.get(), title, description);
        return button;
    };
    auto dates = std::make_unique<CMyRibbonButtonsGroup>();
    auto start = makeDate(StudyListSearch::kStartDateId, "Study's Start Date",
                          "This function is used to edit the study's start date.");
    auto end = makeDate(StudyListSearch::kEndDateId, "Study's End Date",
                        "This function is used to edit the study's end date.");
    // The raw pointers are taken now because start and end are empty once moved into the group,
    // while the focus list needs the edits later.
    CMyRibbonBaseElement *startEdit = start.get();
    CMyRibbonBaseElement *endEdit = end.get();
    dates->AddButton(std::move(start));
    dates->AddButton(calendarButton(StudyListSearch::kStartCalendarId, "Study's Start Date",
                                    "This function is used to set the study's start date."));
    dates->AddButton(std::make_unique<CMyRibbonText>(kTildeId, QStringLiteral("~")));
    dates->AddButton(std::move(end));
    dates->AddButton(calendarButton(StudyListSearch::kEndCalendarId, "Study's End Date",
                                    "This function is used to set the study's end date."));
    // No separator between the two rows: in this toolkit's panels one would start a new column,
    // and the quick-date row belongs under the dates.
    if (!addTo(panel, std::move(dates)))
        return false;
    // The edits join the focus list once the panel has accepted their group, so a failed insertion
    // leaves no pointers to them behind.
    m_focusList.push_back(startEdit);
    m_focusList.push_back(endEdit);

    // The quick ranges form a group of their own, which AdjustDateRowWidth later finds as the
    // parent of the "Today" button and uses as the target width.
    auto quick = std::make_unique<CMyRibbonButtonsGroup>();
    const struct {
        int id;
        const char *text;
        const char *description;
    } ranges[] = {
        {StudyListSearch::kTodayId, "Today", "This function is used to find study acquired within today."},
        {StudyListSearch::kWeekId, "Within 1 Week",
         "This function is used to find study acquired for the past one week."},
        {StudyListSearch::kMonthId, "Within 1 Month",
         "This function is used to find study acquired for the past one month."},
    };
    for (const auto &range : ranges) {
        auto button = std::make_unique<CMyRibbonButton>(range.id, tr(range.text));
        // The padding goes around the translated text, so it adds the same margin in every
        // language.
        button->SetText(QStringLiteral("  ") + tr(range.text) + QStringLiteral("  "));
        withTip(button.get(), "Search Study", range.description);
        quick->AddButton(std::move(button));
    }
    return addTo(panel, std::move(quick)) != nullptr;
}

bool CStudyListRibbonBuilder::AddSearchPanel(CMyRibbonCategory *category)
{
    CMyRibbonPanel *panel = category->AddPanel(tr("Search"), m_imagesB->image(3, false));
    if (!panel)
        return false;
    auto *search
        = withTip(addTo(panel, std::make_unique<CMyRibbonButton>(StudyListSearch::kSearchId, tr("Search"), 3, 3)),
                  "Search Study from DICOM DIR", "This function is used to search study under search conditions.");
    if (!search)
        return false;
    MenuSpec menu;
    // The first menu item repeats the button's own command, so searching is offered both by the
    // button and in its menu.
    menu.AppendItem(StudyListSearch::kSearchId, tr("Search"));
    menu.AppendItem(StudyListSearch::kClearId, tr("Clear"));
    menu.AppendItem(StudyListSearch::kResetId, tr("Reset Search Condition"));
    search->SetMenu(menu, true, false);
    // Each menu command also gets a hidden button with the same ID, which carries its text and
    // picture without taking room in the panel.
    category->AddHidden(std::make_unique<CMyRibbonButton>(StudyListSearch::kSearchId, tr("Search"), 3, 3));
    category->AddHidden(
        std::make_unique<CMyRibbonButton>(StudyListSearch::kClearId, tr("Clear"), kImageClear, kImageClear));
    category->AddHidden(std::make_unique<CMyRibbonButton>(StudyListSearch::kResetId, tr("Reset Search Condition"),
                                                          kImageReset, kImageReset));
    if (!addTo(panel, std::make_unique<CMyRibbonSeparator>()))
        return false;
    return withTip(addTo(panel, std::make_unique<CMyRibbonButton>(kViewId, tr("View"), kImageView, kImageView)),
                   "Open Study", "This function is used to open selected studies.")
        != nullptr;
}

// Works out edit widths that bring the date row to the width of the quick row by sharing the
// difference between the two edits. With a quick row of 301, a date row of 280 and edits of 100,
// the difference 21 becomes 20 and both edits grow to 110, leaving the date row at 300, one pixel
// short.
CStudyListRibbonBuilder::DateEditWidths CStudyListRibbonBuilder::DateRowWidths(int quickRowWidth, int dateRowWidth,
                                                                               int startEditWidth)
{
    int d = quickRowWidth - dateRowWidth;
    // A difference of -1, 0 or 1 cannot be halved, so the end edit takes all of it: for 1, edits
    // of 100 become 100 and 101.
    if (d > -2 && d < 2)
        return {startEditWidth, startEditWidth + d};
    // An odd difference moves one step towards zero so that both halves are whole and the edits
    // stay equal: -5 becomes -4, and each edit loses 2.
    if (d % 2 != 0)
        d += d > 0 ? -1 : 1;
    return {startEditWidth + d / 2, startEditWidth + d / 2};
}

// Returns false while the ribbon is not built or the rows have no measured size, so the call can
// be repeated after a later layout. After the first success it returns true without measuring
// again, and the widths are changed once.
bool CStudyListRibbonBuilder::AdjustDateRowWidth()
{
    if (!m_built)
        return false;
    if (m_adjusted)
        return true;
    if (!m_bar)
        return false;
    // The groups have no ID here, so each row is reached as the parent of a button or edit that
    // has one.
    CMyRibbonBaseElement *today = m_bar->FindByID(StudyListSearch::kTodayId, true, false);
    CMyRibbonBaseElement *quickRow = today ? today->GetParentElement() : nullptr;
    // An empty rectangle means that the row has not been laid out; computing with its width of
    // zero would give useless edit widths.
    if (!quickRow || quickRow->GetRect().isEmpty())
        return false;
    auto *start = dynamic_cast<CMyRibbonDttmEdit *>(m_bar->FindByID(StudyListSearch::kStartDateId, true, true));
    auto *end = dynamic_cast<CMyRibbonDttmEdit *>(m_bar->FindByID(StudyListSearch::kEndDateId, true, true));
    // The cast also gives null when the ID belongs to another kind of element, so this covers both
    // a missing and an unexpected one.
    if (!start || !end)
        return false;
    CMyRibbonBaseElement *dateRow = start->GetParentElement();
    if (!dateRow || dateRow->GetRect().isEmpty())
        return false;
    const DateEditWidths widths
        = DateRowWidths(quickRow->GetRect().width(), dateRow->GetRect().width(), start->GetWidth());
    start->SetWidth(widths.start);
    end->SetWidth(widths.end);
    // The rectangles measured above are out of date once the widths change, so the bar has to lay
    // itself out again.
    m_bar->ForceRecalcLayout();
    m_adjusted = true;
    return true;
}
