// The window/level preset editor, shown offscreen and driven with the mouse and keys.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
// Local
#include "dialogs/editors/editor_list_view.h"
#include "dialogs/editors/my_window_level_preset_edit_dlg.h"
#include "editor_test_support.h"
#include "platform/message_box_service.h"
#include "ui/my_flat_color_button.h"

namespace {

_WINDOW_LEVEL_DATA_ preset(const char *modality, const char *title, int width, int center, int shortcut = 0,
                           int intensity = 0, double curvate = 0)
{
    _WINDOW_LEVEL_DATA_ p;
    p.Modality = QString::fromLatin1(modality);
    p.Title = QString::fromLatin1(title);
    p.WindowWidth = width;
    p.WindowCenter = center;
    p.ShortCut = shortcut;
    p.Intensity = intensity;
    p.Curvate = curvate;
    return p;
}

// CT, MR and ct as a configuration may spell them.
_WINDOW_LEVEL_PRESET_LIST_ mixedList()
{
    _WINDOW_LEVEL_PRESET_LIST_ list;
    list.AddUnique(preset("CT", "Brain", 80, 40, 1, 7, 0.5));
    list.AddUnique(preset("MR", "T1", 500, 250));
    list.AddUnique(preset("ct", "Lung", 1500, -600, 4));
    return list;
}

struct ShownPresetEditor {
    explicit ShownPresetEditor(const _WINDOW_LEVEL_PRESET_LIST_ &list)
    {
        d.SetDialogTitle(QStringLiteral("Edit Window Level Presets"));
        d.SetInvalidCharacters(QStringLiteral("|"));
        d.SetMaxItemCount(10);
        d.SetMaxItemLength(64);
        d.SetAllowSameItem(false);
        d.SetApplyDefaultFont(true);
        d.SetPresetList(list);
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    QStringList groups() const
    {
        QStringList out;
        for (int i = 0; i < d.GroupCombo()->count(); ++i)
            out << d.GroupCombo()->itemText(i);
        return out;
    }
    QStringList rows() const
    {
        QStringList out;
        for (int row = 0; row < d.List()->RowCount(); ++row)
            out << QStringLiteral("%1 %2 %3").arg(d.List()->Text(row, 0), d.List()->Text(row, 1), d.List()->Text(row, 2));
        return out;
    }
    void fill(const QString &title, const QString &width, const QString &center)
    {
        d.TitleEdit()->setText(title);
        d.WidthEdit()->setText(width);
        d.CenterEdit()->setText(center);
    }
    void click(int id) { QTest::mouseClick(d.Button(id), Qt::LeftButton); }
    QStringList result() const
    {
        QStringList out;
        for (const _WINDOW_LEVEL_DATA_ &p : d.GetPresetList().Presets)
            out << QStringLiteral("%1 %2 %3 %4").arg(p.Modality, p.Title).arg(p.WindowWidth).arg(p.WindowCenter);
        return out;
    }
    CMyWindowLevelPresetEditDlg d;
};

} // namespace

TEST(WindowLevelPresetEditDlg, GroupsAreTheModalitiesWithoutRegardToCase)
{
    ShownPresetEditor s(mixedList());
    EXPECT_EQ(s.d.windowTitle(), QStringLiteral("Edit Window Level Presets"));
    EXPECT_EQ(s.groups(), QStringList({"CT", "MR"}));
    EXPECT_EQ(s.rows(), QStringList({"Brain 80 40", "Lung 1500 -600"}));
    s.d.GroupCombo()->setCurrentIndex(1);
    EXPECT_EQ(s.rows(), QStringList({"T1 500 250"}));
    // Columns at 0.6, 0.2 and 0.2 of the list's client width.
    EXPECT_EQ(CMyWindowLevelPresetEditDlg::ColumnWidths(400), QList<int>({240, 80, 80}));
    s.d.List()->resize(400 + s.d.List()->width() - s.d.List()->viewport()->width(), 200);
    EXPECT_EQ(s.d.List()->viewport()->width(), 400);
    EXPECT_EQ(s.d.List()->columnWidth(0), 240);
    EXPECT_EQ(s.d.List()->columnWidth(1), 80);
    EXPECT_EQ(s.d.List()->columnWidth(2), 80);
    // The buttons wear the framework's caption colours.
    EXPECT_EQ(s.d.Button(1144)->objectName(), QStringLiteral("id1144"));
    EXPECT_EQ(s.d.Button(1144)->FaceColor(), QColor(51, 51, 51));
    EXPECT_EQ(s.d.Button(1144)->HotFaceColor(), QColor(46, 46, 46));
}

TEST(WindowLevelPresetEditDlg, AddingAPresetChecksEachFieldInTurn)
{
    platform::ScriptedMessageBoxService boxes;
    ShownPresetEditor s(mixedList());
    const struct {
        const char *name;
        const char *title, *width, *center;
        const char *message;
        unsigned icon;
    } refused[] = {
        {"blank title", "  ", "400", "40", "Please check title.", platform::MB_ICONWARNING},
        {"forbidden character", "Bone|Soft", "400", "40", "An item name can't contain any of the following characters:\r\n\t |",
         platform::MB_ICONERROR},
        {"same title in another case", "LUNG", "400", "40", "Do not allow same item.", platform::MB_ICONWARNING},
        {"width 04", "Bone", "04", "40", "Please enter a valid value.", platform::MB_ICONWARNING},
        {"width 0 is no window", "Bone", "0", "40", "Please enter a valid value.", platform::MB_ICONWARNING},
        {"width -5", "Bone", "-5", "40", "Please enter a valid value.", platform::MB_ICONWARNING},
        {"empty centre", "Bone", "400", "", "Please enter a valid value.", platform::MB_ICONWARNING},
        {"centre 4.5", "Bone", "400", "4.5", "Please enter a valid value.", platform::MB_ICONWARNING},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        boxes.calls.clear();
        s.fill(QString::fromLatin1(c.title), QString::fromLatin1(c.width), QString::fromLatin1(c.center));
        s.click(3);
        EXPECT_EQ(s.rows().size(), 2);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, c.icon);
    }
    // The title edit takes 64 characters, the longest title.
    EXPECT_EQ(s.d.TitleEdit()->maxLength(), 64);
    boxes.calls.clear();
    s.fill(QStringLiteral(" Bone "), QStringLiteral(" 400 "), QStringLiteral("-600"));
    s.click(3);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(s.rows(), QStringList({"Brain 80 40", "Lung 1500 -600", "Bone 400 -600"}));
    EXPECT_TRUE(s.d.TitleEdit()->text().isEmpty());
    EXPECT_EQ(s.d.Button(1144)->TextColor(), QColor(255, 0, 0));
    // An added preset is in the working list at once.
    EXPECT_TRUE(s.result().contains(QStringLiteral("CT Bone 400 -600")));

