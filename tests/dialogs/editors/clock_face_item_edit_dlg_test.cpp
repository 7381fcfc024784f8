// The clock-face editor, shown offscreen and driven with the mouse and keys.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
// Local
#include "dialogs/editors/editor_list_view.h"
#include "dialogs/editors/my_clock_face_item_edit_dlg.h"
#include "editor_test_support.h"
#include "platform/color_ref.h"
#include "platform/message_box_service.h"
#include "ui/my_color_button.h"
#include "ui/my_flat_color_button.h"

namespace {

// Nothing is range checked here: the cast to short keeps values such as 0, 13 or -5 as they are,
// which the damaged configuration test at the end depends on.
_USER_CLOCK_FACE_ATTRIBUTE_ sector(int start, int span, const char *description)
{
    _USER_CLOCK_FACE_ATTRIBUTE_ s;
    s.StartHour = short(start);
    s.HourSpan = short(span);
    s.Description = QString::fromLatin1(description);
    return s;
}

// Two default faces and a third, as the shipped configuration and a user may have them.
_USER_CLOCK_FACE_DATA_ threeFaces()
{
    // Colours are numbers with red in the lowest byte, so 0x00FFFF is yellow and 0x0000FF is red.
    // The third face has no sectors, so a test that works on index 2 starts from an empty list.
    _USER_CLOCK_FACE_DATA_ faces;
    faces.AddFace(QStringLiteral("Lateral View"), 0xFFFFFF, 2, {sector(12, 3, "Left Atrium"), sector(3, 3, "Left Ventricle")});
    faces.AddFace(QStringLiteral("VD View"), 0x00FFFF, 3, {sector(11, 2, "Aortic Arch")});
    faces.AddFace(QStringLiteral("Mine"), 0x0000FF, 4, {});
    return faces;
}

// Holds a visible editor with the limits the tests count on. The limits are set before the faces
// are handed in and the window is shown. A test that expects messages declares its message box
// service first, so the service outlives the dialog.
struct ShownClockFaceEditor {
    explicit ShownClockFaceEditor(const _USER_CLOCK_FACE_DATA_ &faces)
    {
        d.SetDialogTitle(QStringLiteral("Edit Clock Face"));
        d.SetInvalidCharacters(QStringLiteral(";"));
        d.SetMinItemCount(2);
        d.SetMaxItemCount(10);
        d.SetMaxItemLength(64);
        d.SetAllowSameItem(false);
        d.SetApplyDefaultFont(true);
        d.SetClockFaceList(faces);
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    QStringList rows() const
    {
        // Gives one string per row in the form "start-end description". It reads what the list
        // shows, not what is stored, so rows and saved sectors can be compared apart.
        QStringList out;
        for (int row = 0; row < d.List()->RowCount(); ++row)
            out << QStringLiteral("%1-%2 %3").arg(d.List()->Text(row, 0), d.List()->Text(row, 1), d.List()->Text(row, 2));
        return out;
    }
    // Takes the end hour, not a span. The hour boxes list 1 to 12, so hour h sits at index h - 1:
    // 11 to 1 sets indexes 10 and 0. Button 3 then tries to add the row, and the caller checks
    // whether it was accepted.
    void addSector(int start, int end, const QString &description)
    {
        d.StartHourCombo()->setCurrentIndex(start - 1);
        d.EndHourCombo()->setCurrentIndex(end - 1);
        d.DescriptionEdit()->setText(description);
        click(3);
    }
    // Buttons are found by control number: 1 is OK, 3 adds a sector, 4 edits and then updates one,
    // 5 deletes one, 1129 adds a face, 1130 deletes a face and 1131 saves the sectors.
    void click(int id) { QTest::mouseClick(d.Button(id), Qt::LeftButton); }
    // Reads the stored face, which may differ from the rows on screen until Save. A wrong index
    // throws from at() instead of reading past the end.
    const _USER_CLOCK_FACE_PROPERTY_ &face(int i) const { return d.GetClockFaceList().Faces.at(std::size_t(i)); }
    CMyClockFaceItemEditDlg d;
};

} // namespace

TEST(ClockFaceItemEditDlg, SectorsSaveWithSpansAndAlternateOffsets)
{
    platform::ScriptedMessageBoxService boxes;
    ShownClockFaceEditor s(threeFaces());
    EXPECT_EQ(s.d.windowTitle(), QStringLiteral("Edit Clock Face"));
    // The end hour is start plus span, wrapped at 12: 12 + 3 = 15 reads as 3, and 3 + 3 = 6 needs
    // no wrap.
    EXPECT_EQ(s.rows(), QStringList({"12-3 Left Atrium", "3-6 Left Ventricle"}));
    EXPECT_EQ(s.d.List()->columnWidth(0), 30);
    // The two hour columns take 30 pixels each and the description gets what is left of the
    // viewport, hence 60.
    EXPECT_EQ(s.d.List()->columnWidth(2), s.d.List()->viewport()->width() - 60);
    // The hour boxes open on 1 and 2 and don't take the hours of the first row, which are 12 and
    // 3.
    EXPECT_EQ(s.d.StartHourCombo()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(s.d.EndHourCombo()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(s.d.ThicknessEdit()->text(), QStringLiteral("2"));

    s.d.FaceCombo()->setCurrentIndex(2);
    // Neighbouring sectors may share an hour, and the last one, 11 to 1, even overlaps two others.
    // All five are accepted without a message.
    s.addSector(12, 3, QStringLiteral("A"));
    s.addSector(3, 6, QStringLiteral("B"));
    s.addSector(6, 9, QStringLiteral("C"));
    s.addSector(9, 12, QStringLiteral("D"));
    s.addSector(11, 1, QStringLiteral(" E "));
    EXPECT_TRUE(boxes.calls.empty());
    // Red text on Save marks rows that are not stored yet; it turns white again once they are.
    EXPECT_EQ(s.d.Button(1131)->TextColor(), QColor(255, 0, 0));
    s.click(1131);
    EXPECT_EQ(s.d.Button(1131)->TextColor(), QColor(255, 255, 255));
    EXPECT_TRUE(s.d.DescriptionEdit()->text().isEmpty());
    // Taken after Save, because the added rows reach the stored face at that point.
    const auto &sectors = s.face(2).Sectors;
    ASSERT_EQ(sectors.size(), 5u);
    // A span is end minus start, plus 12 when that is negative: 3 - 12 + 12 = 3 and 1 - 11 + 12 =
    // 2. The offsets alternate between 1 and 5 by position in the list, so the fifth sector is
    // back at 1.
    const int spans[] = {3, 3, 3, 3, 2}, offsets[] = {1, 5, 1, 5, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sectors[std::size_t(i)].HourSpan, spans[i]);
        EXPECT_EQ(sectors[std::size_t(i)].ArcWidthOffset, offsets[i]);
    }
    EXPECT_EQ(sectors[4].StartHour, 11);
    // The blanks typed around the description are trimmed before it is stored.
    EXPECT_EQ(sectors[4].Description, QStringLiteral("E"));
    // Shown again, 11 for 2 hours reads 11 to 1.
    s.d.FaceCombo()->setCurrentIndex(0);
    // The detour over face 0 is needed: setting a combo box to the index it already has sends no
    // change signal, so the rows would not be read again from the stored face.
    s.d.FaceCombo()->setCurrentIndex(2);
    EXPECT_EQ(s.rows().last(), QStringLiteral("11-1 E"));
}

TEST(ClockFaceItemEditDlg, SectorChecks)
{
    platform::ScriptedMessageBoxService boxes;
    ShownClockFaceEditor s(threeFaces());
    s.d.FaceCombo()->setCurrentIndex(2);
    // Each case must leave the list empty and raise one message. The semicolon is forbidden
    // because the fixture passes it to SetInvalidCharacters.
    const struct {
        const char *name;
        int start, end;
        const char *description;
        const char *message;
        unsigned icon;
    } refused[] = {
        {"equal hours", 5, 5, "X", "Please check again the start and end time.", platform::MB_ICONWARNING},
        {"blank description", 5, 6, "   ", "Please check description.", platform::MB_ICONWARNING},
        {"forbidden character", 5, 6, "a;b", "An item name can't contain any of the following characters:\r\n\t ;",
         platform::MB_ICONERROR},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that the count of one below belongs to this case alone.
        boxes.calls.clear();
        s.addSector(c.start, c.end, QString::fromLatin1(c.description));
        EXPECT_TRUE(s.rows().isEmpty());
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, QString::fromLatin1(c.message));
        // The mask drops the button bits of the message box type and leaves the icon.
        EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, c.icon);
    }
    EXPECT_EQ(s.d.DescriptionEdit()->maxLength(), 64);
    boxes.calls.clear();
    s.addSector(5, 6, QStringLiteral("X"));
    // The same hours with another description still count as the same item, since the fixture
    // turns SetAllowSameItem off.
    s.addSector(5, 6, QStringLiteral("Y"));
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("The item already existed."));
    // Twelve sectors at most.
    for (int start = 1; start <= 11; ++start)
        if (start != 5)
            s.addSector(start, start % 12 + 1, QStringLiteral("S%1").arg(start));
    // This is the twelfth row: X at 5, ten more from the loop, which skips 5 because X holds it,
    // and this one. The limit of twelve is separate from SetMaxItemCount(10), which limits faces.
    s.addSector(12, 3, QStringLiteral("S12"));
    ASSERT_EQ(s.rows().size(), 12);
    boxes.calls.clear();
    s.addSector(1, 3, QStringLiteral("S13"));
    EXPECT_EQ(s.rows().size(), 12);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Cannot add anymore."));

    // Update to equal hours is taken and saved as the whole dial.
    s.d.List()->SelectRow(0);
    // The first click on button 4 loads the selected row into the boxes and starts editing; the
    // second, at which point it reads "Update", writes the row back.
    s.click(4);
    EXPECT_TRUE(s.d.IsEditing());
    EXPECT_EQ(s.d.Button(4)->text(), QStringLiteral("Update"));
    // While a row is being edited the face can't be switched, but its colour can still be changed.
    EXPECT_FALSE(s.d.FaceCombo()->isEnabled());
    EXPECT_TRUE(s.d.ColorButton()->isEnabled());
    // Index 4 is hour 5, which makes the row 5 to 5. Add refuses equal hours, Update accepts them.
    s.d.EndHourCombo()->setCurrentIndex(4);
    s.click(4);
    EXPECT_FALSE(s.d.IsEditing());
    EXPECT_EQ(s.rows().first(), QStringLiteral("5-5 X"));
    s.click(1131);
    // End minus start is 0 here, and that is stored as 12 hours. The updated row has kept its
    // place at the front.
    EXPECT_EQ(s.face(2).Sectors.front().HourSpan, 12);
}

