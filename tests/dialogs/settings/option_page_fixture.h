#pragma once

// Qt
#include <QTest>
// Local
#include "settings_test_support.h"

namespace settings_test {

// A page shown offscreen with a parent of its own; the page builds its grids on that first show.
// `seed` runs on the page before it is shown.
template<typename Page> struct ShownOptionPage {
    template<typename Seed> explicit ShownOptionPage(Seed seed)
    {
        seed(page);
        parent.resize(1200, 700);
        page.resize(1200, 700);
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    ShownOptionPage()
        : ShownOptionPage([](Page &) {})
    { }

    CMyPropertyGridProperty *row(CMyPropertyGridCtrl *grid, int id) const { return grid->FindItemByData(quintptr(id)); }
    bool pick(CMyPropertyGridCtrl *grid, int id, const QString &text) const
    {
        return editRow(grid, row(grid, id), text);
    }

    QWidget parent;
    Page page {&parent};
};

inline QStringList childNames(const CMyPropertyGridProperty *under)
{
    QStringList out;
    for (int i = 0; under && i < under->GetSubItemsCount(); ++i)
        out << under->GetSubItem(i)->GetName();
    return out;
}

inline QStringList rootNames(const CMyPropertyGridCtrl *grid)
{
    QStringList out;
    for (int i = 0; i < grid->GetPropertyCount(); ++i)
        out << grid->GetProperty(i)->GetName();
    return out;
}

inline QStringList optionList(const CMyPropertyGridProperty *row)
{
    QStringList out;
    for (int i = 0; row && i < row->GetOptionCount(); ++i)
        out << row->GetOption(i);
    return out;
}

inline QString shown(const CMyPropertyGridProperty *row)
{
    return row ? row->FormatProperty() : QStringLiteral("<no row>");
}

} // namespace settings_test
