/*
 * Checks the context menus of image cells on two levels. The first tests call the menu builders
 * with hand-made state and compare command ids level by level, so order and separators count as
 * well. The later ones open images in a ViewerFixture, ask the main frame for a cell's menu and
 * check which menu was chosen, which items are enabled and which screen's frame takes the command.
 */
#include "frames/viewer/image_context_menu.h"

// Qt
#include <QApplication>
#include <QMenu>
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "viewer_fixture.h"

namespace {

// Handed to the builders as their text function. It changes nothing, so the tests can find
// submenus by the very texts the builders use.
QString same(const QString &text)
{
    return text;
}

// Lists one level of a menu: submenus are left out and not entered, and separators stay in as 0.
std::vector<int> ids(const std::vector<MenuSpec::Item> &items)
{
    std::vector<int> out;
    for (const MenuSpec::Item &item : items)
        if (!item.isSubmenu)
            out.push_back(item.id);
    return out;
}

// Searches one level by the text shown and gives null if there is no such submenu. The pointer
// leads into the menu searched, so that menu must outlive it.
const MenuSpec::Item *submenu(const std::vector<MenuSpec::Item> &items, const QString &text)
{
    for (const MenuSpec::Item &item : items)
        if (item.isSubmenu && item.text == text)
            return &item;
    return nullptr;
}

// The annotation is selected from the start, because the selection decides which menu a cell gets.
// The flag puts it in as a shutter instead of an ordinary annotation.
CAnno *addSelected(CAnnoContainer &container, int type, bool shutter = false)
{
    auto annotation = std::make_unique<annotest::TestAnno>(type);
    annotation->AddImagePoint(10, 10);
    annotation->AddImagePoint(40, 40);
    annotation->SetSelected(true);
    return shutter ? container.AddShutter(std::move(annotation)) : container.AddAnnotation(std::move(annotation));
}

} // namespace

// The fixed part of the annotation menu, with 0 for its separators; a type block goes before
// "Properties".
const std::vector<int> kAnnotationMenu
    = {15592, 15594, 0, 15612, 15613, 15614, 0, 15618, 15619, 15620, 0, 15621, 15622, 15623, 15624, 0, 15615};

