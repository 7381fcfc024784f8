/*
 * Edits two lists of corner-text layouts, one for display and one for print; m_current points at
 * the one the radio buttons select. The modality combo mirrors the order of that list, so its
 * index is also the layout's position, and every change to one must be made to the other. Rows
 * move as copies from the attribute list to a corner, each carrying its tag code in the user data
 * of column 0. Corner rows are a working copy until OnSave writes their codes into the layout,
 * while prefix changes, additions and deletions reach the list at once.
 */
#include "view/cell/my_preset_image_info_layout_page.h"

// Qt
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "platform/dicom/dicom_dictionary.h"
#include "platform/message_box_service.h"
#include "view/cell/my_image_info_layout_dlg.h"

namespace {

// Holds the one runner that all pages share. While it is empty, OnAdd shows the dialog with
// DoModal.
std::function<int(CMyImageInfoLayoutDlg &)> &dialogRunner()
{
    static std::function<int(CMyImageInfoLayoutDlg &)> run;
    return run;
}

// The live values a corner can show, as the attribute list offers them.
constexpr struct {
    std::uint32_t code;
    const char *name;
} kPredefined[] = {{pseudo_tag::WindowCenter, "Window Center"},   {pseudo_tag::WindowWidth, "Window Width"},
                   {pseudo_tag::WindowLevel, "Window Level"},     {pseudo_tag::DisplayZoom, "Display Zoom"},
                   {pseudo_tag::SpecifiedImageHeight, "Specified Image Height"},
                   {pseudo_tag::ReversedImage, "Reversed Image"}, {pseudo_tag::ImageFilter, "Image Filter"}};

// Names of the pseudo tags a stored layout may hold.
QString pseudoName(std::uint32_t code)
{
    switch (code) {
    case pseudo_tag::WindowCenter: return QStringLiteral("Window Center");
    case pseudo_tag::WindowWidth: return QStringLiteral("Window Width");
    case pseudo_tag::DisplayZoom: return QStringLiteral("Display Zoom");
    case pseudo_tag::SpecifiedImageHeight: return QStringLiteral("Specified Image Height");
    case pseudo_tag::ReversedImage: return QStringLiteral("Reversed Image");
    case pseudo_tag::WindowLevel: return QStringLiteral("Window Level");
    // kPredefined does not offer this one, but a stored layout that holds it still gets a readable
    // row.
    case pseudo_tag::Histogram: return QStringLiteral("Histogram");
    case pseudo_tag::ImageFilter: return QStringLiteral("Image Filter");
    // The empty name tells RowOf to treat the code as an ordinary tag.
    default: return QString();
    }
}

// Padding to eight digits keeps the split between group and element right: 0x00100010 becomes
// "00100010" and then "(0010,0010)".
QString tagText(std::uint32_t code)
{
    const QString hex = QString::asprintf("%08X", code);
    return QLatin1Char('(') + hex.left(4) + QLatin1Char(',') + hex.mid(4) + QLatin1Char(')');
}

// Makes the two-column list used for the attributes and the corners. Sorting stays off because the
// row order of a corner is the order of its text lines, and the last column does not stretch
// because eventFilter sets both widths.
QTreeWidget *makeList(QWidget *parent, int id)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("id%1").arg(id));
    list->setColumnCount(2);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(false);
    list->header()->setStretchLastSection(false);
    return list;
}

// The row has no parent yet; the tree it is added to takes ownership. The code in the user data is
// what OnSave reads back, since the visible texts may be translated or empty.
QTreeWidgetItem *makeRow(const CMyPresetImageInfoLayoutPage::Attribute &a)
{
    auto *row = new QTreeWidgetItem({a.tagText, a.name});
    row->setTextAlignment(0, Qt::AlignCenter);
    row->setData(0, Qt::UserRole, a.code);
    return row;
}

QPushButton *button(QWidget *parent, int id, const QString &text)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(QStringLiteral("id%1").arg(id));
    // Qt makes push buttons inside a dialog auto-default, which would let Enter press one of them.
    made->setAutoDefault(false);
    return made;
}

} // namespace

// Creates no controls; OnInitDialog does that. Methods that can be called earlier test a widget
// pointer first and return when it is null.
CMyPresetImageInfoLayoutPage::CMyPresetImageInfoLayoutPage(QWidget *parent)
    : CMyPropertyPage(384, 0, parent)
{ }

