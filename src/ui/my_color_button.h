#pragma once

// Qt
#include <QColor>
#include <QToolButton>

class QMenu;

// A colour button of the editors: it shows its colour as a swatch; a press opens a grid of
// Qt's standard colours followed by "Other...", which asks with the colour dialog. A colour
// picked there becomes the button's colour and emits colorChanged, even when it is the colour
// already shown (a pick is an answer the editors act on); SetColor changes the colour silently.
// User-interface thread only.
class CMyColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit CMyColorButton(QWidget *parent = nullptr);
    ~CMyColorButton() override;

    void SetColor(const QColor &color);
    QColor GetColor() const { return m_color; }
    // What a pick in the menu does.
    void PickColor(const QColor &color);
    // The colours of the grid, in order.
    static QList<QColor> PaletteColors();
    // The grid's menu (made at construction; owned by the button).
    QMenu *PaletteMenu() const { return m_menu; }

signals:
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void pickOther();

    QColor m_color {255, 255, 255};
    QMenu *m_menu = nullptr;
};
