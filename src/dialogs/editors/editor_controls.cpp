/*
 * Builds the flat buttons and drop-down lists that the list editors share, and gathers a dialog's
 * limits into the record the text checks take. Each control gets its object name from its id
 * through IdName, so the number alone finds it among the widgets. Making a button sets no colours;
 * ColourButtons gives them to a whole group afterwards.
 */
#include "dialogs/editors/editor_controls.h"

// Qt
#include <QAbstractItemView>
#include <QComboBox>
// Local
#include "app/process_objects.h"
#include "ui/my_flat_color_button.h"
#include "ui/my_flat_dialog.h"
#include "ui/my_global_data.h"

namespace editorcontrols {

QString IdName(int id)
{
    return QStringLiteral("id%1").arg(id);
}

CMyFlatColorButton *MakeButton(QWidget *parent, int id, const QString &englishCaption)
{
    auto *button = new CMyFlatColorButton(parent);
    button->CreateButton(parent, id, Translate(englishCaption));
    button->setObjectName(IdName(id));
    button->setMinimumSize(72, 24);
    return button;
}

QComboBox *MakeComboBox(QWidget *parent, int id)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(IdName(id));
    combo->setEditable(false);
    // The list pops up as a window of its own, which takes no palette from the dialog.
    QPalette palette = combo->view()->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, GetGlobalData().clrBtnText);
    combo->view()->setPalette(palette);
    return combo;
}

void ColourButtons(const QList<CMyFlatColorButton *> &buttons, const QColor &background, const QFont *font)
{
    // Worked out once for the group, so its buttons cannot differ; a null font is handed on as it
    // is.
    const FlatButtonColors colors = itemtext::EditorButtonColors(background, GetGlobalData().clrBtnText);
    for (CMyFlatColorButton *button : buttons)
        colors.applyTo(button, font);
}

itemtext::Settings SettingsOf(const CMyFlatDialogEx &dialog)
{
    // A snapshot: limits changed on the dialog later do not reach it.
    itemtext::Settings settings;
    settings.invalidCharacters = dialog.GetInvalidCharacters();
    settings.minItemCount = dialog.GetMinItemCount();
    settings.maxItemCount = dialog.GetMaxItemCount();
    settings.maxItemLength = dialog.GetMaxItemLength();
    settings.allowSameItem = dialog.GetAllowSameItem();
    return settings;
}

} // namespace editorcontrols