CMyPresetImageInfoLayoutPage::~CMyPresetImageInfoLayoutPage() = default;

// Replaces DoModal in OnAdd. The runner gets the prepared dialog and returns its result, where 1
// means accepted; an empty function brings DoModal back.
void CMyPresetImageInfoLayoutPage::SetDialogRunner(std::function<int(CMyImageInfoLayoutDlg &)> run)
{
    dialogRunner() = std::move(run);
}

// Makes the row data for a code from a stored layout. Pseudo tags are tried first; a code the
// dictionary lacks keeps its tag text with an empty name, so it stays visible and is saved again
// unchanged.
CMyPresetImageInfoLayoutPage::Attribute CMyPresetImageInfoLayoutPage::RowOf(std::uint32_t code)
{
    const QString pseudo = pseudoName(code);
    if (!pseudo.isEmpty())
        return {code, Translate(QStringLiteral("Predefined")), pseudo};
    const auto entry = platform::dicom::DicomDictionary::find(code);
    return {code, tagText(code), entry ? entry->name : QString()};
}

// Builds the full list of what can be put in a corner: the live values first, then the dictionary
// in its own order. OnFind searches this list and OnClear shows it again, so it has to be complete
// before either runs.
void CMyPresetImageInfoLayoutPage::BuildCatalogue()
{
    m_catalogue.clear();
    for (const auto &p : kPredefined)
        m_catalogue.push_back({p.code, Translate(QStringLiteral("Predefined")), QString::fromLatin1(p.name)});
    // The dictionary's own window values are offered as the live ones above.
    const std::uint32_t left[] = {0, 0x00080001, 0x00281050, 0x00281051, 0x7FE00010};
    for (const auto &entry : platform::dicom::DicomDictionary::entries()) {
        // Sequences are skipped as well, because they have no text of their own to show.
        if (std::find(std::begin(left), std::end(left), entry.tag) != std::end(left)
            || entry.vr == platform::dicom::makeVr('S', 'Q'))
            continue;
        m_catalogue.push_back({entry.tag, tagText(entry.tag), entry.name});
    }
}

