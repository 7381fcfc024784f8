// The viewer option page on its own (the sheet holds it without showing it): layouts per
// modality, interpolation for all images or per modality, default study views and the viewer's
// own options.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QLineEdit>
#include <QToolButton>
// Local
#include "dialogs/settings/my_preset_viewer_option_page.h"
#include "option_page_fixture.h"
#include "settings_test_support.h"

using namespace settings_test;

namespace {

using Page = CMyPresetViewerOptionPage;

// Three modalities: CT with its counts set, MR with counts outside 1..10, MG as constructed.
void seedThreeModalities(Page &page)
{
    // Counts left unset keep what the constructor gave them. CT sets four of its eight, and the
    // seeded test expects the cine and cross-reference ones to read -1.
    std::vector<_DEFAULT_MODALITY_LAYOUT_> layouts(3);
    layouts[0].Modality = QStringLiteral("CT");
    layouts[0].Row = 2;
    layouts[0].Col = 3;
    layouts[0].SeriesRow = 1;
    layouts[0].SeriesCol = 4;
    layouts[1].Modality = QStringLiteral("MR");
    layouts[1].Row = 40;
    layouts[2].Modality = QStringLiteral("MG");
    _IMAGE_INTERPOLATION_SET_ interpolation;
    // Modes are positions in the list None, Bilinear, Bicubic, so 0 and 2 have names. MG's 5 lies
    // past the end and covers a stored value that no option matches.
    interpolation.Entries = {{QStringLiteral("CT"), 0}, {QStringLiteral("MR"), 2}, {QStringLiteral("MG"), 5}};
    // Called once Entries is complete. The seeded test later reads the MG mode both from Entries
    // and from Lookup, and the two have to agree.
    interpolation.Rebuild();
    _DEFAULT_STUDY_VIEW_MODE_SET_ views;
    // View modes are codes, not list positions: 10 reads as "Series" and 60 as "Mammography". 40
    // has no name, which gives the study views their own unmatched value.
    views.Entries = {{QStringLiteral("CT"), 10}, {QStringLiteral("MR"), 40}, {QStringLiteral("MG"), 60}};
    views.Rebuild();
    _DEFAULT_VIEW_OPTIONS_ viewer;
    // The double-click row offers five actions, indexes 0 to 4, so 7 is deliberately out of range.
    viewer.MouseEventLeftButtonDoubleClick = 7;
    viewer.ViewerWindowCloseOption = 1;
    page.SeedRecords(layouts, interpolation, views, viewer);
}

} // namespace

