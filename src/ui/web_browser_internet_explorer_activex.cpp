/*
 * Shows one local HTML file in a text browser whose own link handling is off, so a clicked link
 * arrives as a signal and can do no more than scroll the page.
 */
#include "ui/web_browser_internet_explorer_activex.h"

// Qt
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QUrl>

CWebBrowserInternetExplorerActiveX::CWebBrowserInternetExplorerActiveX(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenExternalLinks(false);
    // A shown report must stay on screen: no link replaces the page.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        QUrl page = source();
        page.setFragment(QString());
        QUrl target = url;
        target.setFragment(QString());
        // Both addresses have lost their fragment, so equality means the same page; a link to
        // another page is dropped.
        if (url.hasFragment() && (target.isEmpty() || target == page))
            scrollToAnchor(url.fragment());
    });
}

void CWebBrowserInternetExplorerActiveX::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted without calling the base class: no menu opens, and the event does not pass on to
    // the parent.
    event->accept();
}

bool CWebBrowserInternetExplorerActiveX::Create(QWidget *parent, int id, const QRect &rect)
{
    if (!parent)
        return false;
    setParent(parent);
    m_id = id;
    setGeometry(rect);
    show();
    return true;
}

bool CWebBrowserInternetExplorerActiveX::Navigate(const QString &pathOrUrl)
{
    const QUrl given(pathOrUrl);
    const QString path = given.isLocalFile() ? given.toLocalFile() : pathOrUrl;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    // The absolute path lets relative style sheets and images resolve beside the file.
    setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
    return true;
}
