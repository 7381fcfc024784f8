/*
 * Runs the editor in which formats are built in a designer grid and collected as thumbnails in a
 * panel. Source layouts are copied in before the dialog is shown and become thumbnails at the
 * first show; Copy loads the chosen one into the designer, Add puts the designer's format into the
 * panel, and OK copies the panel's contents into the results. The two count boxes and the
 * designer's grid size are kept in step by hand. While an order is being given, nearly all other
 * controls are locked.
 */
#include "dialogs/editors/my_custom_layout_edit_dlg.h"

// Qt
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/editor_controls.h"
#include "dialogs/editors/item_text_checks.h"
#include "dialogs/editors/my_custom_layout_designer.h"
#include "dialogs/editors/my_custom_layout_preview_panel.h"
#include "dialogs/editors/my_custom_layout_title_dlg.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_global_data.h"

using namespace editorcontrols;

namespace {

// Tested when the user adds a format: with 29 in the panel one more is accepted, with 30 it is
// refused.
constexpr int kMaxFormats = 30;
// The boxes list the counts from first to last, so a count's index is the count minus 2: 2 is at
// index 0 and 6 at index 4.
constexpr int kFirstCount = 2;
constexpr int kLastCount = 6;

} // namespace

CMyCustomLayoutEditDlg::CMyCustomLayoutEditDlg(QWidget *parent)
    : CMyDialog(parent)
{
    QWidget *area = body();
    m_designer = new CMyCustomLayoutDesigner(area);
    m_designer->setObjectName(IdName(1124));
    m_designer->setFixedSize(420, 420);
    m_panel = new CMyCustomLayoutPreviewPanel(area);
    m_panel->setObjectName(IdName(1128));
    m_panel->setFixedSize(380, 420);
    m_comboRows = MakeComboBox(area, 1093);
    m_comboColumns = MakeComboBox(area, 1094);
    for (QComboBox *box : {m_comboRows, m_comboColumns})
        for (int count = kFirstCount; count <= kLastCount; ++count)
            box->addItem(QString::asprintf("%d", count));
    auto *times = new QLabel(QStringLiteral("x"), area);
    times->setObjectName(IdName(1095));
    // language table: begin
    const std::pair<int, const char *> captions[] = {{1125, "Reset"}, {1126, "Merge"}, {1127, "Restore"},
                                                     {1132, "Order"}, {1131, "Copy"},  {1129, "Add"},
                                                     {1130, "Delete"}, {1, "OK"},      {2, "Cancel"}};
    // language table: end
    QList<CMyFlatColorButton *> all;
    for (const auto &[id, caption] : captions) {
        // The id is both the control's name and the key under which the layout, the connections
        // and enableControls find the button again.
        m_buttons[id] = MakeButton(area, id, QString::fromLatin1(caption));
        all << m_buttons[id];
    }
    const QFont font = GetGlobalData().fontRegular.toQFont();
    ColourButtons(all, m_clrBackground, &font);

    auto *designerTools = new QHBoxLayout;
    designerTools->addWidget(m_comboRows);
    designerTools->addWidget(times);
    designerTools->addWidget(m_comboColumns);
    designerTools->addStretch(1);
    for (int id : {1125, 1126, 1127, 1132})
        designerTools->addWidget(m_buttons[id]);
    auto *panelTools = new QHBoxLayout;
    for (int id : {1131, 1129, 1130})
        panelTools->addWidget(m_buttons[id]);
    panelTools->addStretch(1);
    auto *grid = new QGridLayout;
    grid->addLayout(designerTools, 0, 0);
    grid->addLayout(panelTools, 0, 1);
    grid->addWidget(m_designer, 1, 0);
    grid->addWidget(m_panel, 1, 1);
    auto *closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(m_buttons[1]);
    closing->addWidget(m_buttons[2]);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(grid);
    layout->addLayout(closing);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_comboRows, &QComboBox::currentIndexChanged, this, &CMyCustomLayoutEditDlg::onRowsChanged);
    connect(m_comboColumns, &QComboBox::currentIndexChanged, this, &CMyCustomLayoutEditDlg::onColumnsChanged);
    connect(m_buttons[1125], &QPushButton::clicked, this, &CMyCustomLayoutEditDlg::OnReset);
    connect(m_buttons[1126], &QPushButton::clicked, this, &CMyCustomLayoutEditDlg::OnMerge);
    connect(m_buttons[1127], &QPushButton::clicked, this, &CMyCustomLayoutEditDlg::OnRestore);
    connect(m_buttons[1132], &QPushButton::clicked, this, &CMyCustomLayoutEditDlg::OnOrder);
    connect(m_buttons[1131], &QPushButton::clicked, this, &CMyCustomLayoutEditDlg::OnCopy);
    connect(m_buttons[1129], &QPushButton::clicked, this, &CMyCustomLayoutEditDlg::OnAdd);
    connect(m_buttons[1130], &QPushButton::clicked, this, &CMyCustomLayoutEditDlg::OnDelete);
    connect(m_buttons[1], &QPushButton::clicked, this, &CMyCustomLayoutEditDlg::OnOK);
    connect(m_buttons[2], &QPushButton::clicked, this, &CMyCustomLayoutEditDlg::reject);
    // Shares the slot of the Order button: order mode is still on when the signal arrives, so
    // OnOrder takes its ending branch and unlocks the controls.
    connect(m_designer, &CMyCustomLayoutDesigner::orderCompleted, this, &CMyCustomLayoutEditDlg::OnOrder);
    connect(m_panel, &CMyCustomLayoutPreviewPanel::chosen, this,
            [this](QPointer<CMyCustomLayoutElement> element) {
                // A null pointer is ignored and the former choice stays.
                if (element)
                    m_chosen = element;
            });

    m_comboRows->setCurrentIndex(0);
    m_comboColumns->setCurrentIndex(0);
    // A filled QComboBox normally stands on its first item already, so setting index 0 emits no
    // change. The grid therefore gets its first size, 2 by 2, explicitly.
    m_designer->SetGridSize(kFirstCount, kFirstCount);
    const QSize hint = area->sizeHint();
    const platform::Rect bodyRect = BodyRect();
    // The difference between window and body is the frame, which is added to what the contents
    // need. With a window 400 wide, a body of 380 and a hint of 830, the new width is 850.
    resize(hint.width() + width() - bodyRect.width(), hint.height() + height() - bodyRect.height());
}