TEST(ImageContextMenu, TypeBlocksOnlyForOneSelectedAnnotationOfTheirType)
{
    EXPECT_EQ(ids(BuildAnnotationContextMenu({}, same).items), kAnnotationMenu);

    struct Row {
        const char *name;
        AnnotationMenuState state;
        // For type 9 the menu has to end in 15624, 0, 15630, 15631, 0, 15615.
        std::vector<int> block; // ends with its separator
        std::vector<int> checked;
    };
    AnnotationMenuState lineMovedLeft;
    lineMovedLeft.singleType = 250;
    lineMovedLeft.lineFragmentMoved = true;
    AnnotationMenuState spineKept;
    spineKept.singleType = 604;
    spineKept.spineShapeKept = true;
    AnnotationMenuState spineEdited;
    spineEdited.singleType = 604;
    // The two check marks run in opposite directions: 15642 is checked when lineFragmentMoved is
    // true, but 15664 when spineShapeKept is false.
    const Row rows[] = {
        {"curve line", {9}, {15630, 15631, 0}, {}},
        {"line fragment moved left", lineMovedLeft, {15641, 15642, 0}, {15642}},
        {"lasso fragment", {254}, {15660, 15661, 15648, 15649, 0}, {}},
        {"George's line with label", {609}, {15665, 0}, {}},
        {"sagittal alignment, shape kept", spineKept, {15663, 15664, 0}, {}},
        {"sagittal alignment, shape edited", spineEdited, {15663, 15664, 0}, {15664}},
        {"advancement", {201}, {15643, 0}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const MenuSpec menu = BuildAnnotationContextMenu(row.state, same);
        // Copies everything but the closing 15615, which is added again after the block.
        std::vector<int> expected(kAnnotationMenu.begin(), kAnnotationMenu.end() - 1);
        expected.insert(expected.end(), row.block.begin(), row.block.end());
        expected.push_back(15615);
        EXPECT_EQ(ids(menu.items), expected);
        // Goes through the whole menu and not just the block, so a check mark on an item that
        // should have none fails too.
        for (const MenuSpec::Item &item : menu.items)
            EXPECT_EQ(item.checked, std::count(row.checked.begin(), row.checked.end(), item.id) == 1) << item.id;
    }
}

// Stored texts must keep their order and get consecutive ids from 15372 on. In a Qt menu text a
// single & marks the shortcut letter and a tab starts the shortcut column, so the first is doubled
// and the second becomes a space.
TEST(ImageContextMenu, UserItemsKeepTheirIdsAndShowAsStored)
{
    ImageMenuUserItems items;
    for (const char *mark : {"L", "R", "A&P", "Tab\there", "Five"})
        items.marks.append(QString::fromLatin1(mark));
    items.freeLines = {QStringLiteral("Red"), QStringLiteral("Blue")};
    const MenuSpec menu = BuildImageContextMenu(items, same);
    const MenuSpec::Item *text = submenu(menu.items, QStringLiteral("Text"));
    ASSERT_TRUE(text);
    const MenuSpec::Item *marks = submenu(text->submenu, QStringLiteral("Mark"));
    ASSERT_TRUE(marks);
    EXPECT_EQ(ids(marks->submenu), (std::vector<int> {15372, 15373, 15374, 15375, 15376}));
    EXPECT_EQ(marks->submenu[2].text, QStringLiteral("A&&P"));
    EXPECT_EQ(marks->submenu[3].text, QStringLiteral("Tab here"));
    const MenuSpec::Item *basic = submenu(menu.items, QStringLiteral("Basic"));
    ASSERT_TRUE(basic);
    // Each of these submenus has one entry besides the stored ones: two free lines give three ids,
    // and with no curve line stored 15521 remains.
    EXPECT_EQ(ids(submenu(basic->submenu, QStringLiteral("Free Line"))->submenu),
              (std::vector<int> {15501, 15502, 15503}));
    EXPECT_EQ(ids(submenu(basic->submenu, QStringLiteral("Curve Line"))->submenu), (std::vector<int> {15521}));
    // Ids are reserved for 100 marks: the 101st stored one is not offered.
    items.marks.clear();
    for (int i = 0; i < 101; ++i)
        items.marks.append(QString::number(i));
    const MenuSpec many = BuildImageContextMenu(items, same);
    EXPECT_EQ(submenu(submenu(many.items, QStringLiteral("Text"))->submenu, QStringLiteral("Mark"))->submenu.size(),
              100u);
    // Mark i has the id 15372 + i, so the hundredth ends at 15471 and the 101st would take 15472,
    // the command that opens the mark editor.
    EXPECT_FALSE(many.FindItem(15472));
}

// Takes one cell through the kinds and selections that decide its menu. The steps build on each
// other: each starts with the annotations the one before has left in the container.
TEST(ImageContextMenu, RequestsOfCellsAndWhichMenuTheyGet)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    ASSERT_TRUE(container);
    MenuSpec menu;
    CSubFrameViewer *owner = nullptr;

    // A kind that gets no menu is refused, and the cell is forgotten.
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, 0xFF000001, menu, &owner), 1);
    // The accepted request just before has set the context cell and filled the menu, so the checks
    // below show that a refusal clears both.
    EXPECT_EQ(viewer.main->BuildContextMenu(cell, 0xFF000020, menu, &owner), 0);
    EXPECT_EQ(viewer.main->GetContextCell(), nullptr);
    EXPECT_TRUE(menu.IsEmpty());
    EXPECT_EQ(viewer.main->BuildContextMenu(nullptr, 0xFF000001, menu, &owner), 0);

    // No selection: the image menu, with the commands nothing can carry out disabled.
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, 0xFF000001, menu, &owner), 1);
    EXPECT_EQ(owner, viewer.frame(0));
    EXPECT_EQ(viewer.main->GetContextCell(), cell);
    ASSERT_TRUE(menu.FindItem(15310));
    EXPECT_TRUE(menu.FindItem(15310)->enabled);
    EXPECT_TRUE(menu.FindItem(14770)->enabled);
    EXPECT_TRUE(menu.FindItem(15695)->enabled); // "Key Image", the main viewer window's
    EXPECT_FALSE(menu.FindItem(15620)->enabled); // "Paste"

    // One selected shutter: the annotation menu without a type block.
    addSelected(*container, 100, true);
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, 0xFF000001, menu, &owner), 1);
    EXPECT_EQ(ids(menu.items), kAnnotationMenu);
    EXPECT_TRUE(menu.FindItem(15592)->enabled);
    EXPECT_TRUE(menu.FindItem(15612)->enabled);
    EXPECT_FALSE(menu.FindItem(15620)->enabled); // nothing to paste yet
    // Two selected curve lines: still no block.
    container->DeleteAll();
    addSelected(*container, 9);
    addSelected(*container, 9);
    viewer.main->BuildContextMenu(cell, 0xFF000001, menu, &owner);
    EXPECT_EQ(ids(menu.items), kAnnotationMenu);
    // Without this the next line added would be the third one selected, and the menu would still
    // have no type block.
    container->DeleteAll();
    addSelected(*container, 9);
    viewer.main->BuildContextMenu(cell, 0xFF000001, menu, &owner);
    EXPECT_TRUE(menu.FindItem(15630));

    // A cell of another kind without a selection gets nothing, yet the request is taken.
    container->DeleteAll();
    // The cell's own kind is changed along with the argument, so that the two agree, and is put
    // back at the end.
    cell->GetDisplayStatus().kindCode = 0xFF000002;
    EXPECT_EQ(viewer.main->BuildContextMenu(cell, 0xFF000002, menu, &owner), 1);
    EXPECT_TRUE(menu.IsEmpty());
    // Here the cell is kept although the menu is empty, unlike after the refusal with 0.
    EXPECT_EQ(viewer.main->GetContextCell(), cell);
    cell->GetDisplayStatus().kindCode = 0xFF000001;
}

