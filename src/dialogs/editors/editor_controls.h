#pragma once

// Qt
#include <QList>
#include <QString>
// Local
#include "dialogs/editors/item_text_checks.h"

class CMyFlatColorButton;
class CMyFlatDialogEx;
class QColor;
class QComboBox;
class QFont;
class QWidget;

// What the list editors build alike: their flat buttons and the limits their openers set.
namespace editorcontrols {

// A flat button of a dialog: its id as object name ("id3") and the translated caption.
CMyFlatColorButton *MakeButton(QWidget *parent, int id, const QString &englishCaption);
// The flat-button colour rule of the editors on the background, with the toolkit's button-text
// colour; the font when one is given.
void ColourButtons(const QList<CMyFlatColorButton *> &buttons, const QColor &background, const QFont *font);
// The limits of the dialog's opener as the text checks take them.
itemtext::Settings SettingsOf(const CMyFlatDialogEx &dialog);
// A drop-down list of the editors: its entries read in the button-text colour (the dialog's
// label colour is too dim for them).
QComboBox *MakeComboBox(QWidget *parent, int id);
// The object name of a control id.
QString IdName(int id);

} // namespace editorcontrols