CMyCustomLayoutEditDlg::~CMyCustomLayoutEditDlg() = default;

// Looks up with find because operator[] would insert a null entry for an unknown id; such an id
// gives null.
CMyFlatColorButton *CMyCustomLayoutEditDlg::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

CMyCustomLayoutElement *CMyCustomLayoutEditDlg::ChosenThumbnail() const
{
    return m_chosen.data();
}

// Makes deep copies in the given order and skips null entries, so the caller's layouts are neither
// kept nor changed. Has to run before the first show, since the panel is filled from these copies
// only then.
void CMyCustomLayoutEditDlg::SetSourceLayouts(const Layouts &layouts)
{
    m_sources.clear();
    for (const auto &layout : layouts)
        if (layout)
            m_sources.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(*layout));
}

void CMyCustomLayoutEditDlg::ApplyLanguage()
{
    setWindowTitle(Translate(QStringLiteral("Custom Image Display Format")));
}

void CMyCustomLayoutEditDlg::showEvent(QShowEvent *event)
{
    CMyDialog::showEvent(event);
    // A dialog can be shown more than once; without this flag each further show would add every
    // source again.
    if (m_bSourcesShown)
        return;
    m_bSourcesShown = true;
    for (const auto &source : m_sources) {
        auto *element = new CMyCustomLayoutElement;
        element->Create(this);
        element->SetLayout(*source);
        m_panel->AddElement(element);
    }
}

void CMyCustomLayoutEditDlg::onRowsChanged()
{
    // Takes the new row count from the box and the column count from the designer, so the other
    // dimension stays. An empty box (index -1) is skipped, as its text would convert to 0 rows.
    if (m_comboRows->currentIndex() >= 0)
        m_designer->SetGridSize(m_comboRows->currentText().toInt(), m_designer->GetColumns());
}

void CMyCustomLayoutEditDlg::onColumnsChanged()
{
    if (m_comboColumns->currentIndex() >= 0)
        m_designer->SetGridSize(m_designer->GetRows(), m_comboColumns->currentText().toInt());
}

void CMyCustomLayoutEditDlg::OnReset()
{
    setFocus();
    m_designer->SetGridSize(m_comboRows->currentText().toInt(), m_comboColumns->currentText().toInt());
}

void CMyCustomLayoutEditDlg::OnMerge()
{
    setFocus();
    // An empty selection gets a warning and an unsuitable one an error. CanMerge has to come
    // before Merge, which does not check.
    if (m_designer->CountSelectedBlocks() == 0)
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("No selected block(s)."))), this);
    else if (m_designer->CanMerge())
        m_designer->Merge();
    else
        itemtext::ShowItemMessage(itemtext::Error(Translate(QStringLiteral("Do not merge selected block(s)."))), this);
}

