#pragma once

// Qt
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>
// std
#include <optional>

class QKeyEvent;

namespace platform {

class Clock;

// While it lives, the keys the program receives go nowhere until the modal box shown meanwhile
// has been on the screen for kBlindMs, as the window system shows it: counted from its window's
// last expose (mapped, and painted at once), not from its show, which a window manager may map a
// good while later, and in steps. A key the user meant for what they were doing (Escape to leave a tool, Enter)
// must not answer a box they have not seen, by itself or through the box's default or escape
// button; nor does a key held down from then on, repeating. A box that leaves the screen
// (unexposed) and comes back is counted afresh. The mouse answers at once. For the boxes whose
// answer decides what becomes of the user's work. User-interface thread only.
class KeysBeforeABoxIsSeen : public QObject {
public:
    static constexpr int kBlindMs = 500;
    // clock: what the half second is counted on (null: the system clock).
    explicit KeysBeforeABoxIsSeen(Clock *clock = nullptr);
    ~KeysBeforeABoxIsSeen() override;
    KeysBeforeABoxIsSeen(const KeysBeforeABoxIsSeen &) = delete;
    KeysBeforeABoxIsSeen &operator=(const KeysBeforeABoxIsSeen &) = delete;

    // Whether a key pressed now goes nowhere.
    bool IsBlind() const;
    // The box's window was exposed (true: shown anew, its half second starts again) or left the
    // screen; the filter says so from the box's expose events.
    void BoxExposed(bool exposed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyGoesNowhere(const QKeyEvent &key);

    Clock &m_clock;
    QPointer<QWidget> m_box;
    std::optional<qint64> m_seenAt;
    // Keys pressed while blind and not released yet: their repeats go nowhere either.
    QSet<int> m_heldBlind;
};

} // namespace platform
