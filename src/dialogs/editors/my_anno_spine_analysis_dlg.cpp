/*
 * Picks one spine level through two linked lists and converts it to and from a single index. On
 * opening, Locate splits the incoming index into a category row and a level row; OnCategoryChanged
 * refills the levels when the category moves, and OnOK joins the two rows again through BaseOf.
 * The index and the C8 and L6 options are read while the dialog initialises, so they have to be
 * set before it is shown.
 */
#include "dialogs/editors/my_anno_spine_analysis_dlg.h"

// Qt
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>
// Local
#include "app/process_objects.h"
#include "dialogs/editors/editor_controls.h"
#include "ui/my_flat_color_button.h"

using namespace editorcontrols;

namespace {

const char *const kCategories[] = {"Cervical Spine", "Thoracic Spine", "Lumbar Spine", "Sacral Spine",
                                   "Cervical Disc",  "Thoracic Disc",  "Lumbar Disc",  "Sacral Disc"};
// Each base leaves room for the longest form of the category before it, so an option never shifts
// later categories: thoracic starts at 8 even when the cervical list ends with C7 at index 6. The
// order has to match kCategories and the cases of LevelsOf.
constexpr int kBases[] = {0, 8, 20, 26, 31, 39, 51, 57};

QStringList numbered(const char *pattern, int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << QString::asprintf(pattern, i);
    return out;
}

// The last argument is the lower number of the final pair: 1 to 4 with the lumbar pattern ends at
// L4-L5.
QStringList pairs(const char *pattern, int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << QString::asprintf(pattern, i, i + 1);
    return out;
}

} // namespace

CMyAnnoSpineAnalysisDlg::CMyAnnoSpineAnalysisDlg(QWidget *parent, bool withDiscs)
    : CMyFlatDialog(parent)
    , m_bWithDiscs(withDiscs)
{
    QWidget *area = body();
    m_listCategory = new QListWidget(area);
    m_listCategory->setObjectName(IdName(1139));
    m_listLevel = new QListWidget(area);
    m_listLevel->setObjectName(IdName(1141));
    for (QListWidget *list : {m_listCategory, m_listLevel}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setStyleSheet(QStringLiteral("QListWidget { background: black; color: white; }"));
    }
    m_btnOk = MakeButton(area, 1064, QStringLiteral("OK"));
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_listCategory, 3);
    lists->addWidget(m_listLevel, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(300, 300);
    connect(m_listCategory, &QListWidget::currentRowChanged, this, &CMyAnnoSpineAnalysisDlg::OnCategoryChanged);
    connect(m_btnOk, &QPushButton::clicked, this, &CMyAnnoSpineAnalysisDlg::OnOK);
}

CMyAnnoSpineAnalysisDlg::~CMyAnnoSpineAnalysisDlg() = default;

// A category out of range gives 0, the same as Cervical Spine, so a caller has to rule out -1
// first, as OnOK does.
int CMyAnnoSpineAnalysisDlg::BaseOf(int category)
{
    return category >= 0 && category < 8 ? kBases[category] : 0;
}

QStringList CMyAnnoSpineAnalysisDlg::LevelsOf(int category, bool c8, bool l6)
{
    switch (category) {
    case 0: return numbered("C%d", 1, c8 ? 8 : 7);
    case 1: return numbered("T%d", 1, 12);
    case 2: return numbered("L%d", 1, l6 ? 6 : 5);
    case 3: return numbered("S%d", 1, 5);
    case 4: return pairs("C%d-C%d", 1, 6) + (c8 ? QStringList({"C7-C8", "C8-T1"}) : QStringList({"C7-T1"}));
    case 5: return pairs("T%d-T%d", 1, 11) + QStringList({"T12-L1"});
    case 6: return pairs("L%d-L%d", 1, 4) + (l6 ? QStringList({"L5-L6", "L6-S1"}) : QStringList({"L5-S1"}));
    case 7: return pairs("S%d-S%d", 1, 4);
    default: return {};
    }
}

std::pair<int, int> CMyAnnoSpineAnalysisDlg::Locate(int index, bool withDiscs, bool c8, bool l6)
{
    const int categories = withDiscs ? 8 : 4;
    for (int category = 0; category < categories; ++category) {
        // Index 22 leaves 22 and 14 for the first two categories, both past their ends, then 2 for
        // lumbar, which is L3. Index 25 without L6 fits nowhere and falls through to -1.
        const int position = index - kBases[category];
        if (position >= 0 && position < LevelsOf(category, c8, l6).size())
            return {category, position};
    }
    return {-1, -1};
}

bool CMyAnnoSpineAnalysisDlg::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    setWindowTitle(Translate(QStringLiteral("Select First Spine")));
    m_btnOk->setText(Translate(QStringLiteral("OK")));
    ColourButtons({m_btnOk}, m_clrBackground, GetApplyDefaultFont() ? &m_fontRegular : nullptr);
    // Blocked until the function returns, so that filling the categories and selecting one does
    // not run OnCategoryChanged, which would select the first level instead of the located one.
    const QSignalBlocker block(m_listCategory);
    m_listCategory->clear();
    for (int category = 0; category < (m_bWithDiscs ? 8 : 4); ++category)
        m_listCategory->addItem(QString::fromLatin1(kCategories[category]));
    const auto [category, position] = Locate(m_nFirstSpine, m_bWithDiscs, m_bC8, m_bL6);
    m_listCategory->setCurrentRow(category);
    m_listLevel->clear();
    m_listLevel->addItems(LevelsOf(category, m_bC8, m_bL6));
    m_listLevel->setCurrentRow(position);
    // A list taking the focus with nothing current makes its first entry current: an index
    // the dialog does not offer must stay without a category until the user picks one.
    m_btnOk->setFocus();
    return true;
}

void CMyAnnoSpineAnalysisDlg::OnCategoryChanged()
{
    m_listLevel->clear();
    const int category = m_listCategory->currentRow();
    // With no current category the row is -1, LevelsOf gives an empty list and no level is
    // selected.
    m_listLevel->addItems(LevelsOf(category, m_bC8, m_bL6));
    if (m_listLevel->count() > 0)
        m_listLevel->setCurrentRow(0);
}

void CMyAnnoSpineAnalysisDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        OnOK();
        return;
    }
    CMyFlatDialog::keyPressEvent(event);
}

void CMyAnnoSpineAnalysisDlg::OnOK()
{
    const int category = m_listCategory->currentRow();
    // Lumbar Spine with its third level gives 20 + 2 = 22. A level list without a current row
    // counts as its first entry.
    if (category >= 0)
        m_nFirstSpine = BaseOf(category) + std::max(0, m_listLevel->currentRow());
    done(1);
}
