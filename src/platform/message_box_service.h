#pragma once

// Qt
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
// std
#include <deque>
#include <optional>
#include <vector>

class QKeyEvent;

namespace platform {

class Clock;

// Message-box types and answers, numbered as callers and stored settings know them.
// The low four bits of a type choose the buttons, the next four the icon.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Every message the program shows goes through the one installed service: the toolkit's
// boxes in the program, a plain QMessageBox before the toolkit is installed, a scripted one in
// tests. User-interface thread only.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows text with the buttons and icon of `type` over parent (null: the active window) and
    // returns the id of the answer (IDOK ... IDNO); IDCANCEL when the box was closed.
    virtual int show(const QString &text, unsigned type, QWidget *parent = nullptr) = 0;

    // The installed service, else the QMessageBox one. The caller keeps ownership of what it
    // installs and uninstalls it (null) before destroying it.
    static MessageBoxService &instance();
    static void install(MessageBoxService *service);
};

// The shorthand callers use.
inline int messageBox(const QString &text, unsigned type = MB_OK, QWidget *parent = nullptr)
{
    return MessageBoxService::instance().show(text, type, parent);
}

// A QMessageBox with the buttons and icon of the type; an unknown button set shows OK.
class QtMessageBoxService : public MessageBoxService {
public:
    int show(const QString &text, unsigned type, QWidget *parent = nullptr) override;
};

// Answers from a list instead of asking, and keeps what it was asked; for tests and for tools
// that must not block. Installs itself for its lifetime.
class ScriptedMessageBoxService : public MessageBoxService {
public:
    struct Call {
        QString text;
        unsigned type = 0;
    };
    ScriptedMessageBoxService() { install(this); }
    ~ScriptedMessageBoxService() override { install(nullptr); }
    ScriptedMessageBoxService(const ScriptedMessageBoxService &) = delete;
    ScriptedMessageBoxService &operator=(const ScriptedMessageBoxService &) = delete;

    int show(const QString &text, unsigned type, QWidget *parent = nullptr) override;

    std::vector<Call> calls;
    std::deque<int> answers; // taken from the front
    int fallback = IDOK;     // when no answer is left
};

// While it lives, the keys the program receives go nowhere until the modal box shown meanwhile
// has been on the screen for kBlindMs, as the window system shows it: counted from its window's
// expose (mapped, and painted at once), not from its show, which a window manager may map a good
// while later. A key the user meant for what they were doing (Escape to leave a tool, Enter)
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
    // The box's window came on the screen (true) or left it; the filter says so from the box's
    // expose events.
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