    // The eleventh preset of a group.
    for (int i = 3; i < 10; ++i) {
        s.fill(QStringLiteral("P%1").arg(i), QStringLiteral("100"), QStringLiteral("50"));
        s.click(3);
    }
    ASSERT_EQ(s.rows().size(), 10);
    boxes.calls.clear();
    s.fill(QStringLiteral("P10"), QStringLiteral("100"), QStringLiteral("50"));
    s.click(3);
    EXPECT_EQ(s.rows().size(), 10);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Cannot add anymore."));
}

TEST(WindowLevelPresetEditDlg, EditUpdateAndSaveKeepHiddenFields)
{
    platform::ScriptedMessageBoxService boxes;
    ShownPresetEditor s(mixedList());
    s.click(4);
    EXPECT_EQ(boxes.calls.size(), 1u); // nothing selected
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("No selected item."));
    s.d.List()->SelectRow(0);
    s.click(4);
    EXPECT_TRUE(s.d.IsEditing());
    EXPECT_EQ(s.d.Button(4)->text(), QStringLiteral("Update"));
    EXPECT_EQ(s.d.TitleEdit()->text(), QStringLiteral("Brain"));
    for (QWidget *off : {static_cast<QWidget *>(s.d.GroupCombo()), static_cast<QWidget *>(s.d.List()),
                         static_cast<QWidget *>(s.d.Button(1142)), static_cast<QWidget *>(s.d.Button(1143)),
                         static_cast<QWidget *>(s.d.Button(1144)), static_cast<QWidget *>(s.d.Button(3)),
                         static_cast<QWidget *>(s.d.Button(5))})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    // Another preset's title is refused; the same title with new numbers is taken.
    s.d.TitleEdit()->setText(QStringLiteral("lung"));
    s.click(4);
    EXPECT_TRUE(s.d.IsEditing());
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Do not allow same item."));
    s.fill(QStringLiteral("Brain"), QStringLiteral("90"), QStringLiteral("35"));
    s.click(4);
    EXPECT_FALSE(s.d.IsEditing());
    EXPECT_EQ(s.d.Button(4)->text(), QStringLiteral("Edit"));
    EXPECT_EQ(s.rows(), QStringList({"Brain 90 35", "Lung 1500 -600"}));
    // Only the row changed until Save.
    EXPECT_TRUE(s.result().contains(QStringLiteral("CT Brain 80 40")));
    EXPECT_EQ(s.d.Button(1144)->TextColor(), QColor(255, 0, 0));
    s.click(1144);
    EXPECT_EQ(s.d.Button(1144)->TextColor(), QColor(255, 255, 255));
    // The group's presets stand where its first one stood, under the group's name; the
    // shortcut, intensity and curvature stay with their rows.
    EXPECT_EQ(s.result(), QStringList({"CT Brain 90 35", "CT Lung 1500 -600", "MR T1 500 250"}));
    const _WINDOW_LEVEL_DATA_ &brain = s.d.GetPresetList().Presets.at(0);
    EXPECT_EQ(brain.ShortCut, 1);
    EXPECT_EQ(brain.Intensity, 7);
    EXPECT_EQ(brain.Curvate, 0.5);
    EXPECT_EQ(s.d.GetPresetList().Presets.at(1).ShortCut, 4);
}