// No seed is passed here, so the values checked are the ones a page shows before it is given any
// record.
TEST(ViewerOptionPage, FreshPageShowsNoLayoutsAndOnlyTheGlobalInterpolation)
{
    // Declared ahead of the page in each test, so it is destroyed after the page and outlives it.
    Environment env;
    ShownOptionPage<Page> s;
    Page &page = s.page;
    ASSERT_TRUE(page.LayoutGrid());
    EXPECT_EQ(page.LayoutGrid()->objectName(), QStringLiteral("id1102"));
    EXPECT_EQ(page.InterpolationGrid()->objectName(), QStringLiteral("id1105"));
    EXPECT_EQ(page.StudyViewGrid()->objectName(), QStringLiteral("id1104"));
    EXPECT_EQ(page.ViewerGrid()->objectName(), QStringLiteral("id1103"));
    EXPECT_EQ(page.LayoutGrid()->GetPropertyCount(), 0) << "no \"Default Layouts\" while the list is empty";
    // An ASSERT rather than an EXPECT, because the next line dereferences the first root and must
    // not run without one.
    ASSERT_EQ(rootNames(page.InterpolationGrid()), QStringList({"Image Interpolation"}));
    EXPECT_EQ(childNames(page.InterpolationGrid()->GetProperty(0)), QStringList({"Options"}));
    EXPECT_EQ(shown(s.row(page.InterpolationGrid(), 4000)), QStringLiteral("No"));
    EXPECT_EQ(shown(s.row(page.InterpolationGrid(), 4010)), QStringLiteral("Bilinear"));
    // Row 4000 decides whether one mode serves all images. While it says "No", the global mode in
    // row 4010 is shown but cannot be changed.
    EXPECT_FALSE(s.row(page.InterpolationGrid(), 4010)->IsEnabled());
    ASSERT_EQ(rootNames(page.StudyViewGrid()), QStringList({"Default Study View"}));
    // Unlike the layout grid, this grid keeps its root when there are no modalities; the root just
    // has no children.
    EXPECT_EQ(page.StudyViewGrid()->GetProperty(0)->GetSubItemsCount(), 0);
    EXPECT_EQ(rootNames(page.ViewerGrid()),
              QStringList({"Mouse Events", "Study Viewer", "Close Options", "Multiframe Options"}));
    EXPECT_EQ(shown(s.row(page.ViewerGrid(), 1000)), QStringLiteral("Fit image to window"));
    EXPECT_EQ(s.row(page.ViewerGrid(), 1000)->GetOptionCount(), 5);
    EXPECT_EQ(shown(s.row(page.ViewerGrid(), 1100)), QStringLiteral("Window Size"));
    EXPECT_EQ(shown(s.row(page.ViewerGrid(), 1200)), QStringLiteral("Exit"));
    EXPECT_EQ(shown(s.row(page.ViewerGrid(), 1300)), QStringLiteral("10"));
    EXPECT_EQ(shown(s.row(page.ViewerGrid(), 1301)), QStringLiteral("Yes"));
}

TEST(ViewerOptionPage, DefaultFpsIsSteppedNeverTyped)
{
    Environment env;
    ShownOptionPage<Page> s;
    CMyPropertyGridCtrl *grid = s.page.ViewerGrid();
    CMyPropertyGridProperty *fps = s.row(grid, 1300);
    // The row refuses typed text but still opens an editor for its spin arrows, so the value can
    // only move in steps within 1 to 99.
    EXPECT_FALSE(fps->IsAllowEdit());
    EXPECT_EQ(fps->GetSpinMin(), 1);
    EXPECT_EQ(fps->GetSpinMax(), 99);
    // The row is selected and opened for editing first; the in-place editor and its arrow buttons
    // used below belong to that open edit.
    grid->SetCurSel(fps);
    ASSERT_TRUE(grid->EditItem(fps));
    ASSERT_TRUE(fps->GetInPlaceEdit());
    EXPECT_TRUE(fps->GetInPlaceEdit()->isReadOnly());
    QTest::keyClicks(fps->GetInPlaceEdit(), QStringLiteral("55"));
    EXPECT_EQ(fps->GetEditText(), QStringLiteral("10")) << "typing does nothing";
    // The up arrow twice, then Down once.
    QToolButton *up = nullptr;
    // The arrows are told apart by their arrow type. The pointer stays null if no up arrow exists,
    // which the ASSERT after the loop catches before any click.
    for (QToolButton *arrow : fps->GetInPlaceWnd()->findChildren<QToolButton *>())
        if (arrow->arrowType() == Qt::UpArrow)
            up = arrow;
    ASSERT_TRUE(up && up->isEnabled());
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    // The Down key steps too, although the edit is read-only. From 10, two clicks give 12 and this
    // key brings it back to 11.
    QTest::keyClick(fps->GetInPlaceEdit(), Qt::Key_Down);
    // The edit is closed before the record is read, so the check sees the committed value and not
    // the editor's text.
    ASSERT_TRUE(grid->EndEditItem());
    EXPECT_EQ(s.page.GetViewerOptions().DefaultFPS, 11);
    EXPECT_TRUE(s.page.IsModified());
    EXPECT_FALSE(s.page.IsRestartRequired());
}

