#pragma once

// Whether the window system's pointer motion reaches the program move by move. Qt folds the
// motion events queued behind one another into the newest (Qt::AA_CompressHighFrequencyEvents),
// which spares a busy program work but loses the path of a quick drag: the program sees its
// press, its last position and its release. A tool that follows the pointer's path asks for
// every motion while it is chosen; the folding comes back once no holder asks for it. The
// decision is the window system's as the events arrive, before any press reaches a widget, so
// it is taken when the tool is chosen, not when its drag begins. User-interface thread only.
namespace platform {

// `holder` (any address that identifies the asker, such as a cell) asks for every motion, or
// no longer does.
void keepEveryPointerMotion(const void *holder, bool keep);
bool keepsEveryPointerMotion();

} // namespace platform
