#pragma once

// Qt
#include <QImage>
#include <QWidget>
// Local
#include "platform/command_target.h"
#include "platform/message.h"

class CUIInstanceBase;

// The window of an image cell while the cell is on its page. A study of thousands of images
// keeps a cell per image (its view state, display buffer and links) but a window only for
// the cells it shows: the cell takes one when it is shown with a size and lets it go when it
// is hidden or emptied (CUIInstanceBase::setVisible, setGeometry).
//
// The window holds no state of its own: painting, size changes, the mouse and gestures go to
// its cell; the wheel and keys go on to the study window as they would from any child.
// Windows let go are kept, a few per study window, for the next cell shown there, so that
// paging through a long series makes no windows. Children of a cell's window (its cine
// toolbar) find the window as their owner: it hands their commands and messages to its cell.
//
// User-interface thread only.
class CellSurface : public QWidget, public platform::CommandTarget, public platform::MessageReceiver {
    Q_OBJECT
public:
    // A window for cell, a child of parent (a top-level window without one), shown.
    static CellSurface *Take(QWidget *parent, CUIInstanceBase *cell);
    // Lets go of the window's cell and hides the window, at once or, where it is kept for
    // another cell, once the events being handled are done unless a cell takes it meanwhile;
    // kept for another cell or deleted later (it may be let go from inside its own event
    // handler).
    static void Release(CellSurface *surface);
    // The cell whose window widget is; null for any other widget.
    static CUIInstanceBase *CellOf(const QObject *widget);
    // Windows kept for reuse, all study windows together.
    static int SpareCount();
    // The back buffers of cells that left a window of parent, for the next cell shown there to
    // paint into when its size is the same: a page step then makes no buffer (a fresh one of a
    // large cell costs the step its page faults, several milliseconds). A few are kept, the
    // oldest going first; a buffer of another size is made anew.
    static void KeepFrame(QWidget *parent, QImage frame);
    static QImage TakeFrame(QWidget *parent, QSize size);

    ~CellSurface() override;
    CUIInstanceBase *Cell() const { return m_cell; }

    bool onCommand(int id) override;
    bool updateCommand(int id, platform::CommandState &state) override;
    qintptr onMessage(const platform::Message &message) override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit CellSurface(QWidget *parent);

    CUIInstanceBase *m_cell = nullptr;
};
