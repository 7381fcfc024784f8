#pragma once

// std
#include <memory>
// Qt
#include <QPlainTextEdit>
#include <QPointer>
// Local
#include "anno/core/anno_text_editor.h"

class CAnnoContainer;
class CAnnoText;

// The in-place editor of a text annotation: a child of the image cell laid over the text's box,
// which wraps and scrolls inside the box with no scroll bars, no context menu and a one-pixel
// border. The box grows across as the lines typed need, within the cell, so that they break at
// words as the note is shown afterwards (a box opened by a click holds a few letters), and down
// with the text, as far as the cell shows, so that every line typed stays in view. ";" and "|"
// are refused by character (typed or pasted: they would split the record) with a beep; typing
// stops once the text holds more than MaxLength characters, and no change
// leaves more than MaxLength + 1 UTF-16 units or a split surrogate pair. The caret stays where
// the user typed. Escape ends the edit 50 ms later and keeps the text. Window shortcuts never
// see the keys typed here.
//
// The container owns the edit through CAnnoEditSession (its AnnoTextEditor); the cell owns the
// window. When the cell goes first, the window ends the edit on its way out, so the typed text
// reaches the annotation.
class CAnnoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int MaxLength = 128;

    CAnnoEdit(QWidget *parent, CAnnoContainer *container, CAnnoText *text);
    ~CAnnoEdit() override;

    // 1 once Escape has ended the edit.
    int GetEscapeFlag() const { return m_escape; }
    // The window's text into the annotation.
    void CommitText();
    // Lays the window over the box, fills it and shows it with the focus.
    bool BeginEdit(const platform::Rect &display, const platform::Rect &image);
    // Forgets the container and the annotation (the edit has ended).
    void Detach();
    // The font of trunc(size x scale) tenths of a point in the face (DejaVu Sans when missing).
    void SetEditFont(int tenths, const QString &face);
    CAnnoText *GetAnnotation() const { return m_text; }
    // The window is being destroyed with its cell.
    bool IsDying() const { return m_dying; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void filterChange(int position, int removed, int added);
    // The box laid over the text, grown across to the lines typed and down to the lines they
    // take at that width, within the cell.
    void fitToText();

    QRect m_box; // the box as laid over the text, before it grew

    CAnnoContainer *m_container;
    CAnnoText *m_text;
    int m_escape = 0;
    bool m_filtering = false;
    bool m_dying = false;
};

// The container's handle on one edit (AnnoTextEditor).
class CAnnoEditSession : public AnnoTextEditor {
public:
    CAnnoEditSession(QWidget *parent, CAnnoContainer &container, CAnnoText *text);
    ~CAnnoEditSession() override;

    QWidget *window() const override { return m_edit; }
    int result() const override;
    void commitText() override;
    CAnno *annotation() const override;
    bool isTextEmpty() const override;
    void closeWindow() override;
    bool begin(const platform::Rect &display, const platform::Rect &image) override;

private:
    QPointer<CAnnoEdit> m_edit;
    CAnnoText *m_text;
};

// Makes the container open CAnnoEdit for text annotations (CAnnoContainer::SetTextEditorFactory).
void InstallAnnoTextEditor();
