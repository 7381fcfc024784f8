/*
 * Runs a modal settings dialog around a table of pages, of which one is put on screen. The
 * constructor builds the widgets and every page the table can create; on first show the button
 * texts are translated, Reset is added, printer formats are repaired and the tabs are rebuilt from
 * the added pages. The current index lives in the page stack, and the tab control is made to
 * follow it. Each way out ends in done(), and only the OK path writes the language back and sets
 * the confirmed flag. The result flags stay readable after the modal run.
 */
#include "dialogs/settings/my_preset_prop_sheet.h"

// Qt
#include <QCloseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
// Local
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "dialogs/settings/my_preset_about_page.h"
#include "dialogs/settings/my_preset_tab_ctrl.h"
#include "frames/viewer/my_preset_display_config_page.h"
#include "platform/message_box_service.h"
#include "ui/my_property_page.h"
#include "ui/window_codes.h"

namespace {

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonMargin = 7;

} // namespace

CMyPresetPropSheet::CMyPresetPropSheet(QWidget *parent, PresetPageHost *host)
    : CMyFlatDialog(parent)
{
    setWindowTitle(QStringLiteral("Presets"));
    resize(560, 460);

    QWidget *area = body();
    auto *layout = new QVBoxLayout(area);
    // The bottom margin keeps a strip of 7 + 23 + 7 = 37 pixels free of pages. The buttons are not
    // in the layout; layoutButtons() places them in that strip.
    layout->setContentsMargins(kButtonMargin, kButtonMargin, kButtonMargin,
                               kButtonMargin + kButtonHeight + kButtonMargin);
    layout->setSpacing(0);
    m_wndTab = new CMyPresetTabCtrl(area);
    m_stack = new QStackedWidget(area);
    m_stack->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_wndTab);
    layout->addWidget(m_stack, 1);
    m_btnOk = new QPushButton(QStringLiteral("OK"), area);
    m_btnOk->setObjectName(QStringLiteral("id1"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), area);
    m_btnCancel->setObjectName(QStringLiteral("id2"));
    connect(m_btnOk, &QPushButton::clicked, this, &CMyPresetPropSheet::OnButtonOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CMyPresetPropSheet::OnButtonCancel);
    // The buttons have to follow the body's size by hand, so its resize events are watched. The
    // filter reads m_btnCancel, so it is installed after the buttons are made.
    area->installEventFilter(this);

    // Set before the pages are made, so that their constructors can already find it.
    // LoadAboutPage() and SaveAboutPage() fetch the same pointer and do nothing when it is null.
    if (ProcessObjectsExist())
        CMyPropertyPage::SetConfigManager(&theConfigManager());
    CreatePages(host);
    AddPages();
}

// Members are destroyed before the QWidget base, so m_pages deletes the About page first. A
// deleted widget leaves its parent, and the stack then does not delete it a second time.
CMyPresetPropSheet::~CMyPresetPropSheet() = default;

// A row without a create function, or whose function returns null, leaves its slot empty. Slots
// keep the table's row numbers, so code that walks m_pages has to test for null.
void CMyPresetPropSheet::CreatePages(PresetPageHost *host)
{
    const auto &table = PresetPageTable();
    for (int row = 0; row < kPresetPageCount; ++row) {
        if (!table[row].create)
            continue;
        CMyPropertyPage *page = table[row].create(host);
        if (!page)
            continue;
        m_pages[row].reset(page);
        page->SetPageTitle(Translate(QString::fromLatin1(table[row].caption)));
    }
}

void CMyPresetPropSheet::AddPages()
{
    // Only About is shown; the other pages stay without a parent and without a window.
    if (CMyPropertyPage *about = m_pages[0].get()) {
        // addWidget() makes the stack the page's parent, while m_pages goes on owning it; m_added
        // holds plain pointers.
        m_stack->addWidget(about);
        m_added.push_back(about);
    }
}

CMyPropertyPage *CMyPresetPropSheet::GetPage(int row) const
{
    return row >= 0 && row < kPresetPageCount ? m_pages[row].get() : nullptr;
}

CMyPresetAboutPage *CMyPresetPropSheet::GetAboutPage() const
{
    return dynamic_cast<CMyPresetAboutPage *>(m_pages[0].get());
}

CMyPropertyPage *CMyPresetPropSheet::GetAddedPage(int index) const
{
    return index >= 0 && index < int(m_added.size()) ? m_added[index] : nullptr;
}

int CMyPresetPropSheet::GetActiveIndex() const
{
    return m_stack->currentIndex();
}

