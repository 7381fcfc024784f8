/*
 * Connects the viewer frames' list commands to the item editors and opens the text list editor for
 * the study list's search texts. Each path runs alike: a local dialog gets its title and limits
 * from configure, is handed the list and runs modally, and only the result 1 writes the edited
 * list back. The hooks sit in a shared object, so RegisterItemEditors has to run before a frame
 * uses them.
 */
#include "dialogs/editors/item_editors.h"

// Qt
#include <QGuiApplication>
// Local
#include "app/process_objects.h"
#include "app/user_item_lists.h"
#include "dialogs/editors/my_clock_face_item_edit_dlg.h"
#include "dialogs/editors/my_item_edit_dlg.h"
#include "dialogs/editors/my_line_item_edit_dlg.h"
#include "dialogs/editors/my_window_level_preset_edit_dlg.h"
#include "frames/viewer/viewer_frame_hooks.h"

namespace {

// Filled by position in the calls below, so the order of the fields matters:
// {kSearchTextForbidden, 1, 0, 64} asks for at least one item, sets no upper count and allows 64
// characters.
struct Limits {
    QString invalidCharacters;
    int minimum = 0;
    int maximum = 0;
    int length = 0;
};

void configure(CMyFlatDialogEx &dialog, const QString &title, const Limits &limits)
{
    dialog.SetDialogTitle(title);
    dialog.SetInvalidCharacters(limits.invalidCharacters);
    dialog.SetMinItemCount(limits.minimum);
    dialog.SetMaxItemCount(limits.maximum);
    dialog.SetMaxItemLength(limits.length);
    // With equal items refused, the text checks also trim what is typed and compare it without
    // regard to case.
    dialog.SetAllowSameItem(false);
    dialog.SetApplyDefaultFont(true);
}

// The ordered text list editor over a copy of the list; the list takes the edited copy only
// when the editor ends with OK.
bool editTexts(QWidget *parent, const QString &title, const Limits &limits, QStringList &list)
{
    CMyItemEditDlg dialog(parent);
    // The title is translated here, so callers pass the English text.
    configure(dialog, Translate(title), limits);
    dialog.SetItems(list);
    if (dialog.DoModal() != 1)
        return false;
    // Override cursors stack, so each set needs its restore; a return added between the two would
    // leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    list = dialog.GetItems();
    QGuiApplication::restoreOverrideCursor();
    return true;
}

// What the study list's search texts may not hold.
const QString kSearchTextForbidden = QStringLiteral("'\"|");

} // namespace

bool EditModalityList(QWidget *parent, QStringList &modalities)
{
    return editTexts(parent, QStringLiteral("Edit Modality"), {kSearchTextForbidden, 1, 0, 64}, modalities);
}

bool EditSourceAETitleList(QWidget *parent, QStringList &titles)
{
    return editTexts(parent, QStringLiteral("Edit Source AETitle"), {kSearchTextForbidden, 0, 0, 16}, titles);
}

void RegisterItemEditors()
{
    ViewerFrameHooks &hooks = viewerFrameHooks();
    hooks.editMarks = [](QWidget *parent, QStringList &marks) {
        return editTexts(parent, QStringLiteral("Edit Mark"), {QStringLiteral(";"), 1, 100, 16}, marks);
    };
    hooks.editPresets = [](QWidget *parent, _WINDOW_LEVEL_PRESET_LIST_ &presets) {
        CMyWindowLevelPresetEditDlg dialog(parent);
        // A minimum of 0 means no minimum, so the presets may all be deleted.
        configure(dialog, Translate(QStringLiteral("Edit Window Level Presets")), {QStringLiteral("|"), 0, 10, 64});
        dialog.SetPresetList(presets);
        if (dialog.DoModal() != 1)
            return false;
        presets = dialog.GetPresetList();
        return true;
    };
    hooks.editLines = [](QWidget *parent, _USER_FREE_LINE_DATA_ &lines, const QString &title) {
        CMyLineItemEditDlg dialog(parent);
        // The title is used as the frame gives it, without the translation the other editors'
        // titles get here.
        configure(dialog, title, {QStringLiteral(";"), 1, 10, 16});
        dialog.SetFreeLineList(lines);
        if (dialog.DoModal() != 1)
            return false;
        lines = dialog.GetFreeLineList();
        return true;
    };
    hooks.editClockFaces = [](QWidget *parent, _USER_CLOCK_FACE_DATA_ &faces) {
        CMyClockFaceItemEditDlg dialog(parent);
        configure(dialog, Translate(QStringLiteral("Edit Clock Face")), {QStringLiteral(";"), 2, 10, 64});
        dialog.SetClockFaceList(faces);
        if (dialog.DoModal() != 1)
            return false;
        faces = dialog.GetClockFaceList();
        return true;
    };
}
