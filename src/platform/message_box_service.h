#pragma once

// Qt
#include <QRect>
#include <QString>
// std
#include <deque>
#include <vector>

class QWidget;

namespace platform {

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
    // An information message about what the user is looking at, shown where it covers least of
    // keepOff (screen pixels: values, and the place the user works at) and answered at once.
    // The base shows it as any information message.
    virtual int notice(const QString &text, QWidget *parent, const std::vector<QRect> &keepOff)
    {
        (void)keepOff;
        return show(text, MB_OK | MB_ICONINFORMATION, parent);
    }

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
        std::vector<QRect> keepOff; // of a notice
    };
    ScriptedMessageBoxService() { install(this); }
    ~ScriptedMessageBoxService() override { install(nullptr); }
    ScriptedMessageBoxService(const ScriptedMessageBoxService &) = delete;
    ScriptedMessageBoxService &operator=(const ScriptedMessageBoxService &) = delete;

    int show(const QString &text, unsigned type, QWidget *parent = nullptr) override;
    int notice(const QString &text, QWidget *parent, const std::vector<QRect> &keepOff) override;

    std::vector<Call> calls;
    std::deque<int> answers; // taken from the front
    int fallback = IDOK;     // when no answer is left
};

} // namespace platform
