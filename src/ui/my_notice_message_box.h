#pragma once

// Qt
#include <QColor>
#include <QMetaObject>
#include <QSize>
// std
#include <memory>
#include <vector>
// Local
#include "platform/rect.h"
#include "ui/my_wnd.h"

class QWindow;

namespace platform {
class Clock;
class ClockTimer;
} // namespace platform

// The information notice: a borderless, see-through rounded box with the message that slides up
// into the centre of its owner window while it fades in (six positions, 0 to 25 ms apart), stays
// five seconds and goes by itself, or at once on a click on it, when another window of the
// program becomes active, or when the next notice comes. It never takes the focus, nor a click:
// a click on it goes to the window beneath, as if it were not there, and the notice goes. A
// notice given places to keep off (SetKeepOff) stands where it hides least of them instead of
// in the centre. Everything runs on the user-interface thread, timed by the clock given. One
// instance serves the program.
class CMyNoticeMessageBox : public CMyWnd {
    Q_OBJECT
public:
    // The message that hides the box (posted by the box to itself).
    static constexpr int kHideMessage = 0x1789;

    explicit CMyNoticeMessageBox(platform::Clock *clock = nullptr); // null: the system clock
    ~CMyNoticeMessageBox() override;

    // The box is a top-level pop-up; owner is the window it centres on (may be null: the
    // primary screen's work area).
    bool Create(QWidget *owner, int id = 0) override;

    void SetFontName(const QString &face) { m_strFontName = face; }
    QString GetFontName() const { return m_strFontName; }
    // Pixels.
    float GetFontSize() const { return m_fFontSize; }
    void SetFontSize(float size) { m_fFontSize = size; }
    void SetMessageText(const QString &text) { m_strText = text; }
    QString GetMessageText() const { return m_strText; }
    // What the next notice keeps off (screen pixels); the one after it is centred again.
    void SetKeepOff(std::vector<QRect> keepOff) { m_keepOff = std::move(keepOff); }

    // Shows the current text; an empty text shows nothing. A notice still up goes first.
    void ShowNotice();
    void HideNotice();

    bool IsShowing() const { return isVisible(); }
    int Step() const { return m_nStep; }
    int Steps() const { return m_nSteps; }
    int Alpha() const;
    QSize BoxSize() const { return m_sizeBox; }

    // What the box paints at its current step.
    void Draw(platform::Graphics &g) const;

    qintptr onMessage(const platform::Message &message) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Whether the focus going to the window leaves the notice up.
    bool keepsNotice(const QWindow *window) const;
    void placeStep();
    void waitForNextStep();
    platform::Rect ownerRect() const;

    platform::Clock &m_clock;
    QString m_strText;
    QColor m_clrBackground {26, 117, 187};
    QColor m_clrText {255, 255, 255};
    QString m_strFontName = QStringLiteral("Segoe UI");
    float m_fFontSize = 12.0f;
    int m_nShowSeconds = 5;
    QSize m_sizeBox;
    QPoint m_ptPlace; // where the slide ends
    std::vector<QRect> m_keepOff;
    int m_nSteps = 5;
    int m_nStep = 0;
    std::unique_ptr<platform::ClockTimer> m_slideTimer;
    std::unique_ptr<platform::ClockTimer> m_displayTimer;
    QMetaObject::Connection m_focusWatch;
};
