#pragma once

// Qt
#include <QStringList>

class QWidget;

// Makes the viewer frames' list commands open the item editors: the marks (15472), the
// window/level presets (14930), the free lines (15512) and the clock faces (17042), each with
// the limits its list keeps; the curve lines' styles have no editor (15532 does nothing). The
// frame hands a copy of its list and assigns it back only when the editor ends with OK. Called
// once at start-up; user-interface thread only.
void RegisterItemEditors();

// The two lists of the study list's search texts (the configuration's Misc.ModalityList and
// Misc.SourceAETitleList) in the ordered list editor: "Edit Modality" keeps at least one
// modality of at most 64 characters, "Edit Source AETitle" any number of titles of at most 16;
// neither takes an apostrophe, a quotation mark or a vertical bar, and both refuse a text
// already in the list (without regard to case). True, and the list replaced by the edited one,
// when the editor ends with OK; nothing is written to a file. The study list offers no search
// box for either list, so nothing opens them from there yet.
bool EditModalityList(QWidget *parent, QStringList &modalities);
bool EditSourceAETitleList(QWidget *parent, QStringList &titles);