TEST(ClockFaceItemEditDlg, FacesAddedCopiedAndDeleted)
{
    platform::ScriptedMessageBoxService boxes;
    ShownClockFaceEditor s(threeFaces());
    // The editor opens on face 0. Faces 0 and 1 both refuse deletion, so the count is still 3
    // after two tries.
    s.click(1130);
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Cannot delete default data."));
    EXPECT_EQ(boxes.calls.back().type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
    s.d.FaceCombo()->setCurrentIndex(1);
    s.click(1130);
    EXPECT_EQ(s.d.GetClockFaceList().Faces.size(), 3u);

    // A copy shows the copied sectors, colour and thickness at once.
    editortest::answerAddDialog(QStringLiteral("Copy"), QStringLiteral("VD View"));
    // The answer is arranged before the click, because the click does not return until the add
    // dialog has closed.
    s.click(1129);
    ASSERT_EQ(s.d.GetClockFaceList().Faces.size(), 4u);
    EXPECT_EQ(s.d.FaceCombo()->currentText(), QStringLiteral("Copy"));
    // The copied sector starts at 11 and spans 2 hours, so it reads 11 to 1.
    EXPECT_EQ(s.rows(), QStringList({"11-1 Aortic Arch"}));
    EXPECT_EQ(s.d.ColorButton()->GetColor(), platform::colorFromRef(0x00FFFF));
    EXPECT_EQ(s.d.ThicknessEdit()->text(), QStringLiteral("3"));
    // One with "None" starts empty, white and 2.
    editortest::answerAddDialog(QStringLiteral("Empty"));
    s.click(1129);
    EXPECT_TRUE(s.rows().isEmpty());
    EXPECT_EQ(s.d.ColorButton()->GetColor(), QColor(255, 255, 255));
    EXPECT_EQ(s.d.ThicknessEdit()->text(), QStringLiteral("2"));

    // Deleting a face in the middle shows the one that takes its place; the face the tool was
    // started with follows its entry.
    _USER_CLOCK_FACE_DATA_ list = s.d.GetClockFaceList();
    // The faces are now Lateral View, VD View, Mine, Copy and Empty. Deleting index 2 moves Copy
    // from 3 to 2, and the combo box and the rows must both follow.
    s.d.FaceCombo()->setCurrentIndex(2);
    s.click(1130);
    EXPECT_EQ(s.d.FaceCombo()->currentText(), QStringLiteral("Copy"));
    EXPECT_EQ(s.rows(), QStringList({"11-1 Aortic Arch"}));
    // Deleting the last face shows the one before it.
    s.d.FaceCombo()->setCurrentIndex(3);
    // Empty was at index 3, the end of the list, so the selection falls back to index 2, which is
    // Copy.
    s.click(1130);
    EXPECT_EQ(s.d.FaceCombo()->currentText(), QStringLiteral("Copy"));
    EXPECT_EQ(s.d.GetClockFaceList().Faces.size(), 3u);
}

TEST(ClockFaceItemEditDlg, TheSelectedFaceFollowsItsEntry)
{
    // SelectedIndex is kept apart from the face shown in the combo box. Deleting an entry before
    // it lowers it by one (3 becomes 2), deleting the entry itself gives -1, and deleting a later
    // one leaves it alone. An index of -1 stays -1.
    const struct {
        int selected, deleted, after;
    } cases[] = {{3, 2, 2}, {2, 2, -1}, {1, 2, 1}, {-1, 3, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected);
        _USER_CLOCK_FACE_DATA_ faces = threeFaces();
        // The first two faces refuse deletion, so a fourth gives the cases two entries that can
        // go, at 2 and 3.
        faces.AddFace(QStringLiteral("Fourth"), 0xFFFFFF, 2, {});
        faces.SelectedIndex = c.selected;
        ShownClockFaceEditor s(faces);
        s.d.FaceCombo()->setCurrentIndex(c.deleted);
        s.click(1130);
        EXPECT_EQ(s.d.GetClockFaceList().SelectedIndex, c.after);
    }
}

TEST(ClockFaceItemEditDlg, ColourAndThicknessApplyAtOnce)
{
    ShownClockFaceEditor s(threeFaces());
    s.d.FaceCombo()->setCurrentIndex(2);
    // The thickness is held between 1 and 5, and the box is rewritten to match. The long number
    // does not fit an int and still has to end at 5.
    const struct {
        const char *typed, *shown;
        int thickness;
    } cases[] = {{"0", "1", 1}, {"9", "5", 5}, {"3", "3", 3}, {"99999999999999999999999", "5", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        s.d.ThicknessEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(s.d.ThicknessEdit()->text(), QString::fromLatin1(c.shown));
        // The thickness is in the stored face already, with no click on Save.
        EXPECT_EQ(s.face(2).Thickness, c.thickness);
    }
    // Empty is ignored, and Save then keeps the face's thickness.
    s.d.ThicknessEdit()->clear();
    // The 5 is what the last case above left behind; an empty box must not replace it with 0.
    s.click(1131);
    EXPECT_EQ(s.face(2).Thickness, 5);
    // Letters do not get in.
    QTest::keyClicks(s.d.ThicknessEdit(), QStringLiteral("a2"));
    // Sent as key presses because setText passes by the input filter of a line edit. The box was
    // empty, so the 2 stands alone.
    EXPECT_EQ(s.d.ThicknessEdit()->text(), QStringLiteral("2"));
    s.d.ColorButton()->PickColor(QColor(0, 255, 0));
    EXPECT_EQ(s.face(2).Colour, 0x00FF00u);
    // The picked colour goes to the face being shown; the other faces keep theirs.
    EXPECT_EQ(s.face(0).Colour, 0xFFFFFFu);
    // Save with no rows stores no sectors; OK keeps what Save and the live edits stored.
    s.d.FaceCombo()->setCurrentIndex(0);
    s.d.List()->SelectRow(0);
    s.click(5);
    // Row 0 is selected again because the second sector has moved up into it.
    s.d.List()->SelectRow(0);
    s.click(5);
    s.click(1131);
    EXPECT_TRUE(s.face(0).Sectors.empty());
    s.click(1);
    EXPECT_EQ(s.d.result(), 1);
}

TEST(ClockFaceItemEditDlg, DamagedConfigurationsShowWithoutHarm)
{
    platform::ScriptedMessageBoxService boxes;
    _USER_CLOCK_FACE_DATA_ faces;
    // Start hours wrap onto the dial: 0 becomes 12, 13 becomes 1 and -5 + 12 = 7. Spans wrap too,
    // so 40 counts as 40 - 36 = 4 and the last sector runs from 7 to 11.
    faces.AddFace(QString(200, u'n'), 0xFFFFFF, 0, {sector(0, 3, "zero"), sector(13, 0, ""), sector(-5, 40, "far")});
    for (int i = 1; i < 50; ++i)
        faces.AddFace(QStringLiteral("Face %1").arg(i), 0xFFFFFF, 2, {});
    ShownClockFaceEditor s(faces);
    EXPECT_EQ(s.d.FaceCombo()->count(), 50);
    // The name of 200 characters is cut to 126 in the combo box.
    EXPECT_EQ(s.d.FaceCombo()->itemText(0).size(), 126);
    EXPECT_EQ(s.rows(), QStringList({"12-3 zero", "1-1 ", "7-11 far"}));
    s.d.List()->SelectRow(1);
    s.click(4);
    // The box takes the wrapped hour 1, not the 13 in the record.
    EXPECT_EQ(s.d.StartHourCombo()->currentText(), QStringLiteral("1"));
    s.d.DescriptionEdit()->setText(QStringLiteral("one"));
    s.click(4);
    // Save writes the wrapped values back, so sectors that were not edited are put right as well.
    s.click(1131);
    ASSERT_EQ(s.face(0).Sectors.size(), 3u);
    EXPECT_EQ(s.face(0).Sectors[0].StartHour, 12);
    // A span of 0 shows as 1 to 1, and equal hours are saved as the whole dial.
    EXPECT_EQ(s.face(0).Sectors[1].HourSpan, 12);
    EXPECT_EQ(s.face(0).Sectors[2].StartHour, 7);
    EXPECT_EQ(s.face(0).Sectors[2].HourSpan, 4);
    // Fifty faces are more than ten: no add dialog opens.
    boxes.calls.clear();
    // The limit of ten applies when adding. A longer list that is handed in is still shown whole.
    s.click(1129);
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Cannot add anymore."));
    EXPECT_EQ(s.d.FaceCombo()->count(), 50);
}
