#pragma once

// Qt
#include <QColor>
#include <QFont>
#include <QPushButton>
// std
#include <optional>

namespace platform {
class Graphics;
}

// A flat push button in fixed colours with a hover and a pressed face; a disabled button keeps a
// dark rim and dark text. Its text is drawn as given ('&' shows as itself). A click emits
// clicked() as any push button does; GetDlgCtrlID() is the id it was created with.
// Colour setters do not repaint. User-interface thread only.
class CMyFlatColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CMyFlatColorButton(QWidget *parent = nullptr);

    // A visible button with that text as a child of parent.
    bool CreateButton(QWidget *parent, int id, const QString &text);
    int GetDlgCtrlID() const { return m_id; }

    void SetFaceColor(const QColor &color) { m_clrFace = color; }
    void SetHotFaceColor(const QColor &color) { m_clrHotFace = color; }
    void SetTextColor(const QColor &color) { m_clrText = color; }
    void SetBorderColor(const QColor &color) { m_clrBorder = color; }
    QColor FaceColor() const { return m_clrFace; }
    QColor HotFaceColor() const { return m_clrHotFace; }
    QColor TextColor() const { return m_clrText; }
    // A font of the caller's for the text; null keeps the one set before (or the button's own).
    void SetTextFont(const QFont *font);
    bool IsHover() const { return m_bHover; }

    // What the button paints in its current state.
    void Draw(platform::Graphics &g) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_id = 0;
    QColor m_clrFace {222, 223, 236};
    QColor m_clrHotFace {200, 200, 200};
    QColor m_clrText;
    QColor m_clrBorder {250, 196, 88};
    std::optional<QFont> m_textFont;
    bool m_bHover = false;
};

// The colours of a flat button on a dialog's background: face the background, hot face and
// border 24 lighter on each channel (wrapping within 8 bits, so 0xF0 becomes 0x08), text the
// given text colour, or white when the two are less than 1000 apart as 0x00BBGGRR numbers.
struct FlatButtonColors {
    QColor face, hot, border, text;

    static FlatButtonColors on(const QColor &background, const QColor &textColor);
    // Gives them to the button, with the font when one is given (not kept).
    void applyTo(CMyFlatColorButton *button, const QFont *font = nullptr) const;
};