// An image is open on each screen and the menu is asked for on screen 1. The command must go to
// that screen's frame and leave the mouse mode of screen 0 as it was.
TEST(ImageContextMenu, DistanceSelectsTheToolOnTheCellsScreenOnly)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer(2);
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm"), 0));
    CUIInstanceBase *cell = viewer.open(QStringLiteral("MR_small.dcm"), 1);
    ASSERT_TRUE(cell);
    MenuSpec menu;
    CSubFrameViewer *owner = nullptr;
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, &owner), 1);
    ASSERT_EQ(owner, viewer.frame(1));
    // The check below that this is not 14 matters: if screen 0 had been in that mode already, a
    // change there could not be seen.
    const int before = viewer.frame(0)->GetMouseMode();
    EXPECT_TRUE(owner->onCommand(15310));
    EXPECT_EQ(viewer.frame(1)->GetMouseMode(), 14);
    EXPECT_EQ(viewer.frame(0)->GetMouseMode(), before);
    EXPECT_NE(before, 14);

    // Shown at the cursor, the chosen command reaches the frame after the menu closed.
    EXPECT_EQ(viewer.main->OnContextMenuRequest(cell, cell->GetDisplayStatus().kindCode), 1);
    // The request returns with the menu still open, so it is the active popup here.
    QMenu *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(shown);
    QAction *selector = nullptr;
    // Each action carries its command id as data, which finds the item whatever its text is.
    for (QAction *action : shown->actions())
        if (action->data().toInt() == 14700)
            selector = action;
    ASSERT_TRUE(selector);
    selector->trigger();
    shown->close();
    // The command arrives after the menu has closed, so this polls while events run; a single
    // comparison could still read mode 14.
    QTRY_COMPARE(viewer.frame(1)->GetMouseMode(), 0);
}
