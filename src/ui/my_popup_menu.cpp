/*
 * Builds a QMenu tree from a MenuSpec, opens it without effects and paints it in the dark look.
 * Fill stores each command's id in its action, and CommandId reads it back from the action that
 * was chosen. Both ways of opening hold a guard that switches Qt's menu effects off and puts them
 * back.
 */
#include "ui/my_popup_menu.h"

// Qt
#include <QApplication>
#include <QPainter>
// Local
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"
#include "ui/my_visual_manager.h"

namespace {

// Turns the menu effects off while one menu opens, then restores them.
class NoMenuAnimation {
public:
    // The effect switches belong to the whole application, so the earlier state is saved here and
    // put back by the destructor, on every way out of the caller's scope.
    NoMenuAnimation()
        : m_animate(QApplication::isEffectEnabled(Qt::UI_AnimateMenu))
        , m_fade(QApplication::isEffectEnabled(Qt::UI_FadeMenu))
    {
        QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
        QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    }
    ~NoMenuAnimation()
    {
        QApplication::setEffectEnabled(Qt::UI_AnimateMenu, m_animate);
        QApplication::setEffectEnabled(Qt::UI_FadeMenu, m_fade);
    }

private:
    bool m_animate;
    bool m_fade;
};

} // namespace

CMyPopupMenu::CMyPopupMenu(QWidget *parent)
    : QMenu(parent)
{
    const CMyGlobalData &look = GetGlobalData();
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgb(CMyVisualManagerWindows7Ex::kMenuFill));
    p.setColor(QPalette::Base, QColor::fromRgb(CMyVisualManagerWindows7Ex::kMenuFill));
    p.setColor(QPalette::WindowText, look.clrWindowText);
    p.setColor(QPalette::Text, look.clrWindowText);
    p.setColor(QPalette::ButtonText, look.clrWindowText);
    p.setColor(QPalette::Highlight, QColor(97, 97, 97));
    p.setColor(QPalette::HighlightedText, look.clrTextHilite);
    p.setColor(QPalette::Disabled, QPalette::WindowText, look.clrGrayedText);
    p.setColor(QPalette::Disabled, QPalette::Text, look.clrGrayedText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, look.clrGrayedText);
    setPalette(p);
    setFont(look.fontRegular.toQFont());
    setSeparatorsCollapsible(false);
}

void CMyPopupMenu::Fill(const MenuSpec &spec)
{
    for (const MenuSpec::Item &item : spec.items) {
        if (item.isSeparator()) {
            addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (item.isSubmenu) {
            auto *sub = new CMyPopupMenu(this);
            sub->setTitle(item.text);
            // Recursion builds the nested levels, with the submenu's items wrapped in a MenuSpec
            // of their own.
            sub->Fill(MenuSpec {item.submenu});
            action = addMenu(sub);
        } else {
            action = addAction(item.text);
            action->setData(item.id);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
        action->setEnabled(item.enabled);
        if (item.isDefault) {
            QFont bold = font();
            bold.setBold(true);
            action->setFont(bold);
        }
    }
}

int CMyPopupMenu::CommandId(const QAction *action)
{
    // An action that opens a submenu gets no id in Fill, so it yields 0 as well.
    if (!action || action->isSeparator() || action->menu())
        return 0;
    return action->data().toInt();
}

void CMyPopupMenu::PopupAt(QPoint global, bool rightAlign)
{
    NoMenuAnimation still;
    // With a size hint 180 pixels wide, a right-aligned menu asked for at x = 1000 opens at x =
    // 820.
    if (rightAlign)
        global.rx() -= sizeHint().width();
    popup(global);
}

QAction *CMyPopupMenu::ExecAt(QPoint global)
{
    // exec() waits for the menu to close, so the effects stay off until then; popup() above
    // returns at once.
    NoMenuAnimation still;
    return exec(global);
}

void CMyPopupMenu::DrawBorder(platform::Graphics &g) const
{
    CMyVisualManagerWindows7Ex::OnDrawMenuBorder(g, rect());
}

void CMyPopupMenu::paintEvent(QPaintEvent *event)
{
    {
        // This painter must end before QMenu opens its own on the same widget, hence the inner
        // scope. The border is drawn last, so that the base class cannot paint over it.
        QPainter painter(this);
        platform::QPainterGraphics g(painter);
        CMyVisualManagerWindows7Ex::OnFillPopupMenuBackground(g, rect());
    }
    QMenu::paintEvent(event);
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    DrawBorder(g);
}