// Creates the controls, connects them and only then loads data, because the loading methods write
// to nearly all the widgets.
bool CMyPresetImageInfoLayoutPage::OnInitDialog()
{
    m_wndAttributes = makeList(this, 1030);
    m_wndAttributes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Events are watched on the viewport, not on the tree itself, because the viewport's width is
    // the one the columns must fit.
    m_wndAttributes->viewport()->installEventFilter(this);
    // Corner order is left top, left bottom, right top, right bottom. The button table below and
    // the tag arrays in LoadSelectedLayout and OnSave use the same order and must change together.
    const int cornerIds[] = {1033, 1034, 1043, 1044};
    for (int c = 0; c < 4; ++c) {
        m_wndCorners[c] = makeList(this, cornerIds[c]);
        m_wndCorners[c]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_wndCorners[c]->viewport()->installEventFilter(this);
    }
    m_comboModality = new QComboBox(this);
    m_comboModality->setObjectName(QStringLiteral("id1039"));
    m_comboPrefix = new QComboBox(this);
    m_comboPrefix->setObjectName(QStringLiteral("id1048"));
    m_editFind = new QLineEdit(this);
    m_editFind->setObjectName(QStringLiteral("id1078"));
    m_editFind->installEventFilter(this);
    m_labelModality = new QLabel(this);
    m_labelPrefix = new QLabel(this);
    m_btnAdd = button(this, 1040, QString());
    m_btnDelete = button(this, 1042, QString());
    m_btnSave = button(this, 1045, QString());
    m_btnFind = button(this, 1046, QString());
    m_btnClear = button(this, 1047, QString());
    m_radioDisplay = new QRadioButton(this);
    m_radioDisplay->setObjectName(QStringLiteral("id1079"));
    m_radioPrint = new QRadioButton(this);
    m_radioPrint->setObjectName(QStringLiteral("id1080"));

    // Qt layouts stand in for the template: the attribute list and the search on the left, the
    // four corners around the image on the right, each with its add and remove buttons.
    auto *page = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *switches = new QHBoxLayout;
    switches->addWidget(m_radioDisplay);
    switches->addWidget(m_radioPrint);
    switches->addStretch();
    left->addLayout(switches);
    left->addWidget(m_wndAttributes, 1);
    auto *find = new QHBoxLayout;
    find->addWidget(m_editFind, 1);
    find->addWidget(m_btnFind);
    find->addWidget(m_btnClear);
    left->addLayout(find);
    page->addLayout(left, 2);
    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(m_labelModality);
    top->addWidget(m_comboModality, 1);
    top->addWidget(m_btnAdd);
    top->addWidget(m_btnDelete);
    top->addWidget(m_labelPrefix);
    top->addWidget(m_comboPrefix, 1);
    top->addWidget(m_btnSave);
    right->addLayout(top);
    auto *corners = new QGridLayout;
    const struct {
        int addId, removeId;
        const char *addText, *removeText;
    } moves[] = {{1029, 1009, "<<", ">>"}, {1035, 1036, "<<", ">>"}, {1031, 1032, ">>", "<<"}, {1037, 1038, ">>", "<<"}};
    for (int c = 0; c < 4; ++c) {
        auto *cell = new QVBoxLayout;
        auto *row = new QHBoxLayout;
        QPushButton *add = button(this, moves[c].addId, QString::fromLatin1(moves[c].addText));
        QPushButton *remove = button(this, moves[c].removeId, QString::fromLatin1(moves[c].removeText));
        // The corner number is captured by value, as the loop variable is gone by the time the
        // button is clicked.
        connect(add, &QPushButton::clicked, this, [this, c] { AddToCorner(c); });
        connect(remove, &QPushButton::clicked, this, [this, c] { RemoveFromCorner(c); });
        row->addWidget(add);
        row->addWidget(remove);
        row->addStretch();
        // Maps the corner number to row and column: 1 gives row 1, column 0 (left bottom), and 2
        // gives row 0, column 1 (right top).
        cell->addLayout(row);
        cell->addWidget(m_wndCorners[c], 1);
        corners->addLayout(cell, c % 2, c / 2);
    }
    right->addLayout(corners, 1);
    page->addLayout(right, 3);

    connect(m_comboModality, &QComboBox::currentIndexChanged, this, [this] { OnModalityChanged(); });
    connect(m_comboPrefix, &QComboBox::currentIndexChanged, this, [this] { OnPrefixChanged(); });
    connect(m_btnAdd, &QPushButton::clicked, this, &CMyPresetImageInfoLayoutPage::OnAdd);
    connect(m_btnDelete, &QPushButton::clicked, this, &CMyPresetImageInfoLayoutPage::OnDelete);
    connect(m_btnSave, &QPushButton::clicked, this, &CMyPresetImageInfoLayoutPage::OnSave);
    connect(m_btnFind, &QPushButton::clicked, this, &CMyPresetImageInfoLayoutPage::OnFind);
    connect(m_btnClear, &QPushButton::clicked, this, &CMyPresetImageInfoLayoutPage::OnClear);
    // The clicked signal comes from the user and not from setChecked, so SelectDisplay can set
    // both radio buttons without being called again.
    connect(m_radioDisplay, &QRadioButton::clicked, this, [this] { SelectDisplay(true); });
    connect(m_radioPrint, &QRadioButton::clicked, this, [this] { SelectDisplay(false); });

    SetControlTexts();
    BuildCatalogue();
    {
        // Adding the first entry moves the index from -1 to 0, which would run OnPrefixChanged
        // before SelectDisplay below has chosen a list.
        const QSignalBlocker quiet(m_comboPrefix);
        // The position of each entry is the PrefixType stored in the layout: 0 value alone, 1
        // dictionary name, 2 abbreviation.
        m_comboPrefix->addItems({QStringLiteral("None"), QStringLiteral("Full Name"), QStringLiteral("Abbreviation")});
        m_comboPrefix->setCurrentIndex(0);
    }
    SelectDisplay(true);
    FillAttributeList(m_catalogue);
    return true;
}