bool CMyPresetPropSheet::SetActivePage(int index)
{
    if (index < 0 || index >= int(m_added.size()))
        return false;
    m_stack->setCurrentIndex(index);
    OnActivatePage(index);
    return true;
}

bool CMyPresetPropSheet::IsAnyPageChanged() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const auto &page) { return page && page->IsModified(); });
}

bool CMyPresetPropSheet::IsAnyPageRestartNeeded() const
{
    return std::any_of(m_pages.begin(), m_pages.end(),
                       [](const auto &page) { return page && page->IsRestartRequired(); });
}

bool CMyPresetPropSheet::OnInitDialog()
{
    CMyFlatDialog::OnInitDialog();
    setWindowTitle(Translate(QStringLiteral("Presets")));
    SetupButtons();
    LoadAboutPage();
    // Qt centres a dialog over its parent (or on its screen) when it is first shown.
    InitNavigationControl();
    return true;
}

void CMyPresetPropSheet::SetupButtons()
{
    if (!m_btnOk || !m_btnCancel)
        return;
    m_btnOk->setText(Translate(QStringLiteral("OK")));
    m_btnCancel->setText(Translate(QStringLiteral("Cancel")));
    if (m_btnReset)
        return;
    m_btnReset = new QPushButton(Translate(QStringLiteral("Reset")), m_btnCancel->parentWidget());
    m_btnReset->setObjectName(QStringLiteral("id%1").arg(kResetButtonId));
    m_btnReset->setFont(m_btnCancel->font());
    // Push buttons in a dialog are auto-default, so Enter would press Reset while it has the
    // focus. With this off, Enter goes to the default button, OK.
    m_btnReset->setAutoDefault(false);
    connect(m_btnReset, &QPushButton::clicked, this, &CMyPresetPropSheet::OnButtonReset);
    layoutButtons();
    m_btnReset->show();
}

// Works from the bottom right corner. In an area of 560 by 460, top is 460 - 7 - 23 = 430, Cancel
// starts at 560 - 7 - 75 = 478 and OK at 478 - 6 - 75 = 397.
void CMyPresetPropSheet::layoutButtons()
{
    QWidget *area = m_btnCancel->parentWidget();
    const int top = area->height() - kButtonMargin - kButtonHeight;
    const int cancelLeft = area->width() - kButtonMargin - kButtonWidth;
    m_btnCancel->setGeometry(cancelLeft, top, kButtonWidth, kButtonHeight);
    m_btnOk->setGeometry(cancelLeft - 6 - kButtonWidth, top, kButtonWidth, kButtonHeight);
    // Reset takes Cancel's top, height and width at the left edge.
    if (m_btnReset)
        m_btnReset->setGeometry(5, m_btnCancel->y(), m_btnCancel->width(), m_btnCancel->height());
}

bool CMyPresetPropSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_btnCancel->parentWidget() && event->type() == QEvent::Resize)
        layoutButtons();
    return CMyFlatDialog::eventFilter(watched, event);
}

void CMyPresetPropSheet::LoadAboutPage()
{
    CMyConfigManager *manager = CMyPropertyPage::GetConfigManager();
    if (!manager)
        return;
    _USER_PARAM_ &param = *manager->GetUserParam();
    RepairPrintDisplayFormats(param);
    if (CMyPresetAboutPage *about = GetAboutPage()) {
        about->SetLanguage(param.Config.Language);
        about->RefreshLanguageGrid();
    }
}

void CMyPresetPropSheet::SaveAboutPage()
{
    CMyConfigManager *manager = CMyPropertyPage::GetConfigManager();
    CMyPresetAboutPage *about = GetAboutPage();
    if (manager && about)
        manager->GetUserParam()->Config.Language = about->GetLanguage();
}

