// The list commands of real viewer frames open the real editors, with the limits of each list,
// and what OK hands back reaches every frame's menus at once; nothing is written to a file.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "app/multi_language.h"
#include "app/process_objects.h"
#include "config_test_support.h"
#include "dialogs/editors/editor_list_view.h"
#include "dialogs/editors/item_editors.h"
#include "dialogs/editors/my_clock_face_item_edit_dlg.h"
#include "dialogs/editors/my_item_edit_dlg.h"
#include "dialogs/editors/my_line_item_edit_dlg.h"
#include "dialogs/editors/my_window_level_preset_edit_dlg.h"
#include "editor_test_support.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "platform/message_box_service.h"
#include "ui/my_flat_color_button.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/ribbon_element.h"
#include "viewer_fixture.h"

using editortest::whenModal;

namespace {

// The limits an editor is expected to carry for one list. A maximum of 0 sets no cap: the modality
// and AE title editors have it and still accept new rows.
struct Limits {
    const char *title;
    const char *forbidden;
    int minimum, maximum, length;
};

void expectLimits(const CMyFlatDialogEx &d, const Limits &l)
{
    EXPECT_EQ(d.GetDialogTitle(), QString::fromLatin1(l.title));
    // The two titles agree as long as no translation is loaded; the last test in this file loads
    // one and looks at the window title.
    EXPECT_EQ(d.windowTitle(), QString::fromLatin1(l.title));
    EXPECT_EQ(d.GetInvalidCharacters(), QString::fromLatin1(l.forbidden));
    EXPECT_EQ(d.GetMinItemCount(), l.minimum);
    EXPECT_EQ(d.GetMaxItemCount(), l.maximum);
    EXPECT_EQ(d.GetMaxItemLength(), l.length);
    EXPECT_FALSE(d.GetAllowSameItem());
    EXPECT_TRUE(d.GetApplyDefaultFont());
}

// Every file below the folder with a digest of its bytes.
std::map<QString, QByteArray> digests(const QString &folder)
{
    // Keyed by path, so comparing two of these maps finds added and removed files as well as
    // changed bytes. Hidden files count too.
    std::map<QString, QByteArray> out;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            out[path] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

QStringList menuTexts(const CSubFrameViewer *frame, int id)
{
    QStringList out;
    CMyRibbonBaseElement *button = frame->GetRibbonBar()->FindByID(id, true, true);
    // An id without a button gives an empty list instead of a null access, so a wrong id ends as a
    // failed comparison with readable output.
    for (CMyRibbonBaseElement *item : button ? button->GetSubItems() : std::vector<CMyRibbonBaseElement *>())
        out << item->GetText();
    return out;
}

void click(CMyFlatColorButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// The viewer with its configuration read from a folder that also holds user copies.
struct OpenerFixture {
    OpenerFixture()
    {
        // The files have to be in the folder before loadBoth reads them, and the digests are taken
        // last in this constructor so that the fixture's own writes are not counted as changes.
        folder.copyRepositoryConfig();
        folder.writeUserCopy(QStringLiteral("misc.ini"), QByteArray());
        viewer.config = folder.loadBoth();
        viewer.config.Config.WindowLevelPresets.CurrentModality = QStringLiteral("MG");
        // The hooks are shared by the whole process, so they are kept before RegisterItemEditors
        // changes them. The destructor body puts them back before the members, the viewer among
        // them, are destroyed.
        saved = viewerFrameHooks();
        RegisterItemEditors();
        // Both frames build their menus from the configuration as just loaded, which gives the
        // tests a known starting state.
        for (int screen = 0; screen < 2; ++screen)
            viewer.frame(screen)->RefreshCommandStates();
        before = digests(folder.base());
    }
    ~OpenerFixture() { viewerFrameHooks() = saved; }
    // Lets queued events run, then refreshes frame 1, the one the tests read menus from while the
    // commands go to frame 0.
    void settle()
    {
        QCoreApplication::processEvents();
        viewer.frame(1)->RefreshCommandStates();
    }
    // Members are created in this order: message boxes are recorded before a viewer exists, and
    // the folder is there before the constructor body fills it. The viewer goes away before either
    // of them.
    platform::ScriptedMessageBoxService boxes;
    ConfigFolderFixture folder;
    ViewerFixture viewer {2};
    ViewerFrameHooks saved;
    std::map<QString, QByteArray> before;
};

} // namespace

TEST(EditorOpeners, OkHandsTheEditedListsToEveryFrameAndWritesNothing)
{
    OpenerFixture f;
    // With no files in the map, the comparison at the end would pass whatever was written.
    ASSERT_FALSE(f.before.empty());
    // A reference, so the checks below see the lists as each OK leaves them.
    const _USER_PARAM_ &config = f.viewer.config;
    EXPECT_EQ(menuTexts(f.viewer.frame(1), 14760), QStringList({"Edit"}));

    // Window/level presets: a group MG with a preset Dense.
    bool ran = false;
    // The answer has to be queued before the command, because onCommand does not return until the
    // modal dialog closes. The flag shows that the dialog really came up; without it a command
    // that opened nothing would skip every check inside the lambda.
    whenModal<CMyWindowLevelPresetEditDlg>([&](CMyWindowLevelPresetEditDlg &d) {
        ran = true;
        expectLimits(d, {"Edit Window Level Presets", "|", 0, 10, 64});
        // Queued before the click for the same reason: button 1142 opens a second modal dialog,
        // and the click returns only when that one is closed.
        editortest::answerAddDialog(QStringLiteral("MG"));
        click(d.Button(1142));
        d.TitleEdit()->setText(QStringLiteral("Dense"));
        d.WidthEdit()->setText(QStringLiteral("4000"));
        d.CenterEdit()->setText(QStringLiteral("2000"));
        // Button 3 adds the preset from the three fields, so they are filled first; button 1
        // confirms the dialog.
        click(d.Button(3));
        click(d.Button(1));
    });
    EXPECT_TRUE(f.viewer.frame(0)->onCommand(14930));
    EXPECT_TRUE(ran);
    f.settle();
    EXPECT_EQ(config.Config.WindowLevelPresets.CurrentModality, QStringLiteral("MG"));
    // The entry is put together from group, title, width and center, and stands before "Edit". The
    // group is shown because the current modality is MG.
    EXPECT_EQ(menuTexts(f.viewer.frame(1), 14760), QStringList({"[1] MG - Dense (W:4000 L:2000)", "Edit"}));

    // Marks: one renamed.
    ran = false;
    whenModal<CMyItemEditDlg>([&](CMyItemEditDlg &d) {
        ran = true;
        expectLimits(d, {"Edit Mark", ";", 1, 100, 16});
        ASSERT_GT(d.List()->RowCount(), 0);
        d.List()->StartEdit(0);
        d.List()->Editor()->setText(QStringLiteral("Left"));
        // Escape goes to the in-place editor, not to the dialog. It ends the editing with the text
        // kept, as the renamed mark below shows, and the dialog stays open for OK.
        QTest::keyClick(d.List()->Editor(), Qt::Key_Escape);
        click(d.Button(1));
    });
    // Cleared so that the count below covers this command alone.
    f.boxes.calls.clear();
    EXPECT_TRUE(f.viewer.frame(0)->onCommand(15472));
    EXPECT_TRUE(ran);
    EXPECT_EQ(config.Config.Misc.UserMarks.value(0), QStringLiteral("Left"));
    // No settle() in between: the menu of the other frame must be up to date as soon as the
    // command returns.
    EXPECT_TRUE(menuTexts(f.viewer.frame(1), 15370).contains(QStringLiteral("Left")));
    ASSERT_EQ(f.boxes.calls.size(), 1u);
    EXPECT_EQ(f.boxes.calls[0].text, QStringLiteral("Update Complete"));

    // Free lines: the second moved up.
    const QString second = config.Config.Misc.UserFreeLines.Entries.at(1).Name;
    ran = false;
    whenModal<CMyLineItemEditDlg>([&](CMyLineItemEditDlg &d) {
        ran = true;
        expectLimits(d, {"Edit Free Line", ";", 1, 10, 16});
        d.List()->SelectRow(1);
        // Button 7 moves the selected row up by one, so the entry from index 1 must end at index
        // 0.
        click(d.Button(7));
        click(d.Button(1));
    });
    EXPECT_TRUE(f.viewer.frame(0)->onCommand(15512));
    EXPECT_TRUE(ran);
    EXPECT_EQ(config.Config.Misc.UserFreeLines.Entries.at(0).Name, second);
    // value() gives an empty string for an index the menu does not have, so a short menu fails the
    // comparison instead of asserting.
    EXPECT_EQ(menuTexts(f.viewer.frame(1), 15500).value(1), second);

    // Curve lines: their styles have no editor. Their "Edit" opens nothing (an editor that
    // opened would be cancelled here) and changes nothing, and their menu does not offer it.
    ran = false;
    whenModal<CMyLineItemEditDlg>([&](CMyLineItemEditDlg &d) {
        ran = true;
        click(d.Button(2));
    });
    const QStringList curveMenu = menuTexts(f.viewer.frame(1), 15520);
    const auto curveLines = config.Config.Misc.UserCurveLines.Entries.size();
    f.boxes.calls.clear();
    EXPECT_TRUE(f.viewer.frame(0)->onCommand(15532)); // the frame takes every id of its range
    EXPECT_FALSE(ran);
    EXPECT_EQ(config.Config.Misc.UserCurveLines.Entries.size(), curveLines);
    EXPECT_TRUE(f.boxes.calls.empty());
    EXPECT_EQ(menuTexts(f.viewer.frame(1), 15520), curveMenu);
    EXPECT_FALSE(curveMenu.contains(QStringLiteral("Edit")));
    EXPECT_TRUE(menuTexts(f.viewer.frame(1), 15500).contains(QStringLiteral("Edit")));

    // Clock faces: a copy of the first.
    ran = false;
    whenModal<CMyClockFaceItemEditDlg>([&](CMyClockFaceItemEditDlg &d) {
        ran = true;
        expectLimits(d, {"Edit Clock Face", ";", 2, 10, 64});
        // The first face is named as the copy source in place of the default "None", which is why
        // the new face at the end of the list must have the same sectors as the one at the front.
        editortest::answerAddDialog(QStringLiteral("Cardiac"), d.FaceCombo()->itemText(0));
        click(d.Button(1129));
        click(d.Button(1));
    });
    EXPECT_TRUE(f.viewer.frame(0)->onCommand(17042));
    EXPECT_TRUE(ran);
    EXPECT_EQ(config.Config.Misc.UserClockFaces.Faces.back().Name, QStringLiteral("Cardiac"));
    EXPECT_EQ(config.Config.Misc.UserClockFaces.Faces.back().Sectors, config.Config.Misc.UserClockFaces.Faces.front().Sectors);
    EXPECT_TRUE(menuTexts(f.viewer.frame(1), 17030).contains(QStringLiteral("Cardiac")));

    // The lists changed in memory only: after four confirmed edits each file has the bytes it had
    // at the start.
    EXPECT_EQ(digests(f.folder.base()), f.before);
}

TEST(EditorOpeners, CancelChangesNothing)
{
    OpenerFixture f;
    // A full copy this time, not a reference, since it has to keep the values from before the
    // dialogs.
    const _USER_PARAM_ before = f.viewer.config;
    const QStringList marks = menuTexts(f.viewer.frame(1), 15370);
    whenModal<CMyWindowLevelPresetEditDlg>([](CMyWindowLevelPresetEditDlg &d) {
        // Buttons 5 and 1144 work on the lists inside the dialog. Leaving by button 2 must throw
        // that work away, so the dialog can't be editing the live configuration.
        d.GroupCombo()->setCurrentIndex(0);
        d.List()->SelectRow(0);
        click(d.Button(5));
        click(d.Button(1144));
        click(d.Button(2));
    });
    f.viewer.frame(0)->onCommand(14930);
    whenModal<CMyItemEditDlg>([](CMyItemEditDlg &d) {
        d.List()->SelectRow(0);
        click(d.Button(5));
        // Escape sent to the dialog itself must count as Cancel, unlike Escape in an open in-place
        // editor, which only ends the editing.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    f.viewer.frame(0)->onCommand(15472);
    whenModal<CMyLineItemEditDlg>([](CMyLineItemEditDlg &d) {
        d.List()->SelectRow(1);
        click(d.Button(5));
        click(d.Button(2));
    });
    f.viewer.frame(0)->onCommand(15512);
    whenModal<CMyClockFaceItemEditDlg>([](CMyClockFaceItemEditDlg &d) {
        d.ThicknessEdit()->setText(QStringLiteral("5"));
        click(d.Button(2));
    });
    f.viewer.frame(0)->onCommand(17042);
    f.settle();
    EXPECT_TRUE(f.viewer.config.Config.WindowLevelPresets == before.Config.WindowLevelPresets);
    EXPECT_EQ(f.viewer.config.Config.Misc.UserMarks, before.Config.Misc.UserMarks);
    EXPECT_TRUE(f.viewer.config.Config.Misc.UserFreeLines == before.Config.Misc.UserFreeLines);
    EXPECT_TRUE(f.viewer.config.Config.Misc.UserClockFaces == before.Config.Misc.UserClockFaces);
    EXPECT_EQ(menuTexts(f.viewer.frame(1), 15370), marks);
    // A cancelled edit of the marks must not report "Update Complete" either.
    EXPECT_TRUE(f.boxes.calls.empty());
    EXPECT_EQ(digests(f.folder.base()), f.before);
}

TEST(EditorOpeners, TheStudyListsModalityAndSourceAETitleLists)
{
    platform::ScriptedMessageBoxService boxes;
    // Adds one row as a user would. A failing ASSERT_TRUE leaves only this lambda, so the caller
    // goes on to press OK and the modal dialog still closes.
    const auto typeNewRow = [](CMyItemEditDlg &d, const QString &text) {
        // The in-place editor ends when its window loses focus: the dialog must be the active one,
        // as it is for a user, also when this test runs alone.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 5000));
        click(d.Button(3));
        // The new row's editor opens from the event loop; a busy machine may take a while to get there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.List()->Editor() != nullptr; }, 5000));
        d.List()->Editor()->setText(text);
        QTest::keyClick(d.List()->Editor(), Qt::Key_Return);
    };

    // Modalities: a second MR in another case is refused, a new one taken.
    QStringList modalities = {QStringLiteral("CT"), QStringLiteral("MR")};
    bool ran = false;
    whenModal<CMyItemEditDlg>([&](CMyItemEditDlg &d) {
        ran = true;
        expectLimits(d, {"Edit Modality", "'\"|", 1, 0, 64});
        // "mr" equals "MR" when case is ignored, so the row is refused with one message, and the
        // dialog stays usable for the next row.
        typeNewRow(d, QStringLiteral("mr"));
        typeNewRow(d, QStringLiteral("US"));
        click(d.Button(1));
    });
    // The list is edited in place, and the return value tells whether it was confirmed.
    EXPECT_TRUE(EditModalityList(nullptr, modalities));
    EXPECT_TRUE(ran);
    EXPECT_EQ(modalities, QStringList({"CT", "MR", "US"}));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Do not allow same item."));

    // Source AE titles: none needed; a title with a quotation mark is refused.
    QStringList titles;
    ran = false;
    boxes.calls.clear();
    whenModal<CMyItemEditDlg>([&](CMyItemEditDlg &d) {
        ran = true;
        // A minimum of 0 lets the editor open on the empty list and be confirmed.
        expectLimits(d, {"Edit Source AETitle", "'\"|", 0, 0, 16});
        // The quotation mark is one of the forbidden characters. The refused row leaves nothing
        // behind: the result holds only the second title.
        typeNewRow(d, QStringLiteral("STORE\"SCP"));
        typeNewRow(d, QStringLiteral("STORESCP"));
        click(d.Button(1));
    });
    EXPECT_TRUE(EditSourceAETitleList(nullptr, titles));
    EXPECT_TRUE(ran);
    EXPECT_EQ(titles, QStringList({"STORESCP"}));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("An item name can't contain")));

    // Cancel keeps the list as it was.
    whenModal<CMyItemEditDlg>([](CMyItemEditDlg &d) {
        d.List()->SelectRow(0);
        click(d.Button(5));
        click(d.Button(2));
    });
    EXPECT_FALSE(EditSourceAETitleList(nullptr, titles));
    EXPECT_EQ(titles, QStringList({"STORESCP"}));

    // The titles pass through the language table.
    const ProcessObjectsScope objects;
    QTemporaryDir dir;
    QFile table(dir.filePath(QStringLiteral("MultiLanguage_Deutsch.ini")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // Each section maps an English title to its translation. The file is closed before Load so
    // that the buffered text is on disk when it is read.
    table.write("[1]\nID=1\nTEXT=Edit Modality\nTRANS=Modalitaeten bearbeiten\n"
                "[2]\nID=2\nTEXT=Edit Source AETitle\nTRANS=Quell-AE-Titel bearbeiten\n");
    table.close();
    theMultiLanguage().SetFolder(dir.path());
    ASSERT_EQ(theMultiLanguage().Load(QStringLiteral("Deutsch")), 1);
    QStringList shown;
    // Notes the title the user would see and cancels, so the two lists stay as they are. It is
    // queued anew for each dialog, since one call answers only one.
    const auto cancelNoting = [&](CMyItemEditDlg &d) {
        shown << d.windowTitle();
        click(d.Button(2));
    };
    whenModal<CMyItemEditDlg>(cancelNoting);
    EditModalityList(nullptr, modalities);
    whenModal<CMyItemEditDlg>(cancelNoting);
    EditSourceAETitleList(nullptr, titles);
    EXPECT_EQ(shown, QStringList({"Modalitaeten bearbeiten", "Quell-AE-Titel bearbeiten"}));
}
