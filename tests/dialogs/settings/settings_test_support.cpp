/*
 * Gives the settings tests a configuration in a folder of their own and ways to drive a property
 * grid. An Environment points the shared configuration manager at its base folder and hands the
 * manager to the pages; its destructor takes back the manager and the language folder. Tests then
 * find a row by name and edit it as a user would.
 */
#include "settings_test_support.h"

// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
// Local
#include "app/multi_language.h"
#include "app/my_config_manager.h"
#include "dialogs/settings/my_preset_about_page.h"

namespace settings_test {

Environment::Environment()
{
    theConfigManager().SetBaseFolder(base.path());
    QDir(base.path()).mkpath(QStringLiteral("Config"));
    CMyPropertyPage::SetConfigManager(&theConfigManager());
}

Environment::~Environment()
{
    CMyPropertyPage::SetConfigManager(nullptr);
    CMyPresetAboutPage::SetLanguageFolder(QString());
}

void keepScreenshot(QWidget *widget, const char *name)
{
    const QString folder = qEnvironmentVariable("ZAVRIX_SETTINGS_SCREENSHOTS");
    // Saves nothing unless the environment variable names a folder.
    if (!folder.isEmpty() && widget)
        widget->grab().save(QDir(folder).filePath(QLatin1String(name)));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void loadTestLanguage(const QString &folder, const std::vector<std::pair<QString, QString>> &texts)
{
    QByteArray table;
    int id = 1;
    for (const auto &[text, translation] : texts) {
        // The first pair becomes section [1] with ID=1, the next [2]. Text and translation are
        // filled in by one call, so a "%3" inside a text is not replaced.
        table += QStringLiteral("[%1]\nID=%1\nTEXT=%2\nTRANS=%3\n\n").arg(id++).arg(text, translation).toUtf8();
    }
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/MultiLanguage_Test.ini"), table));
    theMultiLanguage().SetFolder(folder);
    ASSERT_EQ(theMultiLanguage().Load(QStringLiteral("Test")), 1);
}

namespace {

CMyPropertyGridProperty *findIn(QTreeWidgetItem *item, const QString &name)
{
    // The cast is unchecked: the grid may hold no other kind of item.
    auto *row = static_cast<CMyPropertyGridProperty *>(item);
    if (row->GetName() == name)
        return row;
    // Depth first, so a row's children are searched before its next sibling.
    for (int i = 0; i < item->childCount(); ++i)
        if (CMyPropertyGridProperty *found = findIn(item->child(i), name))
            return found;
    return nullptr;
}

} // namespace

CMyPropertyGridProperty *findRow(CMyPropertyGridCtrl *grid, const QString &name)
{
    if (!grid)
        return nullptr;
    for (int i = 0; i < grid->topLevelItemCount(); ++i)
        if (CMyPropertyGridProperty *found = findIn(grid->topLevelItem(i), name))
            return found;
    return nullptr;
}

bool editRow(CMyPropertyGridCtrl *grid, CMyPropertyGridProperty *row, const QString &text)
{
    if (!grid || !row || !grid->EditItem(row))
        return false;
    row->SetEditText(text);
    // False when the grid refuses the text, as for a value outside its range.
    return grid->EndEditItem();
}

} // namespace settings_test
