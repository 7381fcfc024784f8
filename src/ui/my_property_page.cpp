/*
 * Gives settings pages their title, their enabling, one shared configuration pointer that is null
 * until set, and controls built only when a page is first shown.
 */
#include "ui/my_property_page.h"

// Qt
#include <QShowEvent>

namespace {

CMyConfigManager *&configManager()
{
    static CMyConfigManager *manager = nullptr;
    return manager;
}

} // namespace

CMyPropertyPage::CMyPropertyPage(int templateId, int captionId, QWidget *parent)
    : QWidget(parent)
    , m_templateId(templateId)
    , m_captionId(captionId)
{ }

void CMyPropertyPage::SetPageTitle(const QString &title)
{
    m_strCaption = title;
    setWindowTitle(title);
}

void CMyPropertyPage::EnablePage(bool enable)
{
    // Only direct children are switched; widgets deeper down follow their parents.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(enable);
    setEnabled(enable);
}

void CMyPropertyPage::SetConfigManager(CMyConfigManager *manager)
{
    configManager() = manager;
}

CMyConfigManager *CMyPropertyPage::GetConfigManager()
{
    return configManager();
}

void CMyPropertyPage::showEvent(QShowEvent *event)
{
    if (!m_bInitialised) {
        // Set before the call, so a show event arriving during OnInitDialog cannot run it twice.
        m_bInitialised = true;
        OnInitDialog();
    }
    QWidget::showEvent(event);
}