void CMyPresetPropSheet::RepairPrintDisplayFormats(_USER_PARAM_ &param)
{
    _USER_CONFIG_DATA_ &config = param.Config;
    const auto &standard = config.PrinterConfigSet.StandardDisplayFormats;
    // Without a standard format there is nothing to fall back to: the printers stay.
    if (standard.empty())
        return;
    // Both comparisons ignore case. A custom format is known by its alias behind a fixed prefix,
    // so custom\chest matches the alias CHEST; null custom entries are skipped.
    const auto known = [&](const QString &format) {
        for (const _COMMON_IMAGE_LAYOUT_DATA_ &layout : standard)
            if (layout.ToDisplayFormat().compare(format, Qt::CaseInsensitive) == 0)
                return true;
        for (const auto &custom : config.PrinterConfigSet.CustomDisplayFormats)
            if (custom && (QStringLiteral("CUSTOM\\") + custom->Alias).compare(format, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (_PRINTER_CONFIG_ &printer : config.PrintScpList)
        if (!known(printer.DisplayFormat))
            printer.DisplayFormat = standard.front().ToDisplayFormat();
}

CMyPresetTabCtrl *CMyPresetPropSheet::InitNavigationControl()
{
    // An empty stack reports -1; 0 is then used, and SetActivePage() refuses it because m_added is
    // empty.
    const int active = std::max(0, GetActiveIndex());
    m_wndTab->SetParentSheet(this);
    {
        // Removing and adding tabs moves the current tab; blocked signals keep those steps from
        // being reported as page changes.
        const QSignalBlocker quiet(m_wndTab);
        while (m_wndTab->count() > 0)
            m_wndTab->removeTab(0);
        for (CMyPropertyPage *page : m_added)
            m_wndTab->addTab(page->GetPageTitle().left(255));
    }
    SetActivePage(active);
    if (m_wndTab->count() > 0)
        m_wndTab->SetActiveTab(GetActiveIndex());
    return m_wndTab;
}

void CMyPresetPropSheet::OnActivatePage(int index)
{
    if (!m_wndTab || m_wndTab->currentIndex() == index || index >= m_wndTab->count())
        return;
    const QSignalBlocker quiet(m_wndTab);
    m_wndTab->setCurrentIndex(index);
}

int CMyPresetPropSheet::OnCheckPageLeave(CMyPropertyPage *page)
{
    if (!page)
        return 0;
    const auto *display = dynamic_cast<CMyPresetDisplayConfigPage *>(page);
    if (!display || !display->HasWindow() || display->IsCustomDisplayLayoutValid())
        return 1;
    platform::messageBox(Translate(QStringLiteral("Display setting is not correct.")) + QStringLiteral("\r\n")
                             + Translate(QStringLiteral("Please check again.")),
                         platform::MB_OK | platform::MB_ICONERROR, this);
    return 0;
}

// The flag goes up before the base call, because ending the dialog can send a close event, and
// closeEvent() must then not ask again.
void CMyPresetPropSheet::done(int result)
{
    m_bEnding = true;
    CMyFlatDialog::done(result);
}

void CMyPresetPropSheet::OnButtonOk()
{
    // Saving and the flag come before done(), so both are in place when the modal run returns.
    SaveAboutPage();
    m_bOk = true;
    done(1);
}

// m_bReset is left as it is, so a reset request counts only together with IsConfirmed().
void CMyPresetPropSheet::OnButtonCancel()
{
    m_bOk = false;
    done(2);
}

void CMyPresetPropSheet::OnButtonReset()
{
    // The second sentence goes untranslated, as it always has.
    const QString question
        = Translate(QStringLiteral("Please be noted that all configurations will be deleted.")) + QStringLiteral("\r\n")
        + QStringLiteral("Are you sure?");
    if (platform::messageBox(question, platform::MB_YESNO | platform::MB_ICONQUESTION, this) != platform::IDYES)
        return;
    for (const auto &page : m_pages)
        if (page && page->HasWindow())
            page->EnablePage(false);
    m_wndTab->setEnabled(false);
    // Only OK (or Yes at the close box) then carries the reset out.
    m_bReset = true;
}

void CMyPresetPropSheet::OnSysCommand(int id)
{
    // Windows uses the low four bits of a system command internally, so they are masked off:
    // 0xF062 & 0xFFF0 gives 0xF060. With no page changed, the sheet ends without a question and
    // m_bOk stays false.
    if ((id & 0xFFF0) == SC_CLOSE && IsAnyPageChanged()) {
        const int answer = platform::messageBox(Translate(QStringLiteral("Do you want to save changes?")),
                                                platform::MB_YESNO | platform::MB_ICONQUESTION, this);
        if (answer == platform::IDYES)
            OnButtonOk();
        else
            OnButtonCancel();
        return;
    }
    done(2);
}

void CMyPresetPropSheet::reject()
{
    // Escape: Cancel, without a question.
    OnButtonCancel();
}

void CMyPresetPropSheet::closeEvent(QCloseEvent *event)
{
    // The close box (and the window manager's close) ask as a system close; a close that
    // ending the dialog causes passes.
    if (!m_bEnding)
        OnSysCommand(SC_CLOSE);
    event->accept();
}
