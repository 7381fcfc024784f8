/*
 * Builds a drop-down colour picker once, in the constructor: a menu with a grid of colour cells
 * and an entry that asks with the colour dialog. Both ways lead to PickColor, which stores the
 * colour through SetColor and then emits the signal. paintEvent reads the stored colour, so a
 * change shows at the next repaint.
 */
#include "ui/my_color_button.h"

// Qt
#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>
// Local
#include "ui/ui_text.h"

namespace {

constexpr int kColumns = 8;
constexpr int kCell = 18;

} // namespace

CMyColorButton::CMyColorButton(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_menu = new QMenu(this);
    auto *grid = new QWidget(m_menu);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    const QList<QColor> colors = PaletteColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto *cell = new QToolButton(grid);
        cell->setObjectName(QStringLiteral("colour%1").arg(i));
        cell->setFixedSize(kCell, kCell);
        cell->setAutoRaise(true);
        cell->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #808080; }")
                                .arg(colors.at(i).name()));
        const QColor color = colors.at(i);
        // A click on a widget inside a QWidgetAction does not close the menu, so the handler
        // closes it before it reports the pick.
        connect(cell, &QToolButton::clicked, this, [this, color] {
            m_menu->close();
            PickColor(color);
        });
        // Filled row by row: entry 10 lands in row 1, column 2.
        layout->addWidget(cell, i / kColumns, i % kColumns);
    }
    auto *action = new QWidgetAction(m_menu);
    action->setDefaultWidget(grid);
    m_menu->addAction(action);
    m_menu->addSeparator();
    QAction *other = m_menu->addAction(TranslateUiText(QStringLiteral("Other...")));
    other->setObjectName(QStringLiteral("other"));
    connect(other, &QAction::triggered, this, &CMyColorButton::pickOther);
    setMenu(m_menu);
}

CMyColorButton::~CMyColorButton() = default;

QList<QColor> CMyColorButton::PaletteColors()
{
    QList<QColor> colors;
    for (int i = 0; i < 48; ++i)
        colors.append(QColorDialog::standardColor(i));
    return colors;
}

void CMyColorButton::SetColor(const QColor &color)
{
    if (!color.isValid())
        return;
    m_color = color.toRgb();
    update();
}

void CMyColorButton::PickColor(const QColor &color)
{
    if (!color.isValid())
        return;
    // Stored before the signal, so a slot that calls GetColor already sees the new colour.
    SetColor(color);
    emit colorChanged(m_color);
}

void CMyColorButton::pickOther()
{
    // A cancelled dialog returns an invalid colour, which leaves the button unchanged and emits
    // nothing.
    const QColor color = QColorDialog::getColor(m_color, this);
    if (color.isValid())
        PickColor(color);
}

void CMyColorButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QPainter p(this);
    // The swatch fills the face left of the menu arrow.
    const QRect swatch = rect().adjusted(4, 4, -16, -4);
    p.fillRect(swatch, m_color);
    // Switched off, the colour still shows, dimmed.
    if (!isEnabled())
        p.fillRect(swatch, QColor(0, 0, 0, 150));
    p.setPen(QColor(128, 128, 128));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the smaller rectangle.
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}
