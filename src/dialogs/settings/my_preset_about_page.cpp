/*
 * Shows release date and version in one property grid and the language choice in another.
 * OnInitDialog creates both grids and fills them; changes come back through OnPropertyChanged,
 * which marks the page modified, and a new language is kept in m_strLanguage and compared with the
 * configured one.
 */
#include "dialogs/settings/my_preset_about_page.h"

// Qt
#include <QVBoxLayout>
// Local
#include "app/multi_language.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "ui/preset_page_grid.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"

namespace {

// A function-local static is built on first use, so it is ready whenever it is asked for; all
// pages share the one value.
QString &languageFolder()
{
    static QString folder;
    return folder;
}

} // namespace

CMyPresetAboutPage::CMyPresetAboutPage(QWidget *parent)
    : CMyPropertyPage(391, 0, parent)
{ }

CMyPresetAboutPage::~CMyPresetAboutPage() = default;

void CMyPresetAboutPage::SetLanguageFolder(const QString &folder)
{
    languageFolder() = folder;
}

// The folder set by SetLanguageFolder wins, then that of the loaded language table, then the
// default. ProcessObjectsExist is asked first so that theMultiLanguage is not reached without the
// process objects.
QString CMyPresetAboutPage::GetLanguageFolder()
{
    if (!languageFolder().isEmpty())
        return languageFolder();
    // The folder the language table in use was read from.
    if (ProcessObjectsExist() && !theMultiLanguage().Folder().isEmpty())
        return theMultiLanguage().Folder();
    return GetMultiLanguageFolder();
}

QString CMyPresetAboutPage::ReleaseDate()
{
    return QStringLiteral("2021-07-01");
}

QString CMyPresetAboutPage::VersionText()
{
    // The build number is not shown.
    QString version = QStringLiteral("3.3.10.62");
    const qsizetype dot = version.lastIndexOf(u'.');
    if (dot >= 0)
        version.truncate(dot);
    return version;
}

bool CMyPresetAboutPage::OnInitDialog()
{
    // Qt layouts stand in for the placeholders of the page's template: version above, language
    // below.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->setSpacing(7);
    m_wndVersionGrid = CreatePresetPageGrid(this, kVersionGridId);
    m_wndLanguageGrid = CreatePresetPageGrid(this, kLanguageGridId);
    layout->addWidget(m_wndVersionGrid, 1);
    layout->addWidget(m_wndLanguageGrid, 1);
    connect(m_wndVersionGrid, &CMyPropertyGridCtrl::propertyChanged, this,
            [this](CMyPropertyGridProperty *p) { OnPropertyChanged(kVersionGridId, p); });
    connect(m_wndLanguageGrid, &CMyPropertyGridCtrl::propertyChanged, this,
            [this](CMyPropertyGridProperty *p) { OnPropertyChanged(kLanguageGridId, p); });
    BuildVersionGrid();
    BuildLanguageGrid();
    SetControlTexts();
    return true;
}

void CMyPresetAboutPage::BuildVersionGrid()
{
    if (!m_wndVersionGrid)
        return;
    auto *group = new CMyPropertyGridProperty(Translate(QStringLiteral("Version Information")));
    auto *date = new CMyPropertyGridProperty(Translate(QStringLiteral("Release Date")), ReleaseDate(), QString());
    date->AllowEdit(false);
    group->AddSubItem(date);
    auto *version = new CMyPropertyGridProperty(Translate(QStringLiteral("Version")), VersionText(), QString());
    version->AllowEdit(false);
    group->AddSubItem(version);
    m_wndVersionGrid->AddProperty(group, true, true);
    SpanPresetPageGroups(*m_wndVersionGrid);
}

void CMyPresetAboutPage::BuildLanguageGrid()
{
    if (!m_wndLanguageGrid)
        return;
    // RefreshLanguageGrid runs this again on a filled grid, so the old rows go first; otherwise a
    // second group would be added.
    m_wndLanguageGrid->RemoveAll();
    auto *group = new CMyPropertyGridProperty(Translate(QStringLiteral("Settings")));
    QStringList languages;
    GetAvailableLanguages(languages, GetLanguageFolder());
    auto *language
        = new CMyPropertyGridProperty(Translate(QStringLiteral("Language")), m_strLanguage, QString(), kLanguageId);
    for (const QString &name : std::as_const(languages))
        language->AddOption(name, true);
    // Keeps the value to the listed languages: it is picked, not typed.
    language->AllowEdit(false);
    group->AddSubItem(language);
    m_wndLanguageGrid->AddProperty(group, true, true);
    SpanPresetPageGroups(*m_wndLanguageGrid);
}

void CMyPresetAboutPage::RefreshLanguageGrid()
{
    BuildLanguageGrid();
}

// Routes a change by grid id; an unknown id is not handled and leaves the modified flag alone.
bool CMyPresetAboutPage::OnPropertyChanged(int gridId, CMyPropertyGridProperty *property)
{
    bool handled = false;
    if (gridId == kVersionGridId)
        handled = true;
    else if (gridId == kLanguageGridId)
        handled = OnLanguageGridChanged(property);
    if (handled)
        SetModified(true);
    return handled;
}

bool CMyPresetAboutPage::OnLanguageGridChanged(CMyPropertyGridProperty *property)
{
    // A property without a parent is a group heading and carries no value of its own.
    if (!property || !property->GetParent())
        return false;
    if (property->GetData() == kLanguageId) {
        m_strLanguage = property->GetValue().toString();
        CMyConfigManager *manager = GetConfigManager();
        const QString configured = manager ? manager->GetUserParam()->Config.Language : QString();
        // Worked out anew at each pick, so going back to the configured language, in whatever
        // case, clears the flag again. Without a configuration manager the comparison is with an
        // empty name.
        SetRestartRequired(m_strLanguage.compare(configured, Qt::CaseInsensitive) != 0);
    }
    return true;
}