void CMyCustomLayoutEditDlg::OnRestore()
{
    setFocus();
    if (m_designer->CountSelectedBlocks() == 0)
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("No selected block(s)."))), this);
    else if (m_designer->CanRestore())
        m_designer->Restore();
    else
        itemtext::ShowItemMessage(itemtext::Error(Translate(QStringLiteral("Do not restore selected block(s)."))), this);
}

void CMyCustomLayoutEditDlg::OnOrder()
{
    setFocus();
    // Also passed on the way out of order mode: Merge, Restore and the count boxes are disabled
    // meanwhile.
    if (!m_designer->HasMergedBlock()) {
        itemtext::ShowItemMessage(
            itemtext::Error(Translate(QStringLiteral("Do not determine the order because it is not a custom layout."))),
            this);
        return;
    }
    bool enable = false;
    if (m_designer->IsOrderMode()) {
        m_designer->EndOrder();
        enable = true;
    } else {
        m_designer->BeginOrder();
    }
    enableControls(enable);
}

void CMyCustomLayoutEditDlg::enableControls(bool enable)
{
    m_panel->setEnabled(enable);
    m_comboRows->setEnabled(enable);
    m_comboColumns->setEnabled(enable);
    // Button 1132 is left out on purpose of the lock: it must stay usable so that the user can
    // leave order mode before every block has a number. OK and Cancel are locked too, so neither
    // button can close the dialog halfway through.
    for (int id : {1125, 1126, 1127, 1131, 1129, 1130, 1, 2})
        m_buttons[id]->setEnabled(enable);
}

void CMyCustomLayoutEditDlg::OnCopy()
{
    setFocus();
    if (!m_chosen) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("No selected layout."))), this);
        return;
    }
    // The grid size is set before the layout, so that the chosen format's blocks replace those of
    // the fresh grid and not the reverse.
    m_designer->SetGridSize(m_chosen->GetRows(), m_chosen->GetColumns());
    m_designer->SetLayout(m_chosen->GetLayout());
    m_designer->RecalcLayout();
    // Without the blockers, setting the indexes would call onRowsChanged and onColumnsChanged, and
    // their SetGridSize calls would act on the layout just copied. For a format of 3 rows and 7
    // columns the boxes get index 1 and -1.
    const QSignalBlocker rows(m_comboRows);
    const QSignalBlocker columns(m_comboColumns);
    // Counts outside the boxes' 2 to 6 leave a box empty rather than name another count.
    const auto index = [](int count) { return count >= kFirstCount && count <= kLastCount ? count - kFirstCount : -1; };
    m_comboRows->setCurrentIndex(index(m_designer->GetRows()));
    m_comboColumns->setCurrentIndex(index(m_designer->GetColumns()));
}

void CMyCustomLayoutEditDlg::OnAdd()
{
    setFocus();
    if (!m_designer->HasMergedBlock()) {
        itemtext::ShowItemMessage(itemtext::Error(Translate(QStringLiteral("Do not add standard layout."))), this);
        return;
    }
    if (m_panel->GetCount() >= kMaxFormats) {
        itemtext::ShowItemMessage(itemtext::CannotAddAnymore(), this);
        return;
    }
    CMyCustomLayoutTitleDlg title;
    // The aliases in use are handed over first, so that the title dialog knows them while the user
    // types.
    for (int i = 0; i < m_panel->GetCount(); ++i)
        title.AddExistingAlias(m_panel->GetElement(i)->GetAlias());
    if (title.DoModal() != 1)
        return;
    // Created only after the title is confirmed, so a cancelled title leaves no stray thumbnail
    // behind.
    CMyCustomLayoutElement *element = m_designer->CreateElement();
    element->SetAlias(title.GetAlias());
    m_panel->AddElement(element);
    m_panel->ScrollToEnd();
    m_designer->SelectBlock(nullptr);
}

void CMyCustomLayoutEditDlg::OnDelete()
{
    setFocus();
    if (!m_chosen) {
        itemtext::ShowItemMessage(itemtext::Warning(Translate(QStringLiteral("No selected layout."))), this);
        return;
    }
    // Any chosen format can go: the list starts empty, so a minimum would keep the first ones
    // for good.
    m_panel->RemoveChosen();
    // Copy and Delete then ask for a new choice before they act again.
    m_chosen = nullptr;
}

void CMyCustomLayoutEditDlg::OnOK()
{
    setFocus();
    // Rebuilt from the panel, in its order, as independent copies that do not rely on the
    // thumbnails. Cancel does not come through here, so it leaves the results untouched.
    m_results.clear();
    for (int i = 0; i < m_panel->GetCount(); ++i)
        m_results.push_back(std::make_unique<_CUSTOM_IMAGE_LAYOUT_INFO_>(m_panel->GetElement(i)->GetLayout()));
    done(1);
}