// One page is used throughout, so the order of steps matters: later checks rely on earlier picks.
// Per-modality rows are numbered in steps of ten in seed order, giving 4020, 4030 and 4040 for the
// interpolation of CT, MR and MG, and 5020, 5030 and 5040 for their study views.
TEST(ViewerOptionPage, SeededModalitiesShowTheirCountsModesAndViews)
{
    Environment env;
    ShownOptionPage<Page> s(seedThreeModalities);
    Page &page = s.page;
    CMyPropertyGridCtrl *layouts = page.LayoutGrid();
    ASSERT_EQ(rootNames(layouts), QStringList({"Default Layouts"}));
    EXPECT_EQ(childNames(layouts->GetProperty(0)), QStringList({"CT", "MR", "MG"}));
    CMyPropertyGridProperty *ct = findRow(layouts, QStringLiteral("CT"));
    EXPECT_EQ(childNames(ct),
              QStringList({"Image Row", "Image Column", "Series Row", "Series Column", "Cine Row", "Cine Column",
                           "Cross-Reference Row", "Cross-Reference Column"}));
    // Reads the eight counts in row order, which must match the label order checked just above:
    // the four seeded values, then four untouched ones.
    QStringList values;
    for (int i = 0; i < ct->GetSubItemsCount(); ++i)
        values << shown(ct->GetSubItem(i));
    EXPECT_EQ(values, QStringList({"2", "3", "1", "4", "-1", "-1", "-1", "-1"}));
    EXPECT_EQ(optionList(ct->GetSubItem(0)), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(shown(findRow(layouts, QStringLiteral("MR"))->GetSubItem(0)), QStringLiteral("40")) << "shown as stored";
    // Child 3 is "Series Column" and MG is the third record, so the edit must arrive in record 2
    // as SeriesCol and nowhere else.
    ASSERT_TRUE(editRow(layouts, findRow(layouts, QStringLiteral("MG"))->GetSubItem(3), QStringLiteral("6")));
    EXPECT_EQ(page.GetModalityLayouts()[2].SeriesCol, 6);
    EXPECT_EQ(page.GetModalityLayouts()[0], GetModalityDefaultLayout(page.GetModalityLayouts(), 0));
    EXPECT_EQ(page.GetModalityLayouts()[1].Row, 40) << "an untouched count stays";

    // Interpolation: the global mode offers no "None"; per modality all three.
    CMyPropertyGridCtrl *interpolation = page.InterpolationGrid();
    // The global list lacks "None", so its positions are one lower than the mode numbers:
    // "Bicubic" is at position 1 here but has to be stored as 2, as checked below.
    EXPECT_EQ(optionList(s.row(interpolation, 4010)), QStringList({"Bilinear", "Bicubic"}));
    EXPECT_EQ(optionList(s.row(interpolation, 4020)), QStringList({"None", "Bilinear", "Bicubic"}));
    EXPECT_EQ(shown(s.row(interpolation, 4030)), QStringLiteral("Bicubic"));
    EXPECT_EQ(shown(s.row(interpolation, 4040)), QString()) << "mode 5 names nothing";
    for (int id : {4020, 4030, 4040})
        EXPECT_TRUE(s.row(interpolation, id)->IsEnabled()) << id;
    // "Yes" swaps which rows can be edited: the global mode opens and every modality's own mode
    // closes.
    ASSERT_TRUE(s.pick(interpolation, 4000, QStringLiteral("Yes")));
    EXPECT_TRUE(s.row(interpolation, 4010)->IsEnabled());
    for (int id : {4020, 4030, 4040})
        EXPECT_FALSE(s.row(interpolation, id)->IsEnabled()) << id;
    ASSERT_TRUE(s.pick(interpolation, 4010, QStringLiteral("Bicubic")));
    EXPECT_EQ(page.GetInterpolation().InterpolationMode, 2);
    // Back to "No" before the MG pick, because the modality rows are disabled while the global
    // mode applies.
    ASSERT_TRUE(s.pick(interpolation, 4000, QStringLiteral("No")));
    EXPECT_FALSE(s.row(interpolation, 4010)->IsEnabled());
    ASSERT_TRUE(s.pick(interpolation, 4040, QStringLiteral("None")));
    EXPECT_EQ(page.GetInterpolation().Entries.back().Mode, 0);
    // The pick must reach the lookup as well as the list; otherwise a reader going by modality
    // would still get the old mode 5.
    EXPECT_EQ(page.GetInterpolation().Lookup.at(QStringLiteral("MG")).Mode, 0);

    // Study views by code: 60 is "Mammography", 40 names nothing, a pick stores the code.
    CMyPropertyGridCtrl *views = page.StudyViewGrid();
    EXPECT_EQ(shown(s.row(views, 5020)), QStringLiteral("Series"));
    EXPECT_EQ(shown(s.row(views, 5030)), QString());
    EXPECT_EQ(shown(s.row(views, 5040)), QStringLiteral("Mammography"));
    EXPECT_EQ(s.row(views, 5040)->GetOptionCount(), 6);
    ASSERT_TRUE(s.pick(views, 5030, QStringLiteral("Full Mouth Xray")));
    // The second entry is MR. Its nameless 40 is replaced by 50, the code of the picked name, not
    // by the name's position in the list.
    EXPECT_EQ(std::next(page.GetStudyViews().Entries.begin())->ViewMode, 50);
    ASSERT_TRUE(s.pick(views, 5040, QStringLiteral("Image")));
    EXPECT_EQ(page.GetStudyViews().Entries.back().ViewMode, 0);

    // The viewer options: a double-click index outside the actions shows nothing until a pick.
    CMyPropertyGridCtrl *viewer = page.ViewerGrid();
    EXPECT_EQ(shown(s.row(viewer, 1000)), QString());
    // Showing an index that has no name must leave the stored 7 alone; only a pick may replace it.
    EXPECT_EQ(page.GetViewerOptions().MouseEventLeftButtonDoubleClick, 7);
    EXPECT_EQ(shown(s.row(viewer, 1200)), QStringLiteral("Hide Window and Close Studies"));
    ASSERT_TRUE(s.pick(viewer, 1000, QStringLiteral("Use fitted size on fixed window")));
    ASSERT_TRUE(s.pick(viewer, 1100, QStringLiteral("Image Size")));
    ASSERT_TRUE(s.pick(viewer, 1200, QStringLiteral("Exit")));
    ASSERT_TRUE(s.pick(viewer, 1301, QStringLiteral("No")));
    const _DEFAULT_VIEW_OPTIONS_ &o = page.GetViewerOptions();
    // These options are stored by position: the fourth action gives 3, "Image Size" gives 1, and
    // "Exit" and "No" give 0.
    EXPECT_EQ(o.MouseEventLeftButtonDoubleClick, 3);
    EXPECT_EQ(o.DisplayZoomRatioBasedOnImage, 1);
    EXPECT_EQ(o.ViewerWindowCloseOption, 0);
    EXPECT_EQ(o.AutomaticPlay, 0);
    EXPECT_TRUE(page.IsModified());
    EXPECT_FALSE(page.IsRestartRequired());
    keepScreenshot(&page, "64-viewer-options.png");
}

// Edits must find their field without relying on the visible label. A page that matched rows by
// their English names would lose these edits once the labels are translated.
TEST(ViewerOptionPage, TranslatedLabelsStillReachTheirCountsAndModes)
{
    Environment env;
    // Loaded before the page is built, so the rows are created with translated names. Only these
    // three labels are in the table; modality and option names stay as they are.
    loadTestLanguage(env.base.path() + QStringLiteral("/tables"),
                     {{QStringLiteral("Series Column"), QStringLiteral("Serienspalte")},
                      {QStringLiteral("Mode"), QStringLiteral("Modus")},
                      {QStringLiteral("View Mode"), QStringLiteral("Ansicht")}});
    ShownOptionPage<Page> s(seedThreeModalities);
    Page &page = s.page;
    CMyPropertyGridProperty *ct = findRow(page.LayoutGrid(), QStringLiteral("CT"));
    ASSERT_EQ(ct->GetSubItem(3)->GetName(), QStringLiteral("Serienspalte"));
    ASSERT_TRUE(editRow(page.LayoutGrid(), ct->GetSubItem(3), QStringLiteral("9")));
    EXPECT_EQ(page.GetModalityLayouts()[0].SeriesCol, 9);
    ASSERT_EQ(s.row(page.InterpolationGrid(), 4020)->GetName(), QStringLiteral("Modus"));
    ASSERT_TRUE(s.pick(page.InterpolationGrid(), 4020, QStringLiteral("Bicubic")));
    EXPECT_EQ(page.GetInterpolation().Entries.front().Mode, 2);
    // "Cine" has no translation in the table, so it is picked by its English name and stored as
    // code 20.
    ASSERT_TRUE(s.pick(page.StudyViewGrid(), 5020, QStringLiteral("Cine")));
    EXPECT_EQ(page.GetStudyViews().Entries.front().ViewMode, 20);
}

// Checks that row numbering holds for long lists. With i up to 499, the last interpolation row is
// 4020 + 4990 = 9010 and the last study view row is 10010. Interpolation ids pass 5020 from the
// hundredth modality on, so an id is only meaningful together with its grid.
TEST(ViewerOptionPage, FiveHundredModalitiesEachGetTheirOwnRows)
{
    Environment env;
    ShownOptionPage<Page> s([](Page &page) {
        std::vector<_DEFAULT_MODALITY_LAYOUT_> layouts;
        _IMAGE_INTERPOLATION_SET_ interpolation;
        _DEFAULT_STUDY_VIEW_MODE_SET_ views;
        for (int i = 0; i < 500; ++i) {
            const QString modality = QStringLiteral("M%1").arg(i);
            _DEFAULT_MODALITY_LAYOUT_ layout;
            layout.Modality = modality;
            layouts.push_back(layout);
            // Every modality starts with the same mode and view, so a pick that lands on the wrong
            // one shows up as a changed neighbour.
            interpolation.Entries.push_back({modality, 1});
            views.Entries.push_back({modality, 30});
        }
        page.SeedRecords(layouts, interpolation, views, _DEFAULT_VIEW_OPTIONS_());
    });
    Page &page = s.page;
    EXPECT_EQ(page.LayoutGrid()->GetProperty(0)->GetSubItemsCount(), 500);
    ASSERT_TRUE(s.row(page.InterpolationGrid(), 4020 + 10 * 499));
    ASSERT_TRUE(s.row(page.StudyViewGrid(), 5020 + 10 * 499));
    // The parent's name proves that the last id belongs to the last modality, not merely that some
    // row carries it.
    EXPECT_EQ(s.row(page.StudyViewGrid(), 5020 + 10 * 499)->GetParent()->GetName(), QStringLiteral("M499"));
    ASSERT_TRUE(s.pick(page.StudyViewGrid(), 5020 + 10 * 499, QStringLiteral("Mammography")));
    EXPECT_EQ(page.GetStudyViews().Entries.back().ViewMode, 60);
    // The first entry still holds 30, so the pick on the last row did not spill over to the other
    // end of the list.
    EXPECT_EQ(page.GetStudyViews().Entries.front().ViewMode, 30);
    ASSERT_TRUE(s.pick(page.InterpolationGrid(), 4000, QStringLiteral("Yes")));
    EXPECT_FALSE(s.row(page.InterpolationGrid(), 4020 + 10 * 499)->IsEnabled()) << "the walk reaches the last";
}
