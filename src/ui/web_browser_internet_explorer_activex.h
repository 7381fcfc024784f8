#pragma once

// Qt
#include <QTextBrowser>

// The HTML view of the structured-report dialog: a child window that shows a local HTML file
// (the report converted to HTML) with its style sheet and images beside it. Links inside the
// document lead nowhere (a "#name" link scrolls to its anchor in the page); nothing is fetched
// from the network, and there is no context menu. User-interface thread only.
class CWebBrowserInternetExplorerActiveX : public QTextBrowser {
    Q_OBJECT
public:
    explicit CWebBrowserInternetExplorerActiveX(QWidget *parent = nullptr);

    // A visible child of parent at rect (parent's coordinates) with the control id.
    bool Create(QWidget *parent, int id, const QRect &rect);
    int GetDlgCtrlID() const { return m_id; }
    // Shows a local file, given as a path or a file URL. False, and the view left as it was,
    // when it is no readable local file.
    bool Navigate(const QString &pathOrUrl);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int m_id = 0;
};