void CMyPresetImageInfoLayoutPage::SetControlTexts()
{
    // This button stands for all the controls, which OnInitDialog creates together before it calls
    // this method.
    if (!m_btnAdd)
        return;
    m_btnAdd->setText(Translate(QStringLiteral("Add")));
    m_btnDelete->setText(Translate(QStringLiteral("Delete")));
    m_btnSave->setText(Translate(QStringLiteral("Save")));
    m_btnFind->setText(Translate(QStringLiteral("Find")));
    m_btnClear->setText(Translate(QStringLiteral("Clear")));
    m_labelModality->setText(Translate(QStringLiteral("Modality")));
    m_labelPrefix->setText(Translate(QStringLiteral("Prefix Type")));
    m_radioDisplay->setText(Translate(QStringLiteral("Display")));
    m_radioPrint->setText(Translate(QStringLiteral("Print")));
    const QStringList headers = {Translate(QStringLiteral("Tag")), Translate(QStringLiteral("Attribute"))};
    m_wndAttributes->setHeaderLabels(headers);
    for (QTreeWidget *corner : m_wndCorners)
        corner->setHeaderLabels(headers);
}

// Replaces the rows of the attribute list; an empty set leaves the present rows in place. Clearing
// deletes the old rows, which does not touch the corners because they hold clones.
void CMyPresetImageInfoLayoutPage::FillAttributeList(const std::vector<Attribute> &entries)
{
    if (!m_wndAttributes || entries.empty())
        return;
    m_wndAttributes->clear();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(entries.size()));
    for (const Attribute &a : entries)
        rows.append(makeRow(a));
    m_wndAttributes->addTopLevelItems(rows);
}

// Red caption text marks changes not yet saved, and OnSave turns it black again. The flag is kept
// even when the button does not exist yet.
void CMyPresetImageInfoLayoutPage::SetSaveRed(bool red)
{
    m_bSaveRed = red;
    if (!m_btnSave)
        return;
    QPalette palette = m_btnSave->palette();
    palette.setColor(QPalette::ButtonText, red ? QColor(255, 0, 0) : QColor(0, 0, 0));
    m_btnSave->setPalette(palette);
    m_btnSave->repaint();
}

// Finds the layout by the combo's index and returns null when nothing is selected or the index
// lies beyond the list. The pointer leads into the list itself, so writes through it change the
// stored layout, and it must not be used after that entry is removed.
_IMAGE_INFO_LAYOUT_ *CMyPresetImageInfoLayoutPage::SelectedLayout()
{
    const int index = m_comboModality ? m_comboModality->currentIndex() : -1;
    auto &layouts = m_current->Layouts();
    if (index < 0 || index >= int(layouts.size()))
        return nullptr;
    return &*std::next(layouts.begin(), index);
}

// Makes the display or the print list the current one. m_current has to be switched before the
// combo is refilled, since the refill reads from it.
void CMyPresetImageInfoLayoutPage::SelectDisplay(bool display)
{
    if (!m_comboModality)
        return;
    m_radioDisplay->setChecked(display);
    m_radioPrint->setChecked(!display);
    m_bDisplay = display;
    m_current = display ? &m_displayLayouts : &m_printLayouts;
    RefreshModalityCombo();
}

void CMyPresetImageInfoLayoutPage::RefreshModalityCombo()
{
    const int selected = m_comboModality->currentIndex();
    {
        // Clearing and refilling would otherwise run OnModalityChanged for passing index values;
        // the layout is loaded once, at the end.
        const QSignalBlocker quiet(m_comboModality);
        m_comboModality->clear();
        for (const _IMAGE_INFO_LAYOUT_ &layout : m_current->Layouts())
            m_comboModality->addItem(layout.Modality);
        // The position is kept, not the modality name. With index 2 selected, a list of four
        // entries keeps index 2, while a list of two ends with -1; from -1 the next refresh goes
        // to entry 0.
        if (selected >= 0 && selected < m_comboModality->count())
            m_comboModality->setCurrentIndex(selected);
        else if (selected < 0 && m_comboModality->count() > 0)
            m_comboModality->setCurrentIndex(0);
        else
            m_comboModality->setCurrentIndex(-1);
    }
    // Beyond the other list's end nothing is selected: the corners must not go on showing the
    // layout of the list left.
    if (m_comboModality->currentIndex() < 0)
        for (QTreeWidget *corner : m_wndCorners)
            corner->clear();
    LoadSelectedLayout();
}

