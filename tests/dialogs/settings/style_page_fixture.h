#pragma once

// Qt
#include <QTest>
// Local
#include "app/my_config_manager.h"
#include "app/user_param.h"
#include "dialogs/settings/my_preset_style_page.h"
#include "dialogs/settings/preset_page_host.h"
#include "settings_test_support.h"

// The style page shown with a parent of its own, fonts of the test's choosing and a host that
// records the calls.
namespace settings_test {

inline _USER_CONFIG_DATA_ &config()
{
    return theConfigManager().GetUserParam()->Config;
}

// Records the calls; the ribbon font goes into the configuration as the application's does.
struct RecordingHost : PresetPageHost {
    bool ApplyRibbonFont(const QString &fontName, float ratio) override
    {
        ribbonCalls.push_back({fontName, ratio});
        config().FontName = fontName;
        config().FontSizeRatio = ratio;
        return true;
    }
    bool ApplyStudyListFont(const _STYLE_INFO_ &style) override
    {
        listCalls.push_back(style);
        return true;
    }
    std::vector<std::pair<QString, float>> ribbonCalls;
    std::vector<_STYLE_INFO_> listCalls;
};

struct ShownStylePage {
    explicit ShownStylePage(QStringList fonts = {"DejaVu Sans", "Liberation Serif", "DejaVu Sans"})
    {
        CMyPresetStylePage::SetFontEnumerator([fonts](QStringList *names) {
            *names = fonts;
            return true;
        });
        parent.resize(1200, 700);
        page.resize(1200, 700);
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    ~ShownStylePage() { CMyPresetStylePage::SetFontEnumerator(nullptr); }

    // The row of the data id in the grid.
    CMyPropertyGridProperty *row(CMyPropertyGridCtrl *grid, int id) const { return grid->FindItemByData(quintptr(id)); }
    bool pick(CMyPropertyGridCtrl *grid, int id, const QString &text) const { return editRow(grid, row(grid, id), text); }
    QStringList names(CMyPropertyGridCtrl *grid, CMyPropertyGridProperty *under = nullptr) const
    {
        QStringList out;
        const int count = under ? under->GetSubItemsCount() : grid->GetPropertyCount();
        for (int i = 0; i < count; ++i)
            out << (under ? under->GetSubItem(i) : grid->GetProperty(i))->GetName();
        return out;
    }

    RecordingHost host;
    QWidget parent;
    CMyPresetStylePage page {&parent, &host};
};

inline QStringList optionsOf(const CMyPropertyGridProperty *row)
{
    QStringList out;
    for (int i = 0; row && i < row->GetOptionCount(); ++i)
        out << row->GetOption(i);
    return out;
}

} // namespace settings_test
