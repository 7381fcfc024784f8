#pragma once

// Qt
#include <QByteArray>
#include <QString>

class QMimeData;

// The one item a drag inside the viewer carries: a study window or an image cell, named by its
// id in the LiveWindowRegistry (never by address), with its screen (0..3) and its position (in
// the manager's grid for a study, in the study window's layout for a cell; -1 not placed).
//
// The text is "STUDY:id,screen,position" or "INSTANCE:id,screen,position". Reading is lenient,
// as a drop must never fail on bad text: "STUDY:" wins when both prefixes appear, every
// occurrence of the prefix is dropped, then up to three comma-separated numbers are read like
// atoi (leading blanks skipped, reading stops at the first non-digit, out-of-range values are
// clamped); a missing number reads 0. Text with neither prefix is no item.
struct DragItem {
    enum class Kind { None, Study, Instance };

    Kind kind = Kind::None;
    int id = 0;
    int screen = 0;
    int position = 0;

    bool isValid() const { return kind != Kind::None; }
    QString toText() const;
    static DragItem parse(const QString &text);

    // The private MIME type the viewer's drags use.
    static QString mimeType();
    // A random token made once per run: only drags this process started carry it, so a drag
    // from another program, or a stale one, is refused even when it imitates the text.
    static QByteArray runToken();
    // Data for a drag: the token, a line break, the text, under the private type only.
    QMimeData *toMimeData() const;
    // The item of drag data; no item for foreign data, another type or a wrong token.
    static DragItem fromMimeData(const QMimeData *data);
};
