#pragma once

// Local
#include "platform/rect.h"

class CAnno;
class QWidget;

// The in-place editor of a text annotation, as the container drives it. The text class's
// folder supplies it through CAnnoContainer::SetTextEditorFactory; the container owns it from
// BeginTextEdit to EndTextEdit. User-interface thread only.
class AnnoTextEditor {
public:
    virtual ~AnnoTextEditor() = default;
    // The editor's window; null once it has none.
    virtual QWidget *window() const = 0;
    // The value the container keeps when the editor closes (it tells how the user left it).
    virtual int result() const = 0;
    // Writes the typed text into the annotation.
    virtual void commitText() = 0;
    // The text annotation being edited; the container owns it.
    virtual CAnno *annotation() const = 0;
    // The annotation's text is empty (after commitText).
    virtual bool isTextEmpty() const = 0;
    // Moves the window to an empty rectangle, hides and destroys it.
    virtual void closeWindow() = 0;
    // Lays the window over the annotation as the cell shows it, fills it with the annotation's
    // text and shows it with the keyboard focus; false when it cannot (no window, no box).
    virtual bool begin(const platform::Rect &display, const platform::Rect &image) { return false; }
};