// Fills the corners and the prefix combo from the selected layout, replacing any corner rows that
// were not saved. Without a selected layout the widgets stay as they are, so RefreshModalityCombo
// clears the corners itself.
void CMyPresetImageInfoLayoutPage::LoadSelectedLayout()
{
    const _IMAGE_INFO_LAYOUT_ *layout = SelectedLayout();
    if (!layout)
        return;
    const std::vector<std::uint32_t> *tags[] = {&layout->LeftTop, &layout->LeftBottom, &layout->RightTop,
                                                &layout->RightBottom};
    for (int c = 0; c < 4; ++c) {
        m_wndCorners[c]->clear();
        for (const std::uint32_t code : *tags[c])
            m_wndCorners[c]->addTopLevelItem(makeRow(RowOf(code)));
    }
    // Showing the stored prefix is not an edit: with signals on, OnPrefixChanged would write the
    // clamped index back into the layout and could turn Save red.
    const QSignalBlocker quiet(m_comboPrefix);
    m_comboPrefix->setCurrentIndex(std::clamp(layout->PrefixType, -1, 2));
}

void CMyPresetImageInfoLayoutPage::OnModalityChanged()
{
    LoadSelectedLayout();
}

// Writes the prefix into the layout at once, without waiting for OnSave. Save turns red only when
// the value really differs.
void CMyPresetImageInfoLayoutPage::OnPrefixChanged()
{
    _IMAGE_INFO_LAYOUT_ *layout = SelectedLayout();
    if (!layout)
        return;
    const int prefix = m_comboPrefix->currentIndex();
    if (prefix != layout->PrefixType)
        SetSaveRed(true);
    layout->PrefixType = prefix;
}

// Copies the selected attributes into a corner. The layout itself does not change until OnSave.
void CMyPresetImageInfoLayoutPage::AddToCorner(int corner)
{
    if (corner < 0 || corner > 3 || !m_wndAttributes)
        return;
    const QList<QTreeWidgetItem *> chosen = m_wndAttributes->selectedItems();
    if (chosen.isEmpty())
        return;
    QTreeWidget *list = m_wndCorners[corner];
    // The bottom corners grow upwards: a new row goes to the top.
    const bool atTop = corner == 1 || corner == 3;
    // In a bottom corner each row goes above the one before it, so A, B, C taken in that order end
    // up as C, B, A from the top.
    for (const QTreeWidgetItem *source : chosen) {
        // The clone carries the tag code along with the texts, and the source row stays in the
        // attribute list.
        QTreeWidgetItem *row = source->clone();
        if (atTop)
            list->insertTopLevelItem(0, row);
        else
            list->addTopLevelItem(row);
        // Moves the current row without changing which rows are selected in the corner.
        list->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
        list->scrollToItem(row);
    }
    SetModified(true);
    SetSaveRed(true);
}

void CMyPresetImageInfoLayoutPage::RemoveFromCorner(int corner)
{
    if (corner < 0 || corner > 3 || !m_wndCorners[corner])
        return;
    // Deleting a tree item also takes it out of its tree. The selection is returned as a separate
    // list, so it is not disturbed while the rows go.
    qDeleteAll(m_wndCorners[corner]->selectedItems());
    SetModified(true);
    SetSaveRed(true);
}

// Rebuilds the four tag lists of the selected layout from the rows, top to bottom. This is the
// reverse of LoadSelectedLayout, so the two must agree on the corner order and on where a row
// keeps its code.
void CMyPresetImageInfoLayoutPage::OnSave()
{
    _IMAGE_INFO_LAYOUT_ *layout = SelectedLayout();
    if (!layout)
        return;
    std::vector<std::uint32_t> *tags[] = {&layout->LeftTop, &layout->LeftBottom, &layout->RightTop,
                                          &layout->RightBottom};
    for (int c = 0; c < 4; ++c) {
        tags[c]->clear();
        for (int i = 0; i < m_wndCorners[c]->topLevelItemCount(); ++i)
            tags[c]->push_back(m_wndCorners[c]->topLevelItem(i)->data(0, Qt::UserRole).toUInt());
    }
    SetSaveRed(false);
}

