#pragma once

// Qt
#include <QRect>
// std
#include <vector>
// Local
#include "ui/my_flat_dialog.h"

class CMyFlatColorButton;
class QScrollBar;
namespace platform {
class Clock;
}

// The program's modal message box: a flat dialog whose message area takes the colour of its
// caption ("Error" red, "Warning" amber, "Information" blue, "Confirm" green, in the current
// language), flat buttons of the type's button set and an optional step line across the top
// of the message area. The box answers the id of the button pressed (IDOK ... IDNO); Enter
// answers the focused button, else IDOK; Escape and the close button answer IDCANCEL.
// A message too long for the screen keeps the box inside the work area and scrolls.
// User-interface thread only.
class CMyMessageBox : public CMyFlatDialog {
    Q_OBJECT
public:
    // type: MB_* flags; only the low four bits (the buttons) matter here.
    CMyMessageBox(QWidget *parent, const QString &text, const QString &caption, unsigned type);
    ~CMyMessageBox() override;

    // The screen rect to centre on; empty centres on the parent (else on the primary screen).
    void SetPlacementRect(const QRect &screenRect) { m_rectPlacement = screenRect; }
    void SetProgressStepCount(int count);
    // Repaints at once when the box is shown.
    void SetProgressStep(int step);
    int ProgressStep() const { return m_nStep; }
    int ProgressStepCount() const { return m_nStepCount; }
    CMyFlatColorButton *GetFirstButton() const;
    const std::vector<CMyFlatColorButton *> &Buttons() const { return m_pButtons; }
    QColor MessageColor() const { return m_clrMessage; }
    QString Text() const { return m_strText; }
    // Another message; a box on the screen is sized and placed for it again.
    void SetText(const QString &text);

    struct ButtonSpec {
        const char *text; // English; shown translated
        int id;
    };
    // The button set of a type; an unknown set gives OK alone.
    static std::vector<ButtonSpec> ButtonsFor(unsigned type);
    // The message-area colour of a caption, compared exactly with the translated words.
    static QColor MessageColorFor(const QString &caption);

    // The message area (between the caption and the button band) in client coordinates.
    platform::Rect MessageRect() const;
    void Draw(platform::Graphics &g) const override;
    void DrawCaption(platform::Graphics &g) const override;
    virtual void DrawMessage(platform::Graphics &g, const platform::Rect &area) const;

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The size of the message and buttons, centred on the placement rect or the parent, kept
    // inside the work area.
    void placeBox();
    void layoutControls();
    int textHeight() const;

    unsigned m_nType;
    QString m_strText;
    int m_nStep = 0;
    int m_nStepCount = 0;
    std::vector<CMyFlatColorButton *> m_pButtons; // children
    QRect m_rectPlacement;
    QColor m_clrMessage;
    QColor m_clrText {255, 255, 255};
    QScrollBar *m_scroll = nullptr; // child; shown when the text is taller than its area
};

// Shows a message box that answers defaultCmd by itself once timeoutMs have passed, its step
// line growing one step per second; the countdown runs on `clock`. countdownFormat, when not
// empty, is appended to the text with its "%d" replaced by the whole seconds. answered, when
// given, is set to false when the time-out closed the box. Returns the box's answer.
int TimedMessageBox(unsigned type, const QString &text, const QString &caption, int timeoutMs, int defaultCmd,
                    const QString &countdownFormat, QWidget *parent, const QRect &placement, bool *answered,
                    platform::Clock &clock);