TEST(WindowLevelPresetEditDlg, GroupsAddedCopiedAndDeleted)
{
    platform::ScriptedMessageBoxService boxes;
    ShownPresetEditor s(mixedList());
    // A copy of CT takes all its presets, both spellings, after the existing ones.
    QStringList offered;
    editortest::answerAddDialog(QStringLiteral("MG"), QStringLiteral("CT"), &offered);
    s.click(1142);
    EXPECT_EQ(offered, QStringList({"None", "CT", "MR"}));
    EXPECT_EQ(s.groups(), QStringList({"CT", "MR", "MG"}));
    EXPECT_EQ(s.d.GroupCombo()->currentText(), QStringLiteral("MG"));
    EXPECT_EQ(s.rows(), QStringList({"Brain 80 40", "Lung 1500 -600"}));
    EXPECT_EQ(s.result(), QStringList({"CT Brain 80 40", "MR T1 500 250", "ct Lung 1500 -600", "MG Brain 80 40",
                                       "MG Lung 1500 -600"}));
    // A group added with "None" and left empty is not in the result.
    editortest::answerAddDialog(QStringLiteral("US"));
    s.click(1142);
    EXPECT_EQ(s.groups().size(), 4);
    EXPECT_TRUE(s.rows().isEmpty());
    EXPECT_EQ(s.result().size(), 5);
    // A new name equal to a group in another case is refused by the add dialog.
    editortest::answerAddDialog(QStringLiteral("mr"));
    s.click(1142);
    EXPECT_EQ(s.groups().size(), 4);
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Do not allow same alias."));

    // Deleting the MG group removes its presets and shows the entry in its place.
    s.d.GroupCombo()->setCurrentIndex(2);
    s.click(1143);
    EXPECT_EQ(s.groups(), QStringList({"CT", "MR", "US"}));
    EXPECT_EQ(s.d.GroupCombo()->currentText(), QStringLiteral("US"));
    EXPECT_EQ(s.result(), QStringList({"CT Brain 80 40", "MR T1 500 250", "ct Lung 1500 -600"}));
    // With every group gone, nothing can be added, edited or saved.
    for (int i = 0; i < 3; ++i)
        s.click(1143);
    EXPECT_TRUE(s.groups().isEmpty());
    EXPECT_TRUE(s.result().isEmpty());
    for (int id : {3, 4, 1144, 1143})
        EXPECT_FALSE(s.d.Button(id)->isEnabled()) << id;
    EXPECT_TRUE(s.d.Button(1142)->isEnabled());
}

TEST(WindowLevelPresetEditDlg, SaveWithNoRowsEmptiesTheGroupInEverySpelling)
{
    ShownPresetEditor s(mixedList());
    s.d.List()->SelectRow(0);
    s.click(5);
    s.d.List()->SelectRow(0);
    s.click(5);
    EXPECT_TRUE(s.rows().isEmpty());
    EXPECT_TRUE(s.d.Button(1144)->isEnabled());
    s.click(1144);
    // Both CT and ct presets go: the walk matches the group without regard to case.
    EXPECT_EQ(s.result(), QStringList({"MR T1 500 250"}));
    // The group stays offered while the dialog is open, and a preset added to it lands.
    s.fill(QStringLiteral("Bone"), QStringLiteral("2000"), QStringLiteral("500"));
    s.click(3);
    EXPECT_EQ(s.result(), QStringList({"MR T1 500 250", "CT Bone 2000 500"}));
    s.click(1);
    EXPECT_EQ(s.d.result(), 1);
}

TEST(WindowLevelPresetEditDlg, ChangesNotSavedAreDroppedWithAnotherGroup)
{
    ShownPresetEditor s(mixedList());
    s.d.List()->SelectRow(1);
    s.click(5);
    s.d.GroupCombo()->setCurrentIndex(1);
    s.d.GroupCombo()->setCurrentIndex(0);
    EXPECT_EQ(s.rows(), QStringList({"Brain 80 40", "Lung 1500 -600"}));
    // OK while editing ends at once with what was saved.
    s.d.List()->SelectRow(0);
    s.click(4);
    s.d.TitleEdit()->setText(QStringLiteral("Head"));
    s.click(1);
    EXPECT_EQ(s.d.result(), 1);
    EXPECT_EQ(s.result(), QStringList({"CT Brain 80 40", "MR T1 500 250", "ct Lung 1500 -600"}));
}