// Asks for a modality, appends a new layout for it to the current list and selects it. Passing the
// existing modalities as choices is also what lets the dialog refuse a duplicate.
void CMyPresetImageInfoLayoutPage::OnAdd()
{
    if (!m_comboModality)
        return;
    QStringList choices = {QStringLiteral("None")};
    for (const _IMAGE_INFO_LAYOUT_ &layout : m_current->Layouts())
        choices << layout.Modality;
    CMyImageInfoLayoutDlg dialog(this);
    dialog.SetChoices(choices);
    const int answer = dialogRunner() ? dialogRunner()(dialog) : dialog.DoModal();
    if (answer != 1)
        return;
    _IMAGE_INFO_LAYOUT_ layout;
    const int copy = dialog.GetCopyIndex();
    // "None" takes index 0, so layout positions are shifted by one: choice 3 copies the layout at
    // position 2. With 0 the new layout keeps its default contents.
    if (copy > 0 && copy <= int(m_current->Layouts().size()))
        layout = *std::next(m_current->Layouts().begin(), copy - 1);
    // Set after the copy, which would otherwise overwrite it with the modality of the source.
    layout.Modality = dialog.GetModality();
    m_current->AddTail(layout);
    {
        const QSignalBlocker quiet(m_comboModality);
        m_comboModality->addItem(layout.Modality);
        m_comboModality->setCurrentIndex(m_comboModality->count() - 1);
    }
    LoadSelectedLayout();
    SetSaveRed(true);
    SetModified(true);
}

// Removes the selected layout after a confirmation. Since entry 0 is refused, at least one layout
// remains and can be selected afterwards.
void CMyPresetImageInfoLayoutPage::OnDelete()
{
    if (!m_comboModality)
        return;
    const int index = m_comboModality->currentIndex();
    if (index < 0)
        return;
    if (index == 0) {
        platform::messageBox(Translate(QStringLiteral("The default item cannot be deleted.")),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return;
    }
    if (platform::messageBox(Translate(QStringLiteral("Are you sure you want to delete?")),
                             platform::MB_YESNO | platform::MB_ICONQUESTION, this)
        != platform::IDYES)
        return;
    // The combo entry goes only when the list entry did, which keeps their positions in step.
    if (m_current->RemoveLayoutAt(index)) {
        const QSignalBlocker quiet(m_comboModality);
        m_comboModality->removeItem(index);
        m_comboModality->setCurrentIndex(0);
    }
    LoadSelectedLayout();
    SetSaveRed(true);
    SetModified(true);
}

// Shows the catalogue entries that contain at least one of the words in their tag text or name,
// ignoring case. The whole catalogue is searched each time, so a second search does not narrow the
// first.
void CMyPresetImageInfoLayoutPage::OnFind()
{
    if (!m_editFind)
        return;
    const QString text = m_editFind->text().trimmed();
    if (text.isEmpty())
        return;
    const QStringList words = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<Attribute> found;
    for (const Attribute &a : m_catalogue) {
        const QString tag = a.tagText.toLower(), name = a.name.toLower();
        for (const QString &word : words)
            if (tag.contains(word) || name.contains(word)) {
                found.push_back(a);
                // One matching word is enough; going on would list an entry again for each further
                // match.
                break;
            }
    }
    QApplication::restoreOverrideCursor();
    // Without a match the list and the filter flag stay as they were.
    if (found.empty()) {
        platform::messageBox(Translate(QStringLiteral("Item not found.")), platform::MB_OK | platform::MB_ICONWARNING,
                             this);
        return;
    }
    FillAttributeList(found);
    m_bFiltered = true;
}

// Brings back the full catalogue after a search. Without an active filter it does nothing, so text
// typed but not yet searched for stays in the box.
void CMyPresetImageInfoLayoutPage::OnClear()
{
    if (!m_bFiltered)
        return;
    m_editFind->clear();
    FillAttributeList(m_catalogue);
    m_bFiltered = false;
}

// Fits the columns when a list's viewport changes size and starts the search on Enter. Resize
// events are passed on, so the viewport still handles them itself.
bool CMyPresetImageInfoLayoutPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched->parent())
        if (auto *list = qobject_cast<QTreeWidget *>(watched->parent()); list && watched == list->viewport()) {
            // Two fifths for the tag, the rest for the name, of the client width: the viewport's,
            // which shrinks when the vertical scroll bar comes.
            const float width = float(list->viewport()->width());
            // Both widths are cut to whole pixels, so a width of 333 gives 133 and 199, which
            // together stay within the viewport.
            list->setColumnWidth(0, int(width * 0.4f));
            list->setColumnWidth(1, int(width * 0.6f));
        }
    if (watched == m_editFind && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnFind();
            // Stops the key here, so Enter in the search box does not also reach a default button
            // of the surrounding dialog.
            return true;
        }
    }
    return CMyPropertyPage::eventFilter(watched, event);
}
