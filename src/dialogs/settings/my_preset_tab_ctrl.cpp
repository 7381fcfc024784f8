/*
 * Routes left clicks and the left and right arrow keys to SetActiveTab and ignores the wheel.
 * QTabBar's own handlers would move the highlight before the sheet has answered, so they get only
 * the other buttons and keys. In SetActiveTab the leave check comes first, then the sheet's page
 * switch, and the highlight moves last.
 */
#include "dialogs/settings/my_preset_tab_ctrl.h"

// Qt
#include <QKeyEvent>
#include <QMouseEvent>
// Local
#include "dialogs/settings/my_preset_prop_sheet.h"
#include "ui/my_property_page.h"

CMyPresetTabCtrl::CMyPresetTabCtrl(QWidget *parent)
    : QTabBar(parent)
{
    setObjectName(QStringLiteral("id102"));
    setExpanding(false);
    setMovable(false);
    setDrawBase(true);
}

bool CMyPresetTabCtrl::SetActiveTab(int tab)
{
    if (currentIndex() != -1 && m_pParentSheet) {
        if (CMyPropertyPage *page = m_pParentSheet->GetAddedPage(currentIndex()))
            if (m_pParentSheet->OnCheckPageLeave(page) != 1)
                return true;
    }
    // Skipped when the sheet already shows the page, so such a call only brings the highlight into
    // line.
    if (m_pParentSheet && tab != m_pParentSheet->GetActiveIndex() && !m_pParentSheet->SetActivePage(tab))
        return false;
    // Keeps currentChanged silent, as the sheet has switched already.
    const QSignalBlocker quiet(this);
    setCurrentIndex(tab);
    return true;
}

void CMyPresetTabCtrl::mousePressEvent(QMouseEvent *event)
{
    // A click chooses through the leave check instead of switching at once.
    if (event->button() == Qt::LeftButton && isEnabled()) {
        const int tab = tabAt(event->position().toPoint());
        if (tab >= 0 && tab != currentIndex())
            SetActiveTab(tab);
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void CMyPresetTabCtrl::keyPressEvent(QKeyEvent *event)
{
    // Left on tab 0 gives -1, which the range test drops.
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step != 0) {
        const int tab = currentIndex() + step;
        if (tab >= 0 && tab < count())
            SetActiveTab(tab);
        event->accept();
        return;
    }
    QTabBar::keyPressEvent(event);
}

void CMyPresetTabCtrl::wheelEvent(QWheelEvent *event)
{
    // The wheel never switches pages past the leave check.
    event->ignore();
}
